// The figures the purchase windows show of their lines before the bill is
// saved: the summary pop-up's item-wise figures of one line, and the own
// window's rate-wise summary of all lines by purchase tax rate. Nothing of
// this is saved; both are computed from the window's lines when shown.
//
// Amounts are exact, held to four decimals where a step says so, and
// rounded half away from zero to the paisa where they are shown; a figure
// made from others (SUB TOTAL, TOTAL, ACC VALUE) is made from them as shown.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/money/money.h"
#include "purchase/purchase_lines.h"

namespace pelm::purchase {

// The pop-up's item-wise figures of one line.
struct LineSummary {
  Money basic;            // `basic_cost`: P.QTY x P.RATE
  Money excise;           // `exice`: P.QTY x excise per unit
  Money sub_total;        // `sub_total`
  Money scheme_discount;  // `shm_dis`: the scheme discount on the rate, x P.QTY
  Money discount;         // `discount`: the trade discount on the rate after the scheme, x P.QTY
  // `tax_col_on`, `sales_tax`, `tax_rate_desc`: only for tax types 1 to 4.
  std::optional<Money> tax_col_on;
  std::optional<Money> tax;
  std::string tax_description;  // "5 % ON TRP AND P.QTY+P.FQTY"
  Money total;                  // sub total - discount - scheme discount + tax
  // `profit`: the margin of sale rate 1 on the line's cost; none in the
  // agent window, and none when the cost is 0 (the figure stays as it was).
  std::optional<Percent> profit;
};
LineSummary line_summary(const PurchaseLine& line, PurchaseKind kind);

// The rate-wise summary grid `Grid1`: rows 4 %, 5 %, 12.5 %, 13.5 / 14 %,
// 0 % by the line's purchase tax rate (P.TAX), then the total row.
enum RateRow : int { kRate4, kRate5, kRate12, kRate14, kRate0, kRateRowCount };
enum RateColumn : int { kPurAmount, kRateDisc, kSchDisc, kTco, kAccValue, kIpVat, kRateTotal, kRateColumnCount };

struct RateSummary {
  // By row and column, to the paisa; an empty cell (T.C.O and I.P VAT of
  // the 0 % row) holds nothing.
  std::array<std::array<std::optional<Money>, kRateColumnCount>, kRateRowCount> rows{};
  std::array<Money, kRateColumnCount> total{};  // the sums of the shown cells
};
RateSummary rate_summary(const std::vector<PurchaseLine>& lines);

// The heading of the 13.5 / 14 % row by VAT regime (empty in 0 and 2).
const char* high_rate_heading(int vat_regime);

}  // namespace pelm::purchase
