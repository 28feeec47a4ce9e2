// The old tables that the one-off transfers read, as CSV exports: one file
// per table, "<table>.csv" in the folder the user picks, a header row of
// column names, fields separated by commas, quoted with '"' where needed
// (a doubled '"' inside). An Access file is exported this way with
// mdbtools' `mdb-export file.mdb table > table.csv`. Files are opened
// read-only; column names are matched without regard to letter case.
#pragma once

#include <QHash>
#include <QString>
#include <stdexcept>
#include <vector>

namespace pelm::maintenance {

class CsvTable {
 public:
  // Reads <folder>/<table>.csv; throws CsvError when it is missing, cannot
  // be read or is malformed (a quote left open).
  static CsvTable read(const QString& folder, const QString& table);
  static CsvTable parse(const QString& text, const QString& name);

  int rows() const { return static_cast<int>(rows_.size()); }
  bool has(const QString& column) const { return columns_.contains(column.toLower()); }
  // The field of a row; empty when the row is short. A missing column is a
  // CsvError naming the file and the column.
  QString at(int row, const QString& column) const;

 private:
  QString name_;
  QHash<QString, int> columns_;
  std::vector<std::vector<QString>> rows_;
};

class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pelm::maintenance
