// The columns a document line writes, each with its value, for the line
// store's insert and update. Column names come from the code that fills the
// list (checked to be plain names); every value travels as a bound parameter
// in exact text form (money and percentages exact, dates as yyyy-mm-dd), and
// the server gives it the column's type.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/money/money.h"

namespace pelm::document {

class LineValues {
 public:
  struct Entry {
    std::string column;
    std::optional<std::string> text;  // nullopt: SQL null
  };

  LineValues& set(const std::string& column, std::int64_t value);
  LineValues& set(const std::string& column, int value) { return set(column, std::int64_t{value}); }
  LineValues& set(const std::string& column, Money value);
  LineValues& set(const std::string& column, Percent value);
  LineValues& set(const std::string& column, const std::string& text);
  LineValues& set(const std::string& column, const char* text) { return set(column, std::string(text)); }
  // An invalid date is written as null.
  LineValues& set(const std::string& column, const QDate& date);
  LineValues& set_null(const std::string& column);

  // A column set twice keeps its last value.
  const std::vector<Entry>& entries() const { return entries_; }
  bool has(const std::string& column) const;
  const std::optional<std::string>* find(const std::string& column) const;

 private:
  LineValues& put(const std::string& column, std::optional<std::string> text);
  std::vector<Entry> entries_;
};

// A column name as the code spells it: letters, digits and '_' only.
// Anything else throws std::invalid_argument (a fault of the caller).
const std::string& checked_column(const std::string& column);

}  // namespace pelm::document
