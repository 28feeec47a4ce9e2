// The posting map of a sale bill: which of its figures go to which account
// on which side of the day book, as one voucher of type "SR". The sale
// invoice posts it at SAVE; the sale voucher, which enters a bill's totals
// by hand, posts the same map, so both read:
//
//   SaleFigures f = ...;                       // the bill's totals
//   for (const SalePosting& p : sale_posting_map(f, accounts)) ...
//
// The map is data: the rows come in this fixed order and a row is present
// only when its figure is above 0 (the rounding: not 0, on the side of its
// sign). The debtor side is cash (account 1) for a cash bill and the
// customer for a credit bill, so the debtor's net debit is always
// inv_value + other debit - other credit (less, on a cash bill, the
// customer's credits it takes).
#pragma once

#include <vector>

#include "platform/money/money.h"
#include "stock_out/line_figures.h"
#include "stock_out/sale_kind.h"

namespace pelm::sale {

// Which figure a row carries; the rows of a voucher are told apart by it.
enum class SaleHead {
  SalesLow = 1, SalesHigh, SalesExempt,
  DiscountLow, DiscountHigh, DiscountExempt,
  VatLow, VatHigh,
  OtherDebit, OtherCredit,
  RoundUp, RoundDown,
  CreditsTaken,
};

// A bill's figures as the map needs them.
struct SaleFigures {
  bool cash = false;
  int customer = 0;
  InvoiceTotals totals;
  Money other_debit;
  int debit_account = 0;   // account credited with the other debit
  Money other_credit;
  int credit_account = 0;  // account debited with the other credit
  // A cash bill that takes the customer's credits: they pay that much of it,
  // so the customer is debited with them and the cash is what is left.
  Money credits_taken;
};

struct SalePosting {
  SaleHead head;
  int recact = 0;  // debited
  int payact = 0;  // credited
  Money amount;    // above 0, to the paisa
  Money mrp_tot_4;        // on the low-class sales row: the low class's taxable value
  Money mrp_tot_12;       // on the high-class sales row
  bool bill_no_as_reference = false;  // the low-class VAT row and the rounding-down row carry
                                      // the bill number in `pur_bill_no` too
};

// The debtor side of the bill: cash (1) or the customer.
int debtor_account(const SaleFigures& figures);

std::vector<SalePosting> sale_posting_map(const SaleFigures& figures, const SaleAccounts& accounts);

}  // namespace pelm::sale
