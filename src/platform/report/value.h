// Values of the print engine: formula values and field values are text,
// number or date. A number is kept as its exact decimal text; sums are made
// in the money type, never in doubles.
#pragma once

#include <QDate>
#include <optional>
#include <stdexcept>
#include <string>

namespace pelm::report {

// Every error of a report (a file that does not parse, an undeclared field,
// a missing formula value) carries a message meant for the user.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ValueType { Text, Number, Date };

ValueType value_type_named(const std::string& name);  // "text", "number", "date"; throws ReportError
const char* value_type_name(ValueType type);

struct Value {
  ValueType type = ValueType::Text;
  std::string text;  // text as is; number as decimal text ("-12.50"); date as yyyy-MM-dd

  static Value of_text(std::string text) { return {ValueType::Text, std::move(text)}; }
  static Value of_number(const std::string& decimal);  // throws ReportError unless a decimal number
  static Value of_number(long long whole) { return {ValueType::Number, std::to_string(whole)}; }
  static Value of_date(const QDate& date);

  // A value in the form the printing windows write formulas in: 'text' (a
  // doubled quote inside stands for one), a plain number, or
  // date(yyyy,MM,dd). Throws ReportError on anything else.
  static Value parse_literal(const std::string& literal);

  QDate date() const;  // for dates
  bool operator==(const Value&) const = default;
};

// Formats a value for printing: numbers with `format` "0", "0.0", "0.00" ...
// (as stored when empty), dates with a QDate format (dd/MM/yy when empty).
std::string format_value(const Value& value, const std::string& format);

}  // namespace pelm::report
