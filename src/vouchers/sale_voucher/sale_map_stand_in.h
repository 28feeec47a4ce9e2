// Stand-in for the sale invoice's posting map, with its interface exactly
// (pelm::sale: InvoiceTotals, SaleAccounts, SaleFigures, SalePosting,
// sale_posting_map). Used only while sale_invoice/sale_posting_map.h is not
// in the tree; see sale_map_adapter.h.
#pragma once

#include <vector>

#include "platform/money/money.h"

namespace pelm::sale {

struct ClassSums {
  Money sales;
  Money discount;
  Money vat;
  Money taxable;
};

struct InvoiceTotals {
  ClassSums low, high, exempt;
  Money bill_value;
  Money rounding;
  Money inv_value;
};

struct SaleAccounts {
  int sales_low = 0, sales_high = 0, sales_exempt = 0;
  int discount_low = 0, discount_high = 0, discount_exempt = 0;
  int vat_low = 0, vat_high = 0;
  int round_off = 0;
};

enum class SaleHead {
  SalesLow = 1, SalesHigh, SalesExempt,
  DiscountLow, DiscountHigh, DiscountExempt,
  VatLow, VatHigh,
  OtherDebit, OtherCredit,
  RoundUp, RoundDown,
};

struct SaleFigures {
  bool cash = false;
  int customer = 0;
  InvoiceTotals totals;
  Money other_debit;
  int debit_account = 0;
  Money other_credit;
  int credit_account = 0;
};

struct SalePosting {
  SaleHead head;
  int recact = 0;
  int payact = 0;
  Money amount;
  Money mrp_tot_4;
  Money mrp_tot_12;
  bool bill_no_as_reference = false;
};

int debtor_account(const SaleFigures& figures);
std::vector<SalePosting> sale_posting_map(const SaleFigures& figures, const SaleAccounts& accounts);
SaleAccounts stand_in_vat_accounts();

}  // namespace pelm::sale
