// Cash and bank books: an account's opening, its listed postings and net
// voucher lines (per voucher on the cash account, per voucher and cheque on
// any other, from the ledger-lines builder), then day by day the receipts
// before the payments with the running balance, and after each day a
// day-total row whose balance is carried forward to the next day with
// postings. The lines go into the work table `ledger_prt` (day-book shape)
// and the day book into `daybok_prt`, which the report file reads.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "account_reports/ledgers/ledger_book.h"
#include "platform/money/money.h"

namespace pelm::ledgers {

// Listed at start: receipts, payments, journals, contras.
std::vector<std::string> default_cash_book_listed_kinds();

struct CashBookQuery {
  int account = 0;
  Period period;
  Book book = Book::Accounted;
  std::vector<std::string> listed_kinds;
};

struct BookRow {
  enum class Kind { Opening, Line, DayTotal };
  Kind kind = Kind::Line;
  QDate vdate;
  QString v_type;  // "OP" on the opening row, "DT" on a day-total row
  int vno = 0;
  Money receipt, payment;  // positive
  Money running;           // balance after the row, debit positive
  QString bill_no = "-", chqno = "-", narration, rec_no = "-";
  int trans_act = 0;
  bool summed = false;
  // Day-total rows: the day's receipts with a debit balance brought
  // forward, its payments with a credit balance brought forward, and the
  // balance at the end of the day.
  Money day_total_dr, day_total_cr, balance_cf;
};

struct CashBook {
  Money opening;
  int net_lines = 0;  // 0: the window tells the user there was no transaction
  std::vector<BookRow> rows;  // the day book as printed
};

// Builds the book and writes both work tables.
CashBook build_cash_book(pqxx::transaction_base& tx, const CashBookQuery& query);

// The accounts a book can be printed for: groups whose parent is cash (25)
// or a bank (26, 37, 38).
struct BookAccount {
  int code = 0;
  QString name;
};
std::vector<BookAccount> cash_and_bank_accounts(pqxx::transaction_base& tx);

}  // namespace pelm::ledgers
