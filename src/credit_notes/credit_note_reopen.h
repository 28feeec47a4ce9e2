// Bringing a credit note back into its window: the customer's saved notes
// for PRE NOTES, a saved note reopened under one claim (its lots become the
// user's unsaved lines in the transaction that checks no one else holds
// them), and the user's unsaved lines recovered after an interruption, one
// note at a time. A note that may not change (taken up by another document,
// dated in a locked month, or the user without the right) is loaded to be
// looked at only: nothing of it is claimed or rewritten.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "credit_notes/credit_note_saving.h"

namespace pelm::credit_notes {

struct SavedNoteEntry {
  int vno = 0;
  int number = 0;
};
// The customer's saved notes of the trade, latest number first.
std::vector<SavedNoteEntry> saved_notes(pqxx::transaction_base& tx, Trade trade, int customer);

// A note as it comes back: its header and heads (with the day-book row of
// each head) and its lines. `heads` holds the posted amounts; the window
// recomputes the class heads from the lines.
struct LoadedNote {
  CreditNote note;  // lots = the lines' codes
  std::vector<StoredLine> lines;
  ChangeBar bar;        // why it opened read-only (reopen only)
  bool claimed = false; // the lines are now the user's unsaved lines
};

// PRE NOTES + Enter. Refused (core::Refused) when another user or window
// holds the note. A barred note comes back with claimed false.
LoadedNote reopen_note(pqxx::connection& conn, Trade trade, int user, int vno, int vat_regime);

// The user's unsaved lines of the trade, of one note: the note of the line
// added first. Nothing (no lines) when there are none. A saved note the
// user may no longer change is given back as it was when it was reopened
// (`released` set; see credit_note_give_back.h) and nothing is loaded; one
// that can not go back as it was saved stays the user's, is told of in
// `held_back`, and the next note comes back in its place.
struct Recovered {
  LoadedNote loaded;
  bool released = false;
  std::vector<core::Notice> held_back;
};
Recovered recover_note(pqxx::connection& conn, Trade trade, int user, int vat_regime);

// The header (dates, L.R., narration) and the heads of saved note `vno` of
// `n.customer` as its CN rows carry them, with each head's row code.
void read_postings(pqxx::transaction_base& tx, Trade trade, int vno, CreditNote& n);

}  // namespace pelm::credit_notes
