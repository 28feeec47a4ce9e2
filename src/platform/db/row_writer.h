// The one writer that turns a list of columns into an insert or update.
// Table and column names come only from the program: each table is declared
// once with the columns it may be written in (its whitelist), and a column
// outside the list, or a name that is not a plain identifier, is refused
// before any SQL is made. Every value travels as a bound parameter; a value
// without text is SQL null.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <pqxx/pqxx>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelm::db {

// A table as the program writes it: its name, its key column and the
// columns a row writer may set.
class Table {
 public:
  Table(std::string name, std::string key, std::initializer_list<std::string> columns)
      : Table(std::move(name), std::move(key), std::vector<std::string>(columns)) {}
  // A table declared from a description of it (a master's table, key and
  // columns); empty names in `columns` are left out.
  Table(std::string name, std::string key, const std::vector<std::string>& columns);
  const std::string& name() const { return name_; }
  const std::string& key() const { return key_; }
  bool has(const std::string& column) const { return columns_.count(column) > 0; }
  // Throws BadColumn unless `column` is one of the table's columns.
  void require(const std::string& column) const;

 private:
  std::string name_;
  std::string key_;
  std::set<std::string> columns_;
};

// A column name outside a table's list: a fault of the program, never of input.
class BadColumn : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// One column of a row and the text of its value (nullopt: SQL null).
struct Cell {
  std::string column;
  std::optional<std::string> value;
};

class Row {
 public:
  Row& set(const std::string& column, std::optional<std::string> value) {
    cells_.push_back({column, std::move(value)});
    return *this;
  }
  Row& set(const std::string& column, const char* value) { return set(column, std::optional<std::string>(value)); }
  Row& set(const std::string& column, int value) { return set(column, std::to_string(value)); }
  Row& set(const std::string& column, std::int64_t value) { return set(column, std::to_string(value)); }
  const std::vector<Cell>& cells() const { return cells_; }
  bool empty() const { return cells_.empty(); }

 private:
  std::vector<Cell> cells_;
};

// Inserts `row` into `table`; with `returning` (a column of the table) the
// new row's value of that column, else nullopt.
std::optional<std::string> insert_row(pqxx::transaction_base& tx, const Table& table, const Row& row,
                                      const std::string& returning = {});
// Sets the row's columns in the row whose key is `key`; the rows changed
// (0 when there is no such row).
std::size_t update_row(pqxx::transaction_base& tx, const Table& table, const std::string& key, const Row& row);

}  // namespace pelm::db
