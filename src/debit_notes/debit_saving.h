// SAVE of a debit note, and the saved notes brought back: listing a party's
// notes of the window's trade, reopening one under one claim into the
// window, and deleting a saved note.
//
// SAVE stamps the window's unsaved lines (party, date, representative,
// salesman, delivery boy, `op` 4, `unsaved` 0, `modify` 0) and, for a new
// note, takes its `debit_note_no` (one series for own and agent notes) and
// `VNO` in the last statement, under the counter row's lock. A line of
// another saved note is never stamped: the save is refused instead. A
// debit note posts nothing: no day-book row, no open item; its only effect
// on the books is the stock its lines took. A reopened note keeps its numbers.
// Only failures another workstation caused are retried (kSaveAttempts); a
// failure is reported and the window keeps its lines.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "debit_notes/debit_lines.h"

namespace pelm::debit {

inline constexpr int kSaveAttempts = 50;
inline constexpr const char* kSaveFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
inline constexpr const char* kOtherNoteLinesText = "THIS WINDOW HOLDS LINES OF ANOTHER DEBIT NOTE. NOTHING WAS SAVED.";
inline constexpr const char* kCompleteExistingText = "MODIFICATION NOT POSSIBLE. COMPLETE EXISTING BILL.";

struct NoteHead {
  int party = 0;
  QDate note_date;
  int mrep = -1, srep = -1;  // -1: none chosen (the lines keep theirs)
  int del_boy = -1;          // -1: none chosen
  int saved_vno = 0;         // a saved note reopened: it keeps its numbers
  int saved_no = 0;
};

struct SavedNote {
  core::Outcome outcome;
  int note_no = 0;
  int vno = 0;
  long lines = 0;
};

SavedNote save_debit_note(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                          const NoteHead& head, int attempts = kSaveAttempts);

struct SavedNoteItem {
  int note_no = 0;
  int vno = 0;
};
// The party's saved notes of the trade that nobody holds, newest number first.
std::vector<SavedNoteItem> party_debit_notes(pqxx::transaction_base& tx, const DebitKind& kind, int party);

struct ReopenedNote {
  core::Outcome outcome;
  int vno = 0;
  int note_no = 0;
  int party = 0;
  int del_boy = 0;
  QDate note_date;
  std::vector<DebitLine> lines;
  // Refused because the window still holds lines it does not show (its
  // answer to an earlier reopening lost): the window brings them back.
  bool holds_other_lines = false;
};
// Claims note `vno` of the trade for the owner's window (its rows become
// the owner's unsaved lines of this instance, in one transaction that first
// checks that nobody else holds them), with the right to modify debit notes
// and its month not locked. A window that still holds lines of another note
// (or of a new one) is refused: one window holds one note.
ReopenedNote reopen_debit_note(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner, int vno);

// Deletes the whole note `vno` (every row, in one transaction): a saved
// note or one this owner holds, with the right and its month not locked.
// Returns how many lines went in `lines`.
struct DeletedNote {
  core::Outcome outcome;
  long lines = 0;
};
DeletedNote delete_debit_note(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner, int vno);

}  // namespace pelm::debit
