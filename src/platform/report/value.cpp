// Report values; see value.h.
#include "platform/report/value.h"

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <regex>

#include "platform/money/money.h"

namespace pelm::report {
namespace {

// Whether the text is a plain decimal number: blanks, an optional sign,
// digits with an optional point (12, 12., 12.5, .5), blanks. Written out by
// hand: it runs for every number of every row a report sums and prints.
bool is_decimal(const std::string& s) {
  // One pass from left to right, with `i` at the next unread character. A blank between sign and
  // digits is not accepted, nor are exponents, commas or NaN.
  const std::size_t n = s.size();
  std::size_t i = 0;
  auto blank = [&](std::size_t k) { return std::isspace(static_cast<unsigned char>(s[k])) != 0; };
  auto digit = [&](std::size_t k) { return s[k] >= '0' && s[k] <= '9'; };
  while (i < n && blank(i)) ++i;
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t whole = 0, frac = 0;
  while (i < n && digit(i)) ++i, ++whole;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && digit(i)) ++i, ++frac;
  }
  // A digit on either side of the point is enough, but a lone sign, a lone point or an empty text
  // is refused.
  if (whole == 0 && frac == 0) return false;
  while (i < n && blank(i)) ++i;
  // Anything left after the closing blanks, as in 12.5x, makes it no number.
  return i == n;
}

int decimals_of(const std::string& format) {
  // Counts the characters after the point: "0.00" gives 2, "0" gives 0.
  auto dot = format.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
}

}  // namespace

ValueType value_type_named(const std::string& name) {
  if (name == "text") return ValueType::Text;
  if (name == "number") return ValueType::Number;
  if (name == "date") return ValueType::Date;
  throw ReportError("unknown type \"" + name + "\" (text, number or date)");
}

const char* value_type_name(ValueType type) {
  switch (type) {
    case ValueType::Text: return "text";
    case ValueType::Number: return "number";
    case ValueType::Date: return "date";
  }
  return "?";
}

Value Value::of_number(const std::string& decimal) {
  if (!is_decimal(decimal)) throw ReportError("\"" + decimal + "\" is not a number");
  // The text is kept exactly as given, including blanks and trailing zeros, so nothing is rounded
  // here.
  return {ValueType::Number, decimal};
}

Value Value::of_date(const QDate& date) {
  if (!date.isValid()) throw ReportError("not a valid date");
  return {ValueType::Date, date.toString(Qt::ISODate).toStdString()};
}

// Gives an invalid QDate when the text is not an ISO date; format_value tests for that.
QDate Value::date() const { return QDate::fromString(QString::fromStdString(text), Qt::ISODate); }

Value Value::parse_literal(const std::string& literal) {
  // The pattern checks only the shape, in any letter case. date(2024,2,30) matches it and is
  // refused by the isValid test below, with the literal in the message.
  static const std::regex kDateCall(R"(\s*date\s*\(\s*(\d{4})\s*,\s*(\d{1,2})\s*,\s*(\d{1,2})\s*\)\s*)",
                                    std::regex::icase);
  std::smatch m;
  if (std::regex_match(literal, m, kDateCall)) {
    QDate d(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    if (!d.isValid()) throw ReportError("\"" + literal + "\" is not a valid date");
    return of_date(d);
  }
  std::string t = literal;
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // The length test keeps a lone quote from serving as both opening and closing one; '' gives an
  // empty text.
  if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front()) {
    const char q = t.front();
    std::string out;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
      if (t[i] == q) {
        // The second quote of a pair must lie before the closing one, so 'a'' is refused while
        // 'D''Souza' gives D'Souza. The other kind of quote needs no doubling.
        if (i + 2 < t.size() && t[i + 1] == q) { out += q; ++i; continue; }
        throw ReportError("a quote inside " + literal + " must be doubled");
      }
      out += t[i];
    }
    return of_text(out);
  }
  if (is_decimal(t)) return of_number(t);
  throw ReportError("\"" + literal + "\" is not a quoted text, a number or date(yyyy,MM,dd)");
}

std::string format_value(const Value& value, const std::string& format) {
  switch (value.type) {
    case ValueType::Text:
      return value.text;
    case ValueType::Number:
      if (format.empty()) return value.text;
      // The format matters only for its number of decimals. A number that Money cannot parse
      // prints as stored.
      if (auto amount = Money::parse(value.text)) return amount->to_string(decimals_of(format));
      return value.text;
    case ValueType::Date: {
      // The server's yyyy-MM-dd in the usual formats, without a calendar
      // (a long report formats a date on every line).
      const std::string& t = value.text;
      const bool iso = t.size() == 10 && t[4] == '-' && t[7] == '-' &&
                       std::all_of(t.begin(), t.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
      // The parts are cut straight from the text: 2024-04-02 prints as 02/04/24, or 02/04/2024
      // with the long year. An impossible day such as 2024-02-30 fails isValid and goes on to the
      // general path.
      if (iso && (format.empty() || format == "dd/MM/yy" || format == "dd/MM/yyyy") &&
          QDate(std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2))).isValid())
        return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + (format == "dd/MM/yyyy" ? t.substr(0, 4) : t.substr(2, 2));
      QDate d = value.date();
      // A text that is no date is printed as it stands instead of raising an error in the middle
      // of a report.
      if (!d.isValid()) return value.text;
      return d.toString(QString::fromStdString(format.empty() ? "dd/MM/yy" : format)).toStdString();
    }
  }
  return value.text;
}

}  // namespace pelm::report
