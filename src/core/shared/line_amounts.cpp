// Line amounts; see line_amounts.h.
#include "core/shared/line_amounts.h"

namespace pelm::core {
namespace {

// 100 - disc1 - disc2: the two discounts are added, not compounded.
Percent kept_share(const LineInput& l) { return Percent::whole(100) - (l.disc1 + l.disc2); }

}  // namespace

// Percent's raw unit is a ten-thousandth of a percent, so 125000 below is 12.5. The match is
// exact: 4.5 or 12.6 falls in neither class.
bool is_low_vat_class(Percent r) { return r == Percent::whole(4) || r == Percent::whole(5); }
bool is_high_vat_class(Percent r) {
  return r == Percent::from_raw(125000) || r == Percent::from_raw(135000) || r == Percent::whole(14);
}

Money net_unit_rate(const LineInput& l) { return l.rate.percent(kept_share(l)); }

// Multiplies before rounding, unlike discounted_amount_cur: rate 0.3333, discount 5 and sqty 100
// give 31.6635 here, but 0.3166 * 100 = 31.66 there.
Money discounted_amount(const LineInput& l) { return l.rate.percent_of(l.sqty, kept_share(l)); }
Money discounted_value(const LineInput& l) { return discounted_amount(l); }

Money discounted_amount_cur(const LineInput& l) { return net_unit_rate(l).times(l.sqty); }

// With N 8.50, sqty 10 and fqty 1, type 2 gives 93.50 at 5 % and 85.00 at 12.5 %.
Money line_taxable_amount(const LineInput& l, int tax_type, Percent tax_rate) {
  const Money n = net_unit_rate(l);
  const bool low = is_low_vat_class(tax_rate);
  const bool high = is_high_vat_class(tax_rate);
  switch (static_cast<SaleTaxType>(tax_type)) {
    case SaleTaxType::TrpOnSaleQty:
    case SaleTaxType::CstBilling:
      return round_to_paisa(n.times(l.sqty));
    case SaleTaxType::TrpOnSaleAndFreeQty:
      if (low) return round_to_paisa(n.times(l.sqty + l.fqty));
      if (high) return round_to_paisa(n.times(l.sqty));
      return {};
    case SaleTaxType::MrpOnSaleQty:
      // The MRP stands undiscounted here: neither discount lowers the taxable value.
      if (low) return l.mrp.times(l.sqty);
      if (high) return round_to_paisa(n.times(l.sqty));
      return {};
    case SaleTaxType::MrpOnSaleAndFreeQty:
      if (low) return l.mrp.times(l.sqty + l.fqty);
      if (high) return round_to_paisa(n.times(l.sqty));
      return {};
    case SaleTaxType::Undefined:
      return {};
  }
  // A number that no enumerator has, such as 0 or 7, matches no case and ends here as zero.
  return {};
}

}  // namespace pelm::core
