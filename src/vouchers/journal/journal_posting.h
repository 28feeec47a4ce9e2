// The posting map of one journal line: which day-book row and which
// open-item row it makes, handed to the one poster. Called by
// journal_ops.cpp inside the line's transaction.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>

#include "platform/money/money.h"
#include "posting/open_items.h"

namespace pelm::vouchers::journal {


struct JournalPosting {
  int vno = 0;
  int sl_no = 0;  // given by post_journal_line
  QDate vdate;
  bool jv_cr = true;        // the journal account is credited
  int journal_account = 0;  // jv_act
  int other_account = 0;
  QString reference;        // pur_bill_no (and the open item's bill_no)
  Money amount;
  bool post_date = false;
  bool no_accounts = false;
  QString narration;        // trimmed; "-" is written for an empty one
  std::int64_t settles = 0; // the code of the open item the line settles, 0 none
  QDate advance_due;        // valid: the line leaves an advance due then
};

// What is left open of item `item_code` when it is an open item of `party`
// with a balance on `side`, kept in the line's book (`no_accounts`: the "No
// Accounts" book, else the accounts); nullopt otherwise. The item stays
// locked for the rest of the transaction.
std::optional<Money> open_balance_for_update(pqxx::transaction_base& tx, std::int64_t item_code, int party,
                                             posting::ItemSide side, bool no_accounts);

// Writes the line's rows under the next free line number of the voucher
// (unique within it even when two windows add to one voucher) and returns
// that number.
int post_journal_line(pqxx::transaction_base& tx, const JournalPosting& line);

// Removes line `sl_no` of journal voucher `vno`: its day-book row and its
// open-item row (a settled bill gets its balance back by the server rule).
void delete_journal_posting(pqxx::transaction_base& tx, int vno, int sl_no);

}  // namespace pelm::vouchers::journal
