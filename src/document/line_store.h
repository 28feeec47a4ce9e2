// The line store of the stock documents: every line of a bill is written the
// moment it is added, as an unsaved row of the user who enters it, so that
// it survives a crash and comes back into its window at the next start.
//
//   add_line     takes the row's code from its counter (`inv_code` for stock
//                lots in `inventory`, `bills_code` for stock-out lines in
//                `bills`) and inserts the row, in one transaction;
//   modify_line  locks the row, lets the caller's check see it as locked,
//   delete_line  and rewrites or deletes it, in one transaction.
//
// A transaction that another workstation got in the way of (deadlock,
// serialization failure, lock not available, a key taken at the same moment)
// is rolled back and run again, up to the policy's bound, reading the
// counter and the row afresh each time; after the last attempt, and at once
// for any other failure, a db::DbError with the policy's text is thrown. A
// check that refuses the change throws LineRefused, which is final. Every
// statement's result is tested: a row that should have been written, changed
// or deleted and was not is a failure, never a silent success.
//
// Used by the purchase and opening-stock windows (inventory) and the sale
// invoice, delivery-note and debit-note windows (bills).
#pragma once

#include <functional>
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>
#include <utility>

#include "document/line_values.h"

namespace pelm::document {

enum class LineTable { Inventory, Bills };

const char* table_name(LineTable table);

// Who holds an unsaved line, written into the row by add_line and used to
// find the user's unsaved lines again.
struct LineHolder {
  int unsaved = 0;   // the kind of document: 2 purchase or sale bill, 1 delivery note, 3 credit note, 4 debit note
  int user = 0;      // `modify`: the user entering the line
  int ca_sale = 0;   // 1 on the agent trade's rows
  int instance = 0;  // the window instance (numbered windows); 0 for single windows
};

struct LineStorePolicy {
  LineTable table = LineTable::Inventory;
  int add_attempts = 76;
  std::string add_failure_text = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
  int change_attempts = 101;
  std::string change_failure_text = "DATA CAN NOT BE UPDATE. RETRY.";
  // Run first in each of the store's transactions, before any line is
  // written: the books' grant of the document its lines are saved rows of
  // (posting::take_grant); none for a user's own unsaved lines.
  std::function<void(pqxx::transaction_base& tx)> first;
};

// The policy of a store of lots that tries each add and each change
// `attempts` times before it tells `add_failure` or `change_failure`.
inline LineStorePolicy lot_store(int attempts, std::string add_failure, std::string change_failure) {
  LineStorePolicy p;
  p.table = LineTable::Inventory;
  p.add_attempts = p.change_attempts = attempts;
  p.add_failure_text = std::move(add_failure);
  p.change_failure_text = std::move(change_failure);
  return p;
}

// A change refused by the caller's check (sold stock, a product that may not
// change ...), with the title and text the window shows.
class LineRefused : public std::runtime_error {
 public:
  LineRefused(std::string title, std::string text);
  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }

 private:
  std::string title_;
  std::string text_;
};

// The row of a line to change is no longer there (removed at another
// workstation, or by a save there).
inline constexpr const char* kLineGoneTitle = "Pelm : INVALID OPERATION";
inline constexpr const char* kLineGoneText = "THIS LINE IS NO LONGER IN THE DATA FILE. REFRESH THE BILL.";

// Sees the row as it stands under the lock; throws LineRefused to refuse.
using LockedCheck = std::function<void(const pqxx::row& locked)>;
// Further work in the same transaction, after the row's own statement
// (`code` is the line's code).
using ExtraWork = std::function<void(pqxx::transaction_base& tx, long code)>;

// Writes a new line held by `holder` (its `unsaved`, `modify`, `ca_sale` and
// `instance` columns are the holder's, whatever `values` says) and returns
// its code.
long add_line(pqxx::connection& conn, const LineStorePolicy& policy, const LineHolder& holder,
              const LineValues& values, const ExtraWork& also = {});

// Rewrites the columns of `values` on the line `code`.
void modify_line(pqxx::connection& conn, const LineStorePolicy& policy, long code, const LineValues& values,
                 const LockedCheck& check = {}, const ExtraWork& also = {});

// Deletes the line `code`.
void delete_line(pqxx::connection& conn, const LineStorePolicy& policy, long code, const LockedCheck& check = {},
                 const ExtraWork& also = {});

// Reopening a saved document: the rows that `document` names (column =
// value, all of them: for instance vno and ca_sale) become the holder's
// unsaved lines, in one transaction that first locks them and checks that
// no other user or window holds any of them. Returns how many rows were
// claimed (0: no such document). A document held elsewhere is refused with
// LineRefused(kHeldElsewhereTitle, kHeldElsewhereText) and nothing changes.
inline constexpr const char* kHeldElsewhereTitle = "Pelm : INVALID OPERATION";
inline constexpr const char* kHeldElsewhereText = "THIS BILL IS OPEN FOR MODIFICATION ELSEWHERE. TRY LATER.";
//
// `check`, when given, sees the locked rows (their unsaved, modify and
// instance columns, in code order) in the same transaction before anything
// is marked: it throws LineRefused to refuse, or returns false to leave the
// rows as they are (the document is only looked at; 0 is returned).
using ClaimCheck = std::function<bool(pqxx::transaction_base& tx, const pqxx::result& locked)>;
int claim_lines(pqxx::connection& conn, const LineStorePolicy& policy, const LineHolder& holder,
                const LineValues& document, const ClaimCheck& check = {});
// The same inside the caller's transaction, for a reopening that reads or
// checks more in the same transaction (the caller retries and commits).
int claim_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder, const LineValues& document,
                const ClaimCheck& check = {});

// Gives back a reopened document nothing was changed in: the rows that
// `document` names and the holder holds become saved rows again, unmarked
// as SAVE leaves them, and nothing else of the document is written. Returns
// how many rows were given back.
int release_lines(pqxx::connection& conn, const LineStorePolicy& policy, const LineHolder& holder,
                  const LineValues& document);
// The same inside the caller's transaction, for a give-back that takes the
// document's grant first (the caller retries and commits).
int release_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder, const LineValues& document);

// The holder's unsaved lines, every column, in the order they were added.
pqxx::result unsaved_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder);

// Whether the holder holds an unsaved line that is not of document `vno`
// (of another document, or of a new one): a window holds one document, and
// such a line would be stamped with `vno`'s numbers at SAVE.
bool holds_other_lines(pqxx::transaction_base& tx, LineTable table, const LineHolder& holder, int vno);

}  // namespace pelm::document
