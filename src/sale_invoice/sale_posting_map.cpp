// The posting map of a sale bill; see sale_posting_map.h.
#include "sale_invoice/sale_posting_map.h"

#include "core/shared/ledger_codes.h"

namespace pelm::sale {

int debtor_account(const SaleFigures& f) { return f.cash ? core::ledger::kCash : f.customer; }

std::vector<SalePosting> sale_posting_map(const SaleFigures& f, const SaleAccounts& a) {
  const int debtor = debtor_account(f);
  const InvoiceTotals& t = f.totals;
  std::vector<SalePosting> rows;
  // debtor debited, `account` credited
  auto charge = [&](SaleHead head, Money amount, int account) {
    // A figure of 0 or below, or an account of 0, gives no row and no error, so a caller cannot
    // count on a head being there.
    if (amount > Money{} && account != 0) rows.push_back({head, debtor, account, amount});
  };
  // `account` debited, debtor credited
  auto allow = [&](SaleHead head, Money amount, int account) {
    if (amount > Money{} && account != 0) rows.push_back({head, account, debtor, amount});
  };
  charge(SaleHead::SalesLow, t.low.sales, a.sales_low);
  // The row is there only if charge() added it, so the last row's head is tested before it is
  // marked; on an empty list back() would be undefined.
  if (!rows.empty() && rows.back().head == SaleHead::SalesLow) rows.back().mrp_tot_4 = t.low.taxable;
  charge(SaleHead::SalesHigh, t.high.sales, a.sales_high);
  if (!rows.empty() && rows.back().head == SaleHead::SalesHigh) rows.back().mrp_tot_12 = t.high.taxable;
  charge(SaleHead::SalesExempt, t.exempt.sales, a.sales_exempt);
  allow(SaleHead::DiscountLow, t.low.discount, a.discount_low);
  allow(SaleHead::DiscountHigh, t.high.discount, a.discount_high);
  allow(SaleHead::DiscountExempt, t.exempt.discount, a.discount_exempt);
  charge(SaleHead::VatLow, t.low.vat, a.vat_low);
  if (!rows.empty() && rows.back().head == SaleHead::VatLow) rows.back().bill_no_as_reference = true;
  charge(SaleHead::VatHigh, t.high.vat, a.vat_high);
  charge(SaleHead::OtherDebit, f.other_debit, f.debit_account);
  allow(SaleHead::OtherCredit, f.other_credit, f.credit_account);
  // A row's amount is above 0, so the sign picks the side: -0.40 goes to allow() as 0.40,
  // crediting the debtor, and 0 posts nothing.
  if (t.rounding > Money{}) {
    charge(SaleHead::RoundUp, t.rounding, a.round_off);
  } else if (t.rounding < Money{}) {
    allow(SaleHead::RoundDown, -t.rounding, a.round_off);
    if (!rows.empty() && rows.back().head == SaleHead::RoundDown) rows.back().bill_no_as_reference = true;
  }
  // On a cash bill of 100 taking 30 of credits, cash is debited 100 above and credited 30 here,
  // leaving 70, with the customer debited 30.
  if (f.cash) allow(SaleHead::CreditsTaken, f.credits_taken, f.customer);
  return rows;
}

}  // namespace pelm::sale
