// The money of a sale invoice; see line_figures.h.
#include "stock_out/line_figures.h"

namespace pelm::sale {

// Turns a sale line's quantities, rate and discounts into money and adds the lines up into a bill,
// keeping no state between calls. The class is settled first and decides which net amount is used
// and whether tax is worked out. The totals then add the stored line figures as they stand, so a
// bill agrees with its rows to the paisa.
VatClass vat_class_of(Percent tax_rate) {
  if (core::is_low_vat_class(tax_rate)) return VatClass::Low;
  if (core::is_high_vat_class(tax_rate)) return VatClass::High;
  if (tax_rate.is_zero()) return VatClass::Exempt;
  return VatClass::None;
}

VatClass line_class_of(int tax_type, Percent tax_rate) {
  if (tax_type == kCstTaxType)
    return tax_rate < Percent{} || !(tax_rate < Percent::whole(100)) ? VatClass::None : VatClass::Central;
  return vat_class_of(tax_rate);
}

LineFigures line_figures(const core::LineInput& line, int tax_type, Percent tax_rate) {
  LineFigures f;
  f.vat_class = line_class_of(tax_type, tax_rate);
  f.gross = line.rate.times(line.sqty);
  f.net_unit = core::net_unit_rate(line);
  switch (f.vat_class) {
    case VatClass::Low:
      f.net = round_to_paisa(core::discounted_amount(line));
      f.taxable = round_to_paisa(core::line_taxable_amount(line, tax_type, tax_rate));
      f.vat = f.taxable.percent(tax_rate, 2);
      break;
    case VatClass::High:
    case VatClass::Central:
      f.net = round_to_paisa(core::discounted_amount_cur(line));
      f.taxable = round_to_paisa(core::line_taxable_amount(line, tax_type, tax_rate));
      f.vat = f.taxable.percent(tax_rate, 2);
      break;
    case VatClass::Exempt:
      f.net = round_to_paisa(core::discounted_value(line));
      break;
    case VatClass::None:
      // Leaves before the discount is taken: net is still zero here, so the subtraction below
      // would show the whole gross as discount.
      return f;
  }
  // Taken by subtraction, so net and discount add up to gross exactly: 30.00 less a net of 28.50
  // gives 1.50.
  f.discount = f.gross - f.net;
  return f;
}

InvoiceTotals invoice_totals(const std::vector<LineFigures>& lines) {
  InvoiceTotals t;
  for (const auto& l : lines) {
    ClassSums* sums = nullptr;
    switch (l.vat_class) {
      case VatClass::Low: sums = &t.low; break;
      case VatClass::High:
      case VatClass::Central: sums = &t.high; break;
      case VatClass::Exempt: sums = &t.exempt; break;
      case VatClass::None: continue;
    }
    sums->sales += l.gross;
    sums->discount += l.discount;
    sums->vat += l.vat;
    sums->taxable += l.taxable;
  }
  t.bill_value = t.low.sales + t.high.sales + t.exempt.sales + t.low.vat + t.high.vat - t.low.discount -
                 t.high.discount - t.exempt.discount;
  // Signed: 1234.56 gives +0.44 and 1234.40 gives -0.40.
  t.rounding = t.bill_value.rounded(0) - t.bill_value;
  t.inv_value = t.bill_value + t.rounding;
  return t;
}

Money receivable(const InvoiceTotals& totals, Money other_debit, Money other_credit, Money credits) {
  return totals.inv_value + other_debit - other_credit - credits;
}

}  // namespace pelm::sale
