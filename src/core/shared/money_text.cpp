// Amounts and percentages in boxes; see money_text.h.
#include "core/shared/money_text.h"

#include <QRegularExpression>
#include <limits>

namespace pelm::core {
namespace {

// The leading number's text and whether it is negative; empty when there is none.
QString leading_text(const QString& text, bool& negative) {
  // Anchored at the start only, so whatever follows the number is ignored: "1,250" gives "1" and
  // "-.5x" gives "-.5". A sign or a point without a digit is no match.
  static const QRegularExpression number(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))");
  const auto m = number.match(text);
  if (!m.hasMatch()) return {};
  negative = m.captured(1).startsWith('-');
  return m.captured(1);
}

// The raw limit for the sign, used when parse refuses a text that the pattern accepted.
std::int64_t saturated(bool negative) {
  return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

std::optional<Money> money_in(const QString& text) { return Money::parse(text.toStdString()); }
std::optional<Percent> percent_in(const QString& text) { return Percent::parse(text.toStdString()); }

Money leading_money(const QString& text) {
  bool negative = false;
  const QString t = leading_text(text, negative);
  // No number counts as zero, so a caller that must tell "abc" from "0" needs money_in instead.
  if (t.isEmpty()) return {};
  if (auto m = Money::parse(t.toStdString())) return *m;
  // Not zero: an endless run of digits has to stay out of range for the caller's check, and "-" in
  // front gives the lowest value.
  return Money::from_raw(saturated(negative));
}

Percent leading_percent(const QString& text) {
  bool negative = false;
  const QString t = leading_text(text, negative);
  if (t.isEmpty()) return {};
  if (auto p = Percent::parse(t.toStdString())) return *p;
  return Percent::from_raw(saturated(negative));
}

QString money_text(Money amount, int decimals) { return QString::fromStdString(amount.to_string(decimals)); }
QString percent_text(Percent rate, int decimals) { return QString::fromStdString(rate.to_string(decimals)); }

}  // namespace pelm::core
