/*
 * Asks the server about whole data files and drops them. Each function that reaches the server
 * opens a connection of its own; one of the two drops swallows its failures, while the other
 * reports a file in use as false and throws the rest.
 */
#include "maintenance/data_files.h"

#include <QString>
#include <pqxx/pqxx>

#include "schema/file_rights.h"
#include "platform/db/bounded.h"

namespace pelm::maintenance {

std::optional<std::string> firm_of_data_file(const db::Target& file) {
  auto conn = db::open(file);
  db::BoundedRead tx(*conn);
  // to_regclass yields null for a missing table instead of an error, so a database without super
  // ends here and the select below cannot fail for want of it.
  if (tx.exec1("select to_regclass('public.super') is null")[0].as<bool>()) return std::nullopt;
  const auto r = tx.exec("select co_name from public.super limit 1");
  if (r.empty() || r[0][0].is_null()) return std::nullopt;
  return r[0][0].as<std::string>();
}

bool same_firm(const std::string& a, const std::string& b) {
  // Case folding makes " ABC" and "abc " equal; blanks inside a name still count.
  return QString::fromStdString(a).trimmed().toCaseFolded() == QString::fromStdString(b).trimmed().toCaseFolded();
}

bool database_exists(const db::Target& server, const std::string& name) {
  auto conn = db::open(server);
  db::BoundedStatements tx(*conn);
  return !tx.exec_params("select 1 from pg_database where datname = $1", name).empty();
}

void drop_database_quietly(const db::Target& server, const std::string& name) {
  try {
    auto conn = db::open(server);
    db::BoundedStatements tx(*conn);
    // A restored copy had its users' roles and its group made already.
    schema::drop_data_file(tx, name, true);
  } catch (const std::exception&) {
  }
}

bool drop_unused_data_file(const db::Target& server, const std::string& name) {
  auto conn = db::open(server);
  db::BoundedStatements tx(*conn);
  if (tx.exec_params1("select count(*) from pg_stat_activity where datname = $1", name)[0].as<long>() > 0)
    return false;
  try {
    schema::drop_data_file(tx, name, false);
  } catch (const pqxx::sql_error& e) {
    // 55006 is PostgreSQL's object_in_use, which gives the same answer as the count above; any
    // other SQL error goes on to the caller.
    if (e.sqlstate() == "55006") return false;  // someone connected after the look
    throw;
  }
  return true;
}

}  // namespace pelm::maintenance
