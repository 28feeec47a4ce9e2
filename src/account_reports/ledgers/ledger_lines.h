// The one builder of ledger lines: an account's balance at the start of a
// period and one net line per voucher (or per voucher and cheque) that
// touches the account in the period, with running balance and totals. The
// interactive ledger, the voucher windows' ledger panels, the summarised
// lines of the printed ledger and the net lines of the cash and bank books
// all read it.
//
//   db::BoundedRead tx(conn);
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
#include <optional>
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

// A line keeps its row of the statement's result and reads its texts from
// it when asked, so a ledger of many thousand lines is built from its
// numbers alone and only the lines shown are turned into text.
struct LedgerLine {
  QDate vdate;
  int vno = 0;
  Money debit;   // what the voucher's rows debit the account with
  Money credit;  // what they credit it with
  Money running;  // balance after the line, debit positive
  int rec_act = 0;  // the largest account debited / credited by the group's rows
  int pay_act = 0;
  std::optional<pqxx::row> source;

  QString v_type() const { return text(2); }
  QString bill_no() const { return text(3); }
  QString chqno() const { return text(4); }
  QString narration() const { return text(5); }
  QString rec_no() const { return text(6); }
  QString pur_bill_no() const { return text(7); }

  Money net() const { return debit - credit; }
  // The "B/R No" of the ledger: the receipt number of a receipt (a receipt
  // given none: the bill it settled, else ADVANCE or ON ACCOUNT), the
  // supplier's bill number of a purchase, else the bill number.
  QString reference() const;

 private:
  QString text(int column) const;
};

struct Ledger {
  LedgerQuery query;  // what the ledger was built from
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

// The builder's statement and its bound values, for work that runs it on
// the server (the printed ledger's fill): one row per group with columns
// vno, vdate (text), v_type, bill_no, chqno, narration, rec_no,
// pur_bill_no, rec_act, pay_act, debit, credit (text), in ledger order.
struct LedgerStatement {
  std::string sql;
  int account = 0;
  std::string from, end_bound;  // ISO dates
  int book = 1;
  std::string only_kinds, except_kinds;  // "RV,PV", or empty
};
LedgerStatement ledger_statement(const LedgerQuery& query);
// The same statement's text with `also` added to its row filter and
// `having` after its grouping (for work on part of a ledger; either may
// use bound values from $7 on).
std::string ledger_sql(const LedgerQuery& query, const std::string& also, const std::string& having);
// A line from a row of the statement (running balance not set).
LedgerLine ledger_line(const pqxx::row& row);

// The month buttons: the index of the first line dated in `month` (1..12),
// or -1.
int first_line_of_month(const Ledger& ledger, int month);

// Writes the ledger into the session's work table `ledger_prt` in its panel
// shape: the opening row ("Op Bal", dated `from_text`), then per line a row
// with its net (rec_amt when 0 or more, pay_amt when negative) and running
// balance, followed by a narration row ("n") when the narration is not "-".
// The rows are made on the server from the builder's statement, in the
// order of the column line_no. The voucher windows' ledger panels build
// the same (from the first day of the year, with no end but the year's).
void write_ledger_panel(pqxx::transaction_base& tx, const Ledger& ledger, const QString& from_text);

}  // namespace pelm::ledgers
