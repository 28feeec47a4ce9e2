// The two kinds of debit note that share one window and one set of
// operations: `debit_note` for the distributor's own stock and
// `debit_note_CA` for agent stock. A kind says which lines and lots are its
// own (`ca_sale`), which parties it offers, which stock of a manufacturer
// FILL takes, and which VAT rates have a class. Both number their notes
// from the one `debit_note_no` series.
#pragma once

#include <QString>
#include <vector>

#include "core/shared/line_amounts.h"
#include "stock_out/line_figures.h"

namespace pelm::debit {

enum class Trade { Own, Agent };

struct DebitKind {
  Trade trade = Trade::Own;
  QString window;   // objectName and registry kind: "debit_note"
  QString caption;  // "Debit Note"
  int ca_sale = 0;
  std::vector<int> party_parents;  // groups whose accounts are parties
  int fill_status_from = 6, fill_status_to = 12;  // non-salable statuses FILL takes
};

const DebitKind& debit_kind(Trade trade);

// `unsaved` of a debit note's unsaved lines and `op` of its saved ones.
inline constexpr int kDebitUnsaved = 4;
inline constexpr int kDebitNoteOp = 4;
inline constexpr int kInstances = 6;
// The right that reopening, changing and deleting a saved note need.
inline constexpr const char* kModificationRight = "mnu_debit_note_mod";

// The one line routine of ADD, reload, reopen, FILL and DIS %: sale
// quantity x rate, less the discounts, taxed by the line's class. The own
// window classes 4 and 5 low, 12.5, 13.5 and 14 high, 0 exempt; the agent
// window knows 4, 12.5 and 0 only. A rate without a class gives VatClass::None
// (refused at ADD and FILL, so every line is in exactly one class).
sale::LineFigures debit_line_figures(const DebitKind& kind, const core::LineInput& input, int tax_type,
                                     Percent tax_rate);

}  // namespace pelm::debit
