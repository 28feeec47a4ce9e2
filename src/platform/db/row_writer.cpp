// The row writer; see row_writer.h.
#include "platform/db/row_writer.h"

#include <cctype>

namespace pelm::db {
namespace {

// A bound value: its text, or SQL null.
struct Param {
  std::optional<std::string> text;
};

}  // namespace
}  // namespace pelm::db

namespace pqxx {
// This specialization must stand before the first exec_params call that binds a Param. The null
// test is separate from the text, so a missing value goes out as null while a present empty string
// stays an empty string.
template <>
struct string_traits<pelm::db::Param> {
  static constexpr const char* name() noexcept { return "pelm::db::Param"; }
  static constexpr bool has_null() noexcept { return true; }
  static bool is_null(const pelm::db::Param& p) { return !p.text; }
  static pelm::db::Param null() { return {}; }
  static std::string to_string(const pelm::db::Param& p) { return p.text.value_or(""); }
};
}  // namespace pqxx

namespace pelm::db {
namespace {

// Names enter the SQL unquoted, so capitals, which PostgreSQL would fold, are refused along with
// blanks, quotes and a leading digit: "item_2" passes, "2item" and "Item" do not.
bool plain_identifier(const std::string& name) {
  if (name.empty() || !(std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

// Keeps the order of the cells, because both writers number placeholders by cell position: cell 0
// is $1. A column set twice stays twice, and PostgreSQL refuses such a statement.
std::vector<Param> values_of(const Table& table, const Row& row) {
  std::vector<Param> values;
  for (const Cell& c : row.cells()) {
    table.require(c.column);
    values.push_back({c.value});
  }
  return values;
}

}  // namespace

Table::Table(std::string name, std::string key, const std::vector<std::string>& columns)
    : name_(std::move(name)), key_(std::move(key)) {
  for (const auto& c : columns)
    if (!c.empty()) columns_.insert(c);
  if (!plain_identifier(name_)) throw BadColumn("no table name: " + name_);
  // The key joins the writable columns even when the list omits it. Unlike an empty entry in the
  // list, an empty key is not skipped, so the loop below throws on it.
  columns_.insert(key_);
  for (const auto& c : columns_)
    if (!plain_identifier(c)) throw BadColumn("no column name: " + c);
}

void Table::require(const std::string& column) const {
  if (!has(column)) throw BadColumn(name_ + " has no column " + column + " to write");
}

std::optional<std::string> insert_row(pqxx::transaction_base& tx, const Table& table, const Row& row,
                                      const std::string& returning) {
  if (row.empty()) throw BadColumn("a row of " + table.name() + " without columns");
  const auto values = values_of(table, row);
  std::string names, places;
  for (std::size_t i = 0; i < row.cells().size(); ++i) {
    names += (i ? ", " : "") + row.cells()[i].column;
    places += (i ? ", $" : "$") + std::to_string(i + 1);
  }
  std::string sql = "insert into " + table.name() + " (" + names + ") values (" + places + ")";
  if (!returning.empty()) {
    // This name is also pasted into the SQL, so it passes the same column check as the cells.
    table.require(returning);
    sql += " returning " + returning;
  }
  const pqxx::result r = tx.exec_params(sql, pqxx::prepare::make_dynamic_params(values));
  // Three cases share nullopt: nothing was asked for, no row came back, or the returned column is
  // null.
  if (returning.empty() || r.empty() || r[0][0].is_null()) return std::nullopt;
  return r[0][0].c_str();
}

std::size_t update_row(pqxx::transaction_base& tx, const Table& table, const std::string& key, const Row& row) {
  if (row.empty()) throw BadColumn("an update of " + table.name() + " without columns");
  auto values = values_of(table, row);
  std::string sets;
  for (std::size_t i = 0; i < row.cells().size(); ++i)
    sets += (i ? ", " : "") + row.cells()[i].column + " = $" + std::to_string(i + 1);
  // The key goes last so the cells keep their numbers: with two cells the assignments use $1 and
  // $2, and values.size() is then 3, giving $3 in the where clause.
  values.push_back({key});
  const std::string sql =
      "update " + table.name() + " set " + sets + " where " + table.key() + " = $" + std::to_string(values.size());
  return tx.exec_params0(sql, pqxx::prepare::make_dynamic_params(values)).affected_rows();
}

}  // namespace pelm::db
