// The accounts of a stock-in lot by its VAT %; see batch_accounts.h.
#include "stock_in/batch_accounts.h"

namespace pelm::stock_in {
namespace {
Percent pct(std::int64_t hundredths) { return Percent::from_raw(hundredths * (Percent::kScale / 100)); }
}  // namespace

BatchAccounts batch_accounts(Percent vat, Trade trade) {
  // Fixed ledger codes: 2 and 3 the VAT sales of the low and high class,
  // 4 tax-free sales, 12 and 13 the output VAT of the two classes.
  const bool agent = trade == Trade::Agent;
  const bool low = vat == pct(400) || (!agent && vat == pct(500));
  const bool high = vat == pct(1250) || (!agent && (vat == pct(1350) || vat == pct(1400)));
  if (low) return {12, 2};
  if (high) return {13, 3};
  if (vat.is_zero()) return {std::nullopt, 4};
  return {};
}

}  // namespace pelm::stock_in
