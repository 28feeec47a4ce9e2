// Saved delivery notes brought back into a delivery-note window: the
// party's saved notes ("Pre. DC"), reopening one, the party's pending notes
// with their values (the "D.Notes" panel) and deleting a reopened note.
//
// Reopening claims exactly the note's lines in one transaction through the
// line store's claim: they are locked, must all still be pending note lines
// (`op` 1) that nobody else holds, and become this window's unsaved lines.
// A conversion of the same note locks the same rows first or waits for
// them, so of a reopening and a conversion exactly one takes the note. A
// note dated in a locked month is shown without being claimed (read-only).
// A window holds one note: while it holds lines of any other note, or of a
// new one, no note is opened in it ("MODIFICATION NOT POSSIBLE. COMPLETE
// EXISTING BILL."), whatever the window shows.
//
// Deleting removes only the note's lines this window holds, in one
// transaction, with "Delivery Note Modification" and the view mode asked on
// the server; a note any of whose rows is no longer held here (converted,
// or released) is refused and nothing is removed.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "stock_out/bill_lines.h"

namespace pelm::delivery {

inline constexpr const char* kCompleteExistingText = "MODIFICATION NOT POSSIBLE. COMPLETE EXISTING BILL.";
inline constexpr const char* kNoNotesText = "NO D.C FOUND";
inline constexpr const char* kDeleteNoteQuestion = "THIS D.C. WILL BE DELETED AND CANNOT BE RECALLED. PROCEED?";
inline constexpr const char* kNoteConvertedText =
    "THIS DELIVERY NOTE IS NO LONGER PENDING (CONVERTED OR CHANGED ELSEWHERE). NOTHING WAS CHANGED.";
inline constexpr const char* kNoteMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";

struct SavedNoteItem {
  int dn_no = 0;
  int vno = 0;
};
// The party's saved notes nobody holds, highest number first.
std::vector<SavedNoteItem> saved_notes(pqxx::transaction_base& tx, int customer);

struct PendingNoteValue {
  int dn_no = 0;
  Money amount;  // sale quantities x rates, before discount and VAT
  QDate dn_date;
};
// The "D.Notes" panel: the party's pending notes by number.
std::vector<PendingNoteValue> pending_note_values(pqxx::transaction_base& tx, int customer);

struct ReopenedNote {
  core::Outcome outcome;
  int vno = 0, dn_no = 0, customer = 0, del_boy = 0;
  QDate dn_date;
  bool not_to_convert = false;
  int tax_type = 0;
  std::vector<sale::InvoiceLine> lines;  // in code order
  bool read_only = false;  // a locked month, or opened to view: nothing claimed
  bool view_mode = false;  // "view mode for modify", a user but user 1: no ADD, no DELETE
  // Refused because the window still holds lines of another note (or of a
  // new one) that it does not show: it should bring them back first.
  bool holds_other_lines = false;
};

// Reopens note `vno` into the owner's window; `view` only reads it.
ReopenedNote reopen_note(pqxx::connection& conn, const sale::LineOwner& owner, int vno, bool view = false);

// Deletes the reopened note `vno` the owner holds. Returns the lines removed.
struct DeletedNote {
  core::Outcome outcome;
  long lines = 0;
};
DeletedNote delete_note(pqxx::connection& conn, const sale::LineOwner& owner, int vno);

}  // namespace pelm::delivery
