// The money of a sale invoice: one line's figures by VAT class, and the
// bill's totals, rounding and receivable. ADD, the bill discount, the
// recovery of unsaved lines, SAVE and the posting all take their figures
// from here, so a line is in exactly one class everywhere: the lines that
// take stock are the lines that are totalled and posted.
#pragma once

#include <vector>

#include "core/shared/line_amounts.h"
#include "platform/money/money.h"

namespace pelm::sale {

// The one classification by VAT rate, whatever the data file's regime:
// 4 and 5 low, 12.5, 13.5 and 14 high, 0 exempt. Any other rate has no
// class; such a line is refused at ADD rather than left out of the totals.
// A central-sales-tax line (tax type 6) is in the one CST class whatever
// its rate: the rate it was added with (0 to below 100 %), so a bill of
// mixed rates counts every line.
enum class VatClass { Low, High, Exempt, Central, None };
VatClass vat_class_of(Percent tax_rate);
// The class of a line of `tax_type`: the CST class for tax type 6, else
// the VAT class of its rate.
VatClass line_class_of(int tax_type, Percent tax_rate);
inline constexpr int kCstTaxType = 6;

// One line's money, as its grid row and its `bills` row carry it. Every
// amount is to the paisa except net_unit (the "S.Cost", to four places).
struct LineFigures {
  VatClass vat_class = VatClass::None;
  Money gross;     // sale quantity x rate ("Amount")
  Money net;       // value after trade and scheme discount ("V.S" / "T.E.S")
  Money discount;  // gross - net ("Disc")
  Money vat;       // taxable x rate / 100 (0 when exempt)
  Money taxable;   // `tax_col_on` (0 when exempt)
  Money net_unit;  // rate less both discounts
};

// Low class: net = discounted_amount, VAT on the taxable value; high class:
// net = discounted_amount_cur (net unit rate first kept to four places);
// exempt: net = discounted_value, no tax; CST: as the high class, the tax
// at the line's own rate. Each rounded once to the paisa,
// half away from zero. Free quantity is valued only in the taxable value,
// where the tax type says so.
LineFigures line_figures(const core::LineInput& line, int tax_type, Percent tax_rate);

struct ClassSums {
  Money sales;     // gross amounts
  Money discount;
  Money vat;
  Money taxable;   // "TAX COL ON"
};

struct InvoiceTotals {
  ClassSums low, high, exempt;  // the CST lines count in `high` (their accounts stand there)
  Money bill_value;  // sales + VAT - discounts
  Money rounding;    // to the whole rupee, half away from zero
  Money inv_value;   // bill_value + rounding
};

InvoiceTotals invoice_totals(const std::vector<LineFigures>& lines);

// What the customer owes on the bill: invoice value + other debit - other
// credit - adjusted credits.
Money receivable(const InvoiceTotals& totals, Money other_debit, Money other_credit, Money credits);

}  // namespace pelm::sale
