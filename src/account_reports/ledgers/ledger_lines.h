// The one builder of ledger lines: an account's balance at the start of a
// period and one net line per voucher (or per voucher and cheque) that
// touches the account in the period, with running balance and totals. The
// interactive ledger, the voucher windows' ledger panels, the summarised
// lines of the printed ledger and the net lines of the cash and bank books
// all read it.
//
//   pqxx::read_transaction tx(conn);
//   Ledger l = build_ledger(tx, {.account = 120, .period = {from, to}, .book = Book::Accounted});
//
// Within a book a voucher's debit and credit count only that book's rows on
// the account, so the lines of the accounted book add up to the account's
// accounted balance (a voucher with rows in both books shows in each book
// with that book's part).
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "account_reports/ledgers/ledger_book.h"
#include "platform/money/money.h"

namespace pelm::ledgers {

enum class Grouping {
  Voucher,           // one line per voucher number
  VoucherAndCheque,  // one line per voucher and cheque number (bank books)
};

struct LedgerQuery {
  int account = 0;
  Period period;
  Book book = Book::Accounted;
  Grouping grouping = Grouping::Voucher;
  // Voucher kinds (v_type) to take; empty: every kind. `except_kinds` are
  // left out (the printed ledger lists those posting by posting).
  std::vector<std::string> only_kinds;
  std::vector<std::string> except_kinds;
};

struct LedgerLine {
  QDate vdate;
  QString v_type;
  int vno = 0;
  Money debit;   // what the voucher's rows debit the account with
  Money credit;  // what they credit it with
  Money running;  // balance after the line, debit positive
  QString bill_no, chqno, narration, rec_no, pur_bill_no;
  int rec_act = 0;  // the largest account debited / credited by the group's rows
  int pay_act = 0;

  Money net() const { return debit - credit; }
  // The "B/R No" of the ledger: the receipt number of a receipt, the
  // supplier's bill number of a purchase, else the bill number.
  QString reference() const;
};

struct Ledger {
  int account = 0;
  Period period;
  Money opening;
  std::vector<LedgerLine> lines;  // by date, then voucher number
  // Debit and credit totals as the ledger prints them: the opening on its
  // side, then each line's net on its side (a net of 0 on the credit side).
  Money total_debit, total_credit;
  Money closing;
};

Ledger build_ledger(pqxx::transaction_base& tx, const LedgerQuery& query);

// The month buttons: the index of the first line dated in `month` (1..12),
// or -1.
int first_line_of_month(const Ledger& ledger, int month);

// Writes the ledger into the session's work table `ledger_prt` in its panel
// shape: the opening row ("Op Bal", dated `from_text`), then per line a row
// with its net (rec_amt when 0 or more, pay_amt when negative) and running
// balance, followed by a narration row ("n") when the narration is not "-".
void write_ledger_panel(pqxx::transaction_base& tx, const Ledger& ledger, const QString& from_text);

}  // namespace pelm::ledgers
