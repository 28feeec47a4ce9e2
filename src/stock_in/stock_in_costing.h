// The money of one stock-in line (purchase and opening-stock lines) and the
// small figures the line panel keeps live while the user types: the MRP used
// for tax, the '+' step of the VAT box, the margin on sale rate 1 and the
// scheme discount restated against sale rate 1.
//
// Every figure is computed exactly from the typed values (no double) and
// rounded once, half away from zero, where it is shown: the seven money
// cells to the paisa each, SUB TOTAL and TOTAL from the cells as shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/money/money.h"

namespace pelm::stock_in {

// `purchase_tax_type` of a stock-in line.
enum class StockInTaxType : int {
  TrpOnPaidQty = 1,         // "1. TRP ON P.QTY"
  TrpOnPaidAndFreeQty = 2,  // "2. TRP ON P.QTY + F.QTY"
  MrpOnPaidQty = 3,         // "3. MRP ON P.QTY"
  MrpOnPaidAndFreeQty = 4,  // "4. MRP ON P.QTY + F.QTY"
};

struct StockInLineInput {
  int tax_type = 1;
  std::int64_t qty = 0;   // paid quantity
  std::int64_t free = 0;  // free quantity
  Money rate;             // purchase rate per unit
  Money excise;           // excise per unit
  Percent disc;           // trade discount, on the rate after the scheme discount
  Percent scheme;         // purchase scheme discount
  Percent ptax;           // purchase tax
  Money mrp;              // MRP for tax
  // Own-stock purchases tax type 1 on rate + excise - discount; the agent
  // window leaves the excise out of that base.
  bool excise_in_trp_base = true;
};

// The seven money cells of a line, each rounded to the paisa.
struct StockInLineCost {
  Money basic;                    // BASIC VALUE: qty x rate
  Money excise;                   // EXCISE: qty x excise
  Money sub_total;                // SUB TOTAL: basic + excise as shown
  Money discount;                 // DISCOUNT: qty x discount per unit
  std::optional<Money> tax;       // TAX (no value for a tax type outside 1..4)
  Money total;                    // TOTAL: sub_total - discount + tax as shown
  std::optional<Money> tax_col_on;  // TAX COL ON
};

StockInLineCost cost_stock_in_line(const StockInLineInput& in);

// MRP for tax from the MRP on the pack. Exclusive: the same. Inclusive: the
// MRP divided by 1 + VAT/100 for the rates of the regime (regime 2 knows
// only 5 and 12.5); a rate with no entry leaves the box as it is (nullopt).
// Shown to the paisa.
std::optional<Money> derive_mrp_for_tax(Money mrp_in, bool inclusive, Percent vat, int vat_regime);

// The '+' key in the VAT box: the next rate's text ("5.00"), or nullopt when
// the rate has no step. `agent`: the agent window's 0 -> 4 -> 12.5 -> 0
// whatever the regime. Regime 3 steps 0 -> 5 -> 14 -> 0.
std::optional<std::string> next_vat_rate(Percent vat, int vat_regime, bool agent);

// The margin on sale rate 1, per cent to two places:
// 100 x (rate1 - (rate - rate x disc / 100 + excise)) / rate1.
// nullopt ("INVALID PARAMETER") when the rate or rate1 is 0.
std::optional<Percent> live_margin(Money rate, Percent disc, Money excise, Money rate1);
inline constexpr const char* kInvalidParameterText = "INVALID PARAMETER";
// The label's text: the margin "12.50" or "INVALID PARAMETER".
std::string margin_text(const std::optional<Percent>& margin);
// A line not begun: neither a rate nor a sale rate 1 (a window just opened,
// its boxes just cleared after ADD or SAVE). Its margin label is empty, not
// "INVALID PARAMETER", which is for rates typed that make no margin.
bool margin_not_begun(Money rate, Money rate1);

// The scheme discount per unit as a per cent of sale rate 1, two places
// (0 when rate1 is 0): rate x scheme / rate1.
Percent sale_scheme_percent(Money rate, Percent scheme, Money rate1);

// A box's value: leading blanks skipped, read up to the first character
// that cannot continue a number; empty or no number reads as 0.
Money leading_money(const std::string& text);
Percent leading_percent(const std::string& text);
std::int64_t leading_whole(const std::string& text);
// The text is wholly a number (blanks around it allowed).
bool is_number(const std::string& text);

}  // namespace pelm::stock_in
