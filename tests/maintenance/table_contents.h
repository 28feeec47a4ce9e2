// Every table of a data file with its row count and a checksum of its
// contents (md5 of all rows as text, in order), to tell whether two data
// files hold the same data.
#pragma once

#include <map>
#include <pqxx/pqxx>
#include <string>

namespace pelm::test {

struct TableContents {
  long rows = 0;
  std::string md5;
  bool operator==(const TableContents&) const = default;
};

inline std::map<std::string, TableContents> table_contents(pqxx::connection& conn) {
  pqxx::work tx(conn);
  std::map<std::string, TableContents> out;
  for (const auto& row : tx.exec("select tablename from pg_tables where schemaname = 'public' order by 1")) {
    const std::string table = tx.quote_name(row[0].as<std::string>());
    auto r = tx.exec1("select count(*), coalesce(md5(string_agg(t::text, E'\\n' order by t::text)), '') from " +
                      table + " t");
    out[row[0].as<std::string>()] = {r[0].as<long>(), r[1].as<std::string>()};
  }
  return out;
}

}  // namespace pelm::test
