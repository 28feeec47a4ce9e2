// The rules of a stock-in line while it is typed in the boxes of an opening
// stock window (and, next, a credit note): the margin on sale rate 1, the
// MRP used for tax derived from the MRP on the pack, the scheme discount
// restated on sale rate 1, the '+' step of the VAT box, the sales and tax
// accounts a batch is given by its VAT %, and the values of a line in the
// batch grid (basic value, excise, discount, tax, total).
//
// The margin, the MRP for tax and most of the VAT step are the purchase
// line's rules (stock_in/stock_in_costing.h), read from the boxes the way
// these windows read them; the scheme percentage, the regime-3 VAT step,
// the accounts and the line values are the batch grid's own: its discounts
// add up instead of compounding, and its tax base leaves the excise out.
//
// Boxes come in as the text the user typed. Amounts are computed exactly in
// the money type and rounded once where a value is shown: half away from
// zero to 2 decimals, except where a rule keeps a value to 4 decimals with
// halves to even first (the scheme percentage).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "stock_in/batch_accounts.h"
#include "stock_in/trade.h"
#include "platform/money/money.h"

namespace pelm::stock_in {

// The margin label `profit_sale`: 100 x (S - (P - P x D / 100 + E)) / S with
// 2 decimals, or "INVALID PARAMETER" when P, D or E is not a number, when S
// is 0 or P is 0. P, D and E are read as whole numbers, except the discount
// while it is being typed (`disc_typed`), which is read leniently; S is
// always read leniently. The scheme discount takes no part. Empty while
// neither P nor S is given (margin_not_begun).
struct MarginBoxes {
  QString p_rate, disc, excise, s_rate1;
  bool disc_typed = false;
};
QString margin_label(const MarginBoxes& boxes);

// The number a margin label holds; 0 for "INVALID PARAMETER".
Percent margin_value(const QString& label);

// The MRP for tax from the MRP on the pack: with `inclusive` off the MRP-in
// itself; with it on MRP-in / (1 + VAT/100) for the rates the regime knows
// (0, 4, 5, 12.5, 13.5, 14; regime 2 only 0, 5 and 12.5). nullopt: the box
// keeps what it holds. The MRP-in is read leniently. Text with 2 decimals.
std::optional<QString> mrp_for_tax(const QString& mrp_in, bool inclusive, const QString& vat, int vat_regime);

// The scheme discount on the purchase rate restated as a % of sale rate 1:
// amount = (P - P x D / 100) x SP / 100, then 100 x amount / S, each kept to
// 4 decimals (halves to even), shown with 2. With S at 0 the box shows the
// amount itself. Every box read leniently.
QString scheme_sale_percent(const QString& p_rate, const QString& disc, const QString& scheme_percent,
                            const QString& s_rate1);

// The '+' key in the VAT box: the next rate ("12.50"), or nullopt when the
// rate stays. The own window steps by the regime; the agent window steps
// 0 -> 4 -> 12.5 -> 0 in every regime.
std::optional<QString> next_vat_rate(const QString& vat, int vat_regime, Trade kind);

// Under regime 3 the own window accepts only these VAT rates (0, 5, 14).
bool vat_rate_allowed(Percent vat, int vat_regime, Trade kind);


// The values of one line of the batch grid. Quantities are whole numbers;
// amounts exact. u = P x (D + SD) / 100 is the discount per unit.
struct LineCostInput {
  int tax_type = 1;
  std::int64_t qty = 0;   // sale quantity
  std::int64_t free = 0;  // free quantity
  Money mrp;              // MRP for tax
  Money p_rate;
  Percent p_tax;          // purchase tax %
  Money excise;           // per unit
  Percent disc;
  Percent scheme_disc;    // scheme discount % on the purchase rate
};
struct LineCost {
  Money basic;       // Q x P
  Money excise;      // Q x E
  Money sub_total;   // basic + excise
  Money discount;    // u x Q
  // Tax types 1 and 2 tax the net rate round(P - u), 3 and 4 the MRP
  // rounded; 2 and 4 on sale + free quantity. Type 5 (reduction on MRP)
  // computes neither: the cells stay empty and count 0 in the total.
  std::optional<Money> tax;
  std::optional<Money> tax_col_on;
  Money total;       // sub total - discount + tax
};
LineCost cost_opening_line(const LineCostInput& in);
// The same, or nullopt when the quantities or rates are too large for the
// batch's row or for an amount the file can hold (never an exception).
std::optional<LineCost> guarded_opening_cost(const LineCostInput& in);
// The box a line refused by guarded_opening_cost is shown at: the quantity
// that is too large, else the rate.
const char* oversized_box(const LineCostInput& in);

// The summary pop-up's description of the line's tax: "5.00 % ON TRP AND
// P.QTY" and the like; empty for a type without tax.
QString tax_rate_description(int tax_type, Percent p_tax);

// A right click on the batch grid's column `column` narrows or widens the
// columns after the product (widths in twips): on column 0 columns 1 to 9
// all take their wide widths (1400, 1000, 800, 800, 800, 1100, 800, 800,
// 1500); on one of columns 1 to 9 a column at least as wide as its threshold
// (1001, 901, 701, 701, 701, 901, 701, 701, 901) narrows to 250, a narrower
// one takes its wide width; any other column changes nothing. Returns the
// columns that change with their new widths; `width_of` gives a column's
// width now.
std::vector<std::pair<int, int>> toggled_batch_widths(int column, const std::function<int(int)>& width_of);

}  // namespace pelm::stock_in
