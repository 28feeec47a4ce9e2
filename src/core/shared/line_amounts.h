// The money of one item line of a stock-out document (sale invoices, the
// central-sales-tax and agent invoices, delivery notes and their conversion,
// debit notes). Every window, posting and repair tool computes a line's
// amounts through these routines, so one line always gives one set of
// amounts. Amounts are the program's money type, computed exactly and
// rounded once where a routine says so, half away from zero.
#pragma once

#include <cstdint>

#include "platform/money/money.h"

namespace pelm::core {

// The VAT classes, by exact value of the rate.
bool is_low_vat_class(Percent tax_rate);   // 4, 5
bool is_high_vat_class(Percent tax_rate);  // 12.5, 13.5, 14

// `sale_tax_type` of a line.
enum class SaleTaxType : std::int16_t {
  TrpOnSaleQty = 1,          // "1. TRP ON S.QTY"
  TrpOnSaleAndFreeQty = 2,   // "2. TRP ON S.QTY + F.QTY"
  MrpOnSaleQty = 3,          // "3. MRP ON S.QTY"
  MrpOnSaleAndFreeQty = 4,   // "4. MRP ON S.QTY + F.QTY"
  Undefined = 5,             // "5. UN DEFINED"
  CstBilling = 6,            // "6. C S T BILLING"
};

// One line's inputs, as the document windows hold them. Discounts are
// percentages and are added before the rate is reduced (10 + 10 = 20 %).
struct LineInput {
  Money rate;              // sale rate per unit before discount
  std::int64_t sqty = 0;   // sale quantity
  std::int64_t fqty = 0;   // free quantity
  Percent disc1;           // first discount %
  Percent disc2;           // second discount %
  Money mrp;               // MRP per unit
};

// Net unit rate N: rate * (100 - disc1 - disc2) / 100, rounded once to the
// ten-thousandth.
Money net_unit_rate(const LineInput& line);

// The discounted value of the sale quantity, rate * (100 - disc1 - disc2) /
// 100 * sqty, computed exactly and rounded once to the ten-thousandth. The
// windows use discounted_amount for low-class lines and discounted_value for
// zero-rated lines; both give the same value.
Money discounted_amount(const LineInput& line);
Money discounted_value(const LineInput& line);

// The same value through the rounded net unit rate (high-class lines):
// N * sqty, exact.
Money discounted_amount_cur(const LineInput& line);

// The value the line's VAT is charged on, by tax type and VAT class:
//   types 1 and 6: R(N * sqty) at any rate;
//   type 2: low class R(N * (sqty + fqty)), high class R(N * sqty);
//   types 3 and 4: low class mrp * sqty (type 4: * (sqty + fqty)) kept to
//   four decimals, high class R(N * sqty);
//   type 5, a type outside 1..6, and types 2 to 4 at a rate of neither
//   class: 0.
// R is round_to_paisa of the exact product: one rounding.
Money line_taxable_amount(const LineInput& line, int tax_type, Percent tax_rate);

}  // namespace pelm::core
