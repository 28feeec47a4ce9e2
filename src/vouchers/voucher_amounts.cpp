/*
 * Accepts typed amounts and receipt numbers only when the whole trimmed text fits a pattern.
 */
#include "vouchers/voucher_amounts.h"

#include <QRegularExpression>

#include "core/shared/money_text.h"

namespace pelm::vouchers {

std::optional<Money> line_amount(const QString& text) {
  // "12.", "12.5" and ".5" fit; "1.005", "-3" and "." do not. "0.00" fits too, which is why zero
  // is tested again after conversion.
  static const QRegularExpression shape(QStringLiteral("^\\d{1,13}(\\.\\d{0,2})?$|^\\.\\d{1,2}$"));
  const QString t = text.trimmed();
  if (!shape.match(t).hasMatch()) return std::nullopt;
  auto amount = core::money_in(t);
  if (!amount || amount->is_zero() || amount->is_negative()) return std::nullopt;
  return amount;
}

bool valid_receipt_number(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
  const QString t = text.trimmed();
  return t.isEmpty() || digits.match(t).hasMatch();
}

}  // namespace pelm::vouchers
