// Reading what is typed into a voucher line: the amount and the receipt
// number. Shared by every voucher window (receipt, payment, contra, notes,
// journal). An amount is the whole text as a number of rupees with at most
// two decimals, above 0: empty, zero, negative, "12abc" and "1.005" are
// refused (never read as some other value), so that the amount posted, the
// amount of the open item and the amount shown are one and the same.
#pragma once

#include <QString>
#include <optional>

#include "platform/money/money.h"

namespace pelm::vouchers {

inline constexpr const char* kInvalidAmountTitle = "Pelm INVALID DATA";
inline constexpr const char* kInvalidAmountText = "INVALID AMOUNT";

// The amount of a line, or nullopt when the text is not a valid amount.
std::optional<Money> line_amount(const QString& text);

// A receipt number is blank or digits only (after trimming).
bool valid_receipt_number(const QString& text);

}  // namespace pelm::vouchers
