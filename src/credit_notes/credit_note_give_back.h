// A saved credit note reopened for change keeps, in `reopened_lots`, its
// lots as they stood when it was reopened. Its lines change in the data file
// at once (ADD, MODIFY, DELETE ROW), while its postings and open item change
// only at SAVE; when the note can no longer be saved (its month locked, or
// taken up by another document, or the right withdrawn while it was open)
// it is given back: its lots return to that copy, so that they agree again
// with the postings they were saved with. Used by reopening, SAVE, the
// recovery at start-up and the window's closing.
#pragma once

#include <QString>
#include <pqxx/pqxx>

#include "core/shared/notice.h"
#include "credit_notes/credit_note_kind.h"

namespace pelm::credit_notes {

// Keeps the note's lots as they stand (reopening, in the claiming transaction).
void keep_reopened_lots(pqxx::transaction_base& tx, Trade trade, int vno);
// The note was saved: the copy is no longer needed.
void forget_reopened_lots(pqxx::transaction_base& tx, Trade trade, int vno);
// A note that can not go back as it was last saved: more stock has left one
// of its lots than the saved note put there (a line raised or added since
// it was reopened, and sold from). Nothing is written: the note stays the
// user's, reopened and offered to no bill, its lots agreeing with what left
// them; the text says which lots, why the note may not be saved, and what
// to do. Its window may close; the recovery brings it back once it may be
// saved again, and gives it back once what left is back in the lots.
class HeldBack : public core::Refused {
 public:
  using core::Refused::Refused;
};

// Gives the note back in `tx`: the lines added since it was reopened are
// deleted, those deleted since are written again under their codes, those
// changed are as they were, and every lot is a saved lot again, held by no
// one. Without a copy (a note reopened before copies were kept) its lots are
// only unmarked. Stock that left a lot beyond what the saved note put there
// stops it before anything is written (HeldBack, `why` the note may no
// longer be saved at the head of its text). The lots are written under the
// note's grant: to save it while its month is open, to hold it alone while
// the month is locked (`month_locked`; then only the holder's marks may
// change: an unchanged note goes back, a changed one is refused).
void restore_reopened_lots(pqxx::transaction_base& tx, Trade trade, int user, int vno, bool month_locked,
                           const QString& why);

// Closing the window of a reopened note `vno` that `user` holds: gives it
// back when it may no longer change and returns true; returns false, and
// writes nothing, while it may still be saved (or it is not the user's).
// HeldBack when it can not go back (see above).
bool give_back_note(pqxx::connection& conn, Trade trade, int user, int vno);

inline constexpr const char* kGivenBackText =
    "THE CREDIT NOTE BEING CHANGED WAS GIVEN BACK UNCHANGED: IT MAY NO LONGER CHANGE.";
inline constexpr const char* kGiveBackFailedText = "THE CREDIT NOTE COULD NOT BE GIVEN BACK. TRY AGAIN.";
inline constexpr const char* kHeldBackText = "THE CREDIT NOTE COULD NOT BE GIVEN BACK AS IT WAS SAVED: ";

}  // namespace pelm::credit_notes
