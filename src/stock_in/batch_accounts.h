// The sales and tax accounts a stock-in lot is given by its VAT %: fixed
// ledger codes, the same for purchase lots, opening stock batches and the
// lots a credit note brings back. The sale of the lot later posts to them.
#pragma once

#include <optional>

#include "platform/money/money.h"
#include "stock_in/trade.h"

namespace pelm::stock_in {

// A missing account is not written (ADD leaves the column's default,
// MODIFY the value the lot had).
struct BatchAccounts {
  std::optional<int> tax_act;
  std::optional<int> sale_act;
  bool operator==(const BatchAccounts&) const = default;
};
// Own stock: 4 and 5 % the low class, 12.5, 13.5 and 14 % the high class;
// agent stock knows only 4 and 12.5 %. 0 % is tax-free.
BatchAccounts batch_accounts(Percent vat, Trade trade);

}  // namespace pelm::stock_in
