// The postings of an account listed one by one (the printed ledger and the
// cash and bank books list the kinds the user ticks this way): every
// day-book row of the book and kinds that debits or credits the account in
// the period, by date, voucher and row.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "account_reports/ledgers/ledger_book.h"
#include "platform/money/money.h"

namespace pelm::ledgers {

struct Posting {
  long code = 0;
  QDate vdate;
  QString v_type;
  int vno = 0;
  Money amount;
  bool debits_account = false;   // recact is the account
  bool credits_account = false;  // payact is the account (both: the row moves nothing)
  int other_account = 0;
  QString pur_bill_no, chqno, rec_no, narration;
};

// Nothing when `kinds` is empty.
std::vector<Posting> listed_postings(pqxx::transaction_base& tx, int account, const Period& period, Book book,
                                     const std::vector<std::string>& kinds);

}  // namespace pelm::ledgers
