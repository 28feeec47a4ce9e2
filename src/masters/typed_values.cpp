// Checks of typed values; see typed_values.h.
#include "masters/typed_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pelm::masters {

bool has_control_characters(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) return true;
  }
  return false;
}

bool fits(const QString& text, int width) { return text.size() <= width && !has_control_characters(text); }


std::optional<std::string> numeric_text(double value, NumericColumn column) {
  const int whole_digits = column.precision - column.scale;
  if (!std::isfinite(value) || std::fabs(value) >= std::pow(10.0, whole_digits)) return std::nullopt;
  const QString text = QString::number(value, 'f', column.scale);
  QString whole = text.section('.', 0, 0);
  if (whole.startsWith('-')) whole.remove(0, 1);
  if (whole.size() > whole_digits) return std::nullopt;  // rounded up past the column
  return text.toStdString();
}

std::optional<std::string> typed_numeric_text(const QString& typed, NumericColumn column) {
  static const QRegularExpression number(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?)");
  const auto m = number.match(typed);
  const std::string sign = m.captured(1) == "-" ? "-" : "";
  std::string whole = m.captured(2).toStdString();
  std::string fraction = m.captured(3).toStdString();
  if (whole.empty() && fraction.empty()) whole = "0";  // no number: 0
  // Digits kept, then half away from zero on the first digit dropped.
  fraction.resize(std::max<std::size_t>(fraction.size(), column.scale + 1), '0');
  std::string kept = whole + fraction.substr(0, column.scale);
  if (fraction[column.scale] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    if (i >= 0) ++kept[i]; else kept.insert(kept.begin(), '1');
  }
  std::string int_part = kept.substr(0, kept.size() - column.scale);
  const std::string frac_part = kept.substr(kept.size() - column.scale);
  int_part.erase(0, std::min(int_part.find_first_not_of('0'), int_part.size()));
  if (static_cast<int>(int_part.size()) > column.precision - column.scale) return std::nullopt;
  if (int_part.empty()) int_part = "0";
  const bool zero = (int_part + frac_part).find_first_not_of('0') == std::string::npos;
  return (zero ? "" : sign) + int_part + (column.scale > 0 ? "." + frac_part : "");
}

bool fits_integer(double value) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  return whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
}

}  // namespace pelm::masters
