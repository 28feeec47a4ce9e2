// The old tables that the one-off transfers read, as CSV exports: one file
// per table, "<table>.csv" in the folder the user picks, a header row of
// column names, fields separated by commas, quoted with '"' where needed
// (a doubled '"' inside). An Access file is exported this way with
// mdbtools' `mdb-export file.mdb table > table.csv`. Files are opened
// read-only; column names are matched without regard to letter case.
//
// The typed readings of a field read a value exactly or refuse it with a
// CsvError naming the file, the row (as a spreadsheet numbers it: the
// header is row 1) and the column; a transfer refused so writes nothing.
#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/money/money.h"

namespace pelm::maintenance {

// What the data file's columns hold: amounts numeric(15,2) and rates
// numeric(7,3); a value of this size or more is refused.
inline const Money kAmountLimit = Money::from_rupees(10'000'000'000'000);
inline const Percent kRateLimit = Percent::whole(10'000);

// A number as a spreadsheet writes it, read exactly: an optional sign,
// digits with an optional point, and thousands separators between digit
// groups ("1,250.00", "12,50,000"); a rate may end in "%". Nothing for any
// other text (a decimal comma "1,25" included).
std::optional<Money> spreadsheet_amount(const QString& text);
std::optional<Percent> spreadsheet_rate(const QString& text);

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

  // An amount: an optional sign, digits with an optional point and the
  // thousands separators a spreadsheet writes ("1,250.00", "12,50,000");
  // an empty field is 0. Its size must stay below `limit`.
  Money amount(int row, const QString& column, Money limit = kAmountLimit) const;
  // A rate: as an amount, with an optional "%" after it ("12.5%").
  Percent rate(int row, const QString& column, Percent limit = kRateLimit) const;
  // A code (an account, a batch): a whole number; an empty field is 0.
  int code(int row, const QString& column) const;
  // A text the masters would take: at most `width` characters, and no
  // control character or line break (a NUL would cut it short).
  QString text(int row, const QString& column, int width) const;
  // "<file>, ROW <n>, COLUMN <column>", for a message.
  QString place(int row, const QString& column) const;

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
