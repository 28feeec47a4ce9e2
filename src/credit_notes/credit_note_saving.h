// Saving a credit note, in one transaction: the header checked, the note's
// lots locked and tested against sales dated before the note (a return of
// stock already sold earlier is refused and everything rolls back), the lots
// stamped as saved, and, in the last statement, the VNO and the note number
// taken under the counter lock together with the note's CN day-book rows and
// its open item. A note saved before keeps its numbers (but a "No Accounts"
// note moved into the accounts, which takes its series' next number in
// place of the one typed for it): its rows are rewritten in place by the
// codes kept from its last save, its open item rewritten. A failure writes nothing and leaves the note in its window.
//
// Changing a saved note asks, in the same transaction, the right to modify
// credit notes, that its month is not locked and that no other document has
// taken up its open item.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "credit_notes/credit_note_lines.h"
#include "posting/day_book.h"

namespace pelm::credit_notes {

struct CreditNote {
  Trade trade = Trade::Own;
  int user = 0;
  int vno = 0;         // 0: a new note
  int number = 0;      // the note number: a saved note's, or typed under "No Accounts"
  int customer = 0;
  QDate bill_date, ip_date, due_date, lr_date;
  QString lr_no, narration;
  bool no_accounts = false;
  int salesman = 0;
  std::vector<long> lots;  // the lines' lot codes, in grid order
  NoteHeads heads;
  std::array<std::int64_t, kHeadCount> head_codes{};  // the day-book row of each head, from the last save
};

struct SavedNote {
  int vno = 0;
  int number = 0;
  std::array<std::int64_t, kHeadCount> head_codes{};
  std::int64_t open_item = 0;
};

// The day-book rows of the note (one per head, in posting order): each moves
// its head between the customer and the head's account.
posting::PostingMap credit_note_map(const CreditNote& note, int vno, int number);

// The refusals of the header, before anything is written (core::Refused with
// the message and the box). "No Accounts" or a saved note without a number
// refuses with an empty text and the focus in the note-number box.
void check_header(const CreditNote& note, const QDate& fy_start, const QDate& fy_end);

SavedNote save_credit_note(pqxx::connection& conn, const CreditNote& note, const QDate& fy_start,
                           const QDate& fy_end);

inline constexpr const char* kLaterSaleText = "INPUT DATE SHOULD BE LESS THAN OR EQUAL TO ";
inline constexpr const char* kSaveFailedText = "THE CREDIT NOTE COULD NOT BE SAVED. TRY AGAIN.";

// Why a saved note may not change (checked on reopening and on saving it):
// the right, an adjustment by another document, a locked month. Empty: it may.
struct ChangeBar {
  bool no_right = false;
  bool locked_month = false;
  QString adjusted_by;  // the bill number of the document that took the note up
  bool any() const { return no_right || locked_month || !adjusted_by.isEmpty(); }
};
ChangeBar change_bar(pqxx::transaction_base& tx, Trade trade, int vno);
// Why a note `bar` holds back may not change (the focus on `focus`), or
// nothing when it may.
std::optional<core::Notice> change_refusal(const ChangeBar& bar, const char* focus);
// Refuses a change of saved note `vno` (core::Refused with change_refusal's
// notice); nothing for a note not saved yet (`vno` 0) or one that may
// change. SAVE asks it, and so do ADD, MODIFY and DELETE ROW on a saved
// note: a note that stopped being changeable while it was open takes no
// further change that its SAVE would then refuse.
void refuse_changes(pqxx::transaction_base& tx, Trade trade, int vno, const char* focus);
// Holds saved note `vno`'s credit (its open item, or the row it became when
// a bill took it up) until the transaction ends. Asked before deciding
// whether the note may change: a bill taking the credit meanwhile is waited
// for, and what it wrote is then read.
void lock_note_credit(pqxx::transaction_base& tx, int vno);

}  // namespace pelm::credit_notes
