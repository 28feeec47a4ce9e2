// The lines of a debit note in the data file (`bills` rows with `unsaved` 4
// while the note is being made, `op` 4 once saved), over the stock-out line
// store: ADD writes a line at once as the user's unsaved row of the
// window's instance and trade, the server takes its quantities from the lot
// and refuses what the lot cannot give; Delete removes a line; the lines a
// window left unsaved come back into the same instance and trade. Every
// line is figured by debit_line_figures, so a note's value never changes
// between ADD, a reload and a reopening.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/line_amounts.h"
#include "core/shared/notice.h"
#include "debit_notes/debit_kind.h"
#include "stock_out/line_figures.h"

namespace pelm::debit {

// Attempts of ADD and FILL: the first and 251 more on transient failures.
inline constexpr int kAddAttempts = 252;
inline constexpr const char* kAddFailedText = "DATA CAN NOT BE UPDATED BECAUSE OF SOME PROBLEMS. RESELECT PRODUCT";
inline constexpr const char* kMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";

// Whose the unsaved lines are: the user and the window's instance.
struct NoteOwner {
  int user_id = 0;
  int instance = 0;
};

// One line as the window shows it.
struct DebitLine {
  int code = 0;
  int mcode = 0;
  int lot = 0;
  QString product, packing, batch;
  QDate exp_dt;
  core::LineInput input;  // rate, quantities, discounts, MRP for tax
  Percent tax_rate;
  Money mrp_in;
  int tax_type = 0;
  sale::LineFigures figures;
};

// A line as ADD receives it from the window.
struct NewDebitLine {
  int party = 0;
  QDate note_date;
  int vno = 0;      // 0 on a new note; the note's VNO while a saved note is open
  int tax_type = 0; // sale type 1..4; 0: none chosen
  int lot = 0;      // inventory.code; 0: no batch chosen
  Money rate;
  long sqty = 0, fqty = 0;
  Percent disc1, disc2;
};

struct AddedLine {
  core::Outcome outcome;
  DebitLine line;
};

// The checks of ADD (the window's order), then the line written. The lot's
// tax rate, MRP, product and expiry are read from the lot: it must be a lot
// of the window's trade received on or before the note's date. Only
// failures another workstation caused are retried, kAddAttempts at most.
AddedLine add_debit_line(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                         const NewDebitLine& line);

// Deletes the line `code` of the owner. A line of a saved note reopened for
// change needs the right to modify debit notes and a month not locked, and
// the note's last line goes only with the note ("DELETE").
core::Outcome delete_debit_line(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner, int code);

// A note left unsaved in a window (or a saved note reopened there when the
// program stopped).
struct UnsavedNote {
  int party = 0;
  int vno = 0;
  int note_no = 0;  // inv_no_debit; 0 for a new note
  QDate note_date;  // as ADD wrote it
  std::vector<DebitLine> lines;  // in `code` order
};
std::optional<UnsavedNote> load_unsaved_note(pqxx::transaction_base& tx, const DebitKind& kind,
                                             const NoteOwner& owner);

// The owner's unsaved lines of the trade, locked until `tx` ends when
// `lock`, in `code` order.
std::vector<DebitLine> owner_lines(pqxx::transaction_base& tx, const DebitKind& kind, const NoteOwner& owner,
                                   bool lock);
// The lines of note `vno` of the trade, in `code` order.
std::vector<DebitLine> note_lines(pqxx::transaction_base& tx, const DebitKind& kind, int vno);

// The class columns of a line's `bills` row (`disc_4` .. `vat12_amt`).
struct ClassColumns {
  Money disc_4, disc_12, disc_0, vat4_amt, vat12_amt;
};
ClassColumns class_columns(const sale::LineFigures& figures);

// The note's totals by class, rounded to the whole rupee.
sale::InvoiceTotals note_totals(const std::vector<DebitLine>& lines);

// Refused unless the connected user holds "Debit Note Modification" (user 1
// always does) and `date`'s month is not locked; inside `tx`.
void require_note_change(pqxx::transaction_base& tx, const QDate& date);

}  // namespace pelm::debit
