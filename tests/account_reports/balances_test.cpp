// Balances as on a date by book, and the trial balance's rows, on the
// fixed day book: exact to the paisa, debits equal to credits.
#include <gtest/gtest.h>

#include <map>

#include "account_reports/balances.h"
#include "account_reports/trial_balance.h"
#include "day_book_fixture.h"
#include "platform/money/money_sql.h"
#include "report_window/work_table.h"

namespace pelm::account_reports {
namespace {

using test::kYearEnd;
using test::kYearStart;

// The parsed value is dereferenced unchecked, so the text must be a valid amount.
Money rs(const char* text) { return *Money::parse(text); }

class Balances : public test::DayBookTest {};

TEST_F(Balances, OneAccountByBookAndDate) {
  // The unaccounted opening is held apart from opbal. The 100.00 must appear in the Unaccounted
  // and All figures for ALPHA and leave the Accounted ones alone.
  exec_params("update ledger_acts set un_opbal = $2::numeric where code = $1", 203, "100.00");
  pqxx::work t(conn());
  struct Case {
    int account;
    // Exclusive: postings dated on the bound itself are not counted, so a balance as on a day is
    // asked for with the day after.
    QDate bound;
    Book book;
    // Signed, debit positive and credit negative, as CAPITAL's -25000.00 shows. For ALPHA,
    // 12000.25 - 5000.00 = 7000.25 accounted, 100.00 + 999.99 = 1099.99 unaccounted, and together
    // 8100.24.
    const char* balance;
  } cases[] = {
      {203, QDate(2026, 4, 10), Book::Accounted, "0.00"},       // the sale of 10/04 is not before 10/04
      {203, QDate(2026, 4, 11), Book::Accounted, "12000.25"},   // as on 10/04
      {203, QDate(2027, 4, 1), Book::Accounted, "7000.25"},
      {203, QDate(2027, 4, 1), Book::Unaccounted, "1099.99"},   // un_opbal and the unact 1 sale only
      {203, QDate(2027, 4, 1), Book::All, "8100.24"},
      {1, QDate(2027, 3, 31), Book::Accounted, "13499.25"},     // the 31/03 payment not yet
      {1, QDate(2027, 4, 1), Book::Accounted, "13399.25"},
      {3, QDate(2027, 4, 1), Book::Accounted, "0.00"},          // no postings, no opening
      {201, QDate(2027, 4, 1), Book::Accounted, "-25000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.account) + " " + c.bound.toString().toStdString());
    EXPECT_EQ(account_balance(t, c.account, c.bound, c.book), rs(c.balance));
  }
  // In May CASH receives 5000.00 on the 1st, so the start date is included, and pays 1500.75 on
  // the 15th. The opening is no part of the movements.
  const Movements m = account_movements(t, 1, QDate(2026, 5, 1), QDate(2026, 6, 1), Book::Accounted);
  EXPECT_EQ(m.debit, rs("5000.00"));
  EXPECT_EQ(m.credit, rs("1500.75"));
  EXPECT_EQ(group_balance(t, 24, QDate(2027, 4, 1)), rs("10000.25"));  // ALPHA and GAMMA
  // The opbal figures cancel out: 10000 + 15000 - 25000 = 0. The 100.00 in un_opbal does not
  // disturb this.
  EXPECT_EQ(opening_difference(t), Money());
}

TEST_F(Balances, APostingBetweenTheSameAccountLeavesItUnchanged) {
  // One posting with ALPHA on both sides. Counting only one of them would move the balance to
  // 7500.25 or 6500.25.
  post("2026-07-01", 203, 203, "500.00");
  pqxx::work t(conn());
  EXPECT_EQ(account_balance(t, 203, QDate(2027, 4, 1), Book::Accounted), rs("7000.25"));
  const auto all = figures_of_all_accounts(t, Book::Accounted, kYearStart, QDate(2027, 4, 1));
  for (const auto& f : all)
    if (f.code == 203) EXPECT_EQ(f.closing(), rs("7000.25"));
}

// Checks the query over all accounts against the single-account functions for each book. The
// period starts on a posting date, 01/05, which must fall in the movements and not in the opening,
// and ends between the postings of 10/06 and 20/06.
TEST_F(Balances, GroupedFiguresAgreeWithOneAccountAtATime) {
  pqxx::work t(conn());
  const QDate from(2026, 5, 1), end(2026, 6, 15);
  for (Book book : {Book::Accounted, Book::Unaccounted, Book::All}) {
    for (const AccountFigures& f : figures_of_all_accounts(t, book, from, end)) {
      SCOPED_TRACE(f.code);
      EXPECT_EQ(f.opening, account_balance(t, f.code, from, book));
      const Movements m = account_movements(t, f.code, from, end, book);
      EXPECT_EQ(f.debit, m.debit);
      EXPECT_EQ(f.credit, m.credit);
    }
  }
}

// Reads the work table by account code as opening, debit and credit. The table must already exist
// in the transaction passed in.
std::map<int, std::array<Money, 3>> trial_rows(pqxx::transaction_base& tx) {
  std::map<int, std::array<Money, 3>> out;
  for (const auto& r : tx.exec("select code, op_bal, debit, credit from trial_bal"))
    out[r[0].as<int>()] = {r[1].as<Money>(), r[2].as<Money>(), r[3].as<Money>()};
  return out;
}

TEST_F(Balances, TrialBalanceRowsOfAPeriod) {
  // Never committed, so the work table and its rows are rolled back when the test ends.
  pqxx::work t(conn());
  report_window::create_work_table(t, report_window::work_table("trial_bal"));
  // Here the second date is the last day included, unlike the exclusive bounds of account_balance.
  fill_trial_bal(t, {QDate(2026, 5, 1), QDate(2026, 6, 30)});
  auto rows = trial_rows(t);
  // Every ledger account gets a row, with or without postings. The count is checked before the
  // lookups below, because operator[] would add a missing code as a row of zeros.
  EXPECT_EQ(rows.size(), static_cast<size_t>(t.exec1("select count(*) from ledger_acts")[0].as<int>()));
  // Opening at 01/05: the April postings; the period: May and June, accounted only.
  EXPECT_EQ(rows[203], (std::array{rs("12000.25"), rs("0"), rs("5000.00")}));
  EXPECT_EQ(rows[1], (std::array{rs("10000.00"), rs("5000.00"), rs("1500.75")}));
  EXPECT_EQ(rows[2], (std::array{rs("-12000.25"), rs("0"), rs("3000.00")}));
  EXPECT_EQ(rows[205], (std::array{rs("0"), rs("1500.75"), rs("0")}));  // not the 31/03 payment
  Money debits, credits, openings;
  for (const auto& [code, r] : rows) {
    openings += r[0];
    debits += r[1];
    credits += r[2];
  }
  EXPECT_EQ(debits, credits);
  // The accounted postings of May and June: 5000.00 + 1500.75 + 250.10 + 3000.00 + 4000.00. The
  // unaccounted 999.99 of 20/05 is left out.
  EXPECT_EQ(debits, rs("13750.85"));
  EXPECT_EQ(openings, Money());
}

// Walks three choices through the layout name, heading and row filter: the default, closing
// balances by parent group for debit balances only, and all accounts by parent group. The closing
// list's heading carries only the end date, the other two the whole period.
TEST_F(Balances, TrialBalanceChoicesGiveLayoutHeadingAndSelection) {
  TrialBalanceChoice c;
  auto l = trial_balance_layout(c, "01/04/26", "31/03/27");
  EXPECT_EQ(l.layout, "trialbal");
  EXPECT_TRUE(l.laser);
  EXPECT_EQ(l.heading,
            "Trial Balance For The Period 01/04/26 - 31/03/27, For  ALL Accounts With Transactions In The Specified "
            "Period.");
  c.selection = TrialSelection::DebitClosing;
  c.closing_balances = true;
  c.parent_groups = true;
  l = trial_balance_layout(c, "01/04/26", "31/03/27");
  EXPECT_EQ(l.layout, "trial_close_p");
  EXPECT_FALSE(l.laser);
  EXPECT_EQ(l.heading, "LIST OF CLOSING BALANCES AS ON31/03/27");
  EXPECT_EQ(l.selection, "({trial_bal.cl_bal}>0)");
  c = {TrialSelection::All, false, true, false};
  l = trial_balance_layout(c, "01/04/26", "31/03/27");
  EXPECT_EQ(l.layout, "trialbal_p");
  EXPECT_EQ(l.selection, "");
  EXPECT_EQ(l.heading, "Trial Balance For The Period 01/04/26 - 31/03/27, For ALL Accounts.");
}

}  // namespace
}  // namespace pelm::account_reports
