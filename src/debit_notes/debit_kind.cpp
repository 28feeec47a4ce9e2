// The two kinds of debit note; see debit_kind.h.
#include "debit_notes/debit_kind.h"

#include "core/shared/pick_lists.h"

namespace pelm::debit {

const DebitKind& debit_kind(Trade trade) {
  static const DebitKind own{Trade::Own, "debit_note", "Debit Note", 0,
                             {core::kSuppliersGroup, core::kCustomersGroup}, 6, 12};
  // Agent stock goes back to the principal's suppliers only; its
  // non-salable status is 14 ("14. C.A.NON SALABLE").
  static const DebitKind agent{Trade::Agent, "debit_note_CA", "Debit Note CA", 1, {core::kSuppliersGroup}, 14, 14};
  return trade == Trade::Agent ? agent : own;
}

sale::LineFigures debit_line_figures(const DebitKind& kind, const core::LineInput& input, int tax_type,
                                     Percent tax_rate) {
  if (kind.trade == Trade::Agent && tax_rate != Percent::whole(4) && tax_rate != *Percent::parse("12.5") &&
      !tax_rate.is_zero()) {
    sale::LineFigures none;
    none.gross = input.rate.times(input.sqty);
    return none;
  }
  return sale::line_figures(input, tax_type, tax_rate);
}

}  // namespace pelm::debit
