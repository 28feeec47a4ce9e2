// The transfer to profit and loss, its removal, the monthly balances and
// the interest report on the fixed day book.
#include <gtest/gtest.h>

#include "account_reports/interest.h"
#include "account_reports/monthly_balances.h"
#include "account_reports/year_end_transfer.h"
#include "day_book_fixture.h"
#include "platform/money/money_sql.h"
#include "report_window/work_table.h"
#include "schema/counters.h"
#include "support/second_user.h"

namespace pelm::account_reports {
namespace {

using test::kYearEnd;
using test::kYearStart;

Money rs(const char* text) { return *Money::parse(text); }

class YearEnd : public test::DayBookTest {
 protected:
  long next_vno() {
    pqxx::work tx(conn());
    return schema::peek_number(tx, schema::Counter::Vno);
  }
  int count(const std::string& sql) { return value_of<int>(sql); }
};

TEST_F(YearEnd, TransferTakesItsNumbersFromTheCounterAndClosesTheAccounts) {
  const long vno = next_vno();
  const TransferResult r = create_transfer(conn(), "to trading", "to p and l", kYearEnd);
  ASSERT_EQ(r.outcome, TransferOutcome::Written);
  // PURCHASE, SALES (both books), RENT, INTEREST RECEIVED.
  ASSERT_EQ(r.rows, 4);
  EXPECT_EQ(r.first_vno, vno);
  EXPECT_EQ(next_vno(), vno + 4);
  pqxx::work tx(conn());
  const auto rows = tx.exec_params(
      "select vno, recact, payact, amount, narration, vdate from daybok where v_type = $1 order by vno", "YE");
  ASSERT_EQ(rows.size(), 4u);
  struct Want {
    int recact, payact;
    const char* amount;
    const char* narration;
  } want[] = {{2, 100, "16000.24", "to trading"},
              {100, 16, "8000.50", "to trading"},
              {100, 205, "1600.75", "to p and l"},
              {206, 100, "250.10", "to p and l"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i][0].as<long>(), vno + i);  // a number of its own each, in account order
    EXPECT_EQ(rows[i][1].as<int>(), want[i].recact);
    EXPECT_EQ(rows[i][2].as<int>(), want[i].payact);
    EXPECT_EQ(rows[i][3].as<Money>(), rs(want[i].amount));
    EXPECT_EQ(rows[i][4].as<std::string>(), want[i].narration);
    EXPECT_EQ(rows[i][5].as<std::string>(), "2027-03-31");
  }
  // Every expense and income account now stands at 0 over both books.
  EXPECT_EQ(tx.exec("select 1 from ledger_acts a join ledger_grps g on g.code = a.type"
                    " where g.p_type in ('Expense', 'Income')"
                    "   and coalesce((select sum(amount) from daybok where recact = a.code), 0)"
                    "     <> coalesce((select sum(amount) from daybok where payact = a.code), 0)")
                .size(),
            0u);
  tx.commit();
  EXPECT_EQ(create_transfer(conn(), "a", "b", kYearEnd).outcome, TransferOutcome::EntriesFound);
  EXPECT_EQ(next_vno(), vno + 4);
}

TEST_F(YearEnd, RemovalDeletesOnlyTheTransfersOwnRows) {
  const int before = count("select count(*) from daybok");
  ASSERT_EQ(create_transfer(conn(), "a", "b", kYearEnd).rows, 4);
  // A journal naming profit and loss is no transfer row.
  post("2027-03-30", 100, 1, "10.00");
  const TransferResult removed = remove_transfer(conn());
  EXPECT_EQ(removed.outcome, TransferOutcome::Written);
  EXPECT_EQ(removed.rows, 4);
  EXPECT_EQ(count("select count(*) from daybok"), before + 1);
  EXPECT_EQ(count("select count(*) from daybok where recact = 100 and v_type = 'JV'"), 1);
  EXPECT_EQ(remove_transfer(conn()).outcome, TransferOutcome::NothingFound);
}

// What refuses the create is what the removal takes away: a journal naming
// profit and loss blocks neither, the transfer's own rows block the create
// until they are removed, and the create then runs again.
TEST_F(YearEnd, OnlyTheTransfersOwnRowsRefuseTheCreateAndTheRemovalTakesThem) {
  post("2027-03-30", 100, 1, "10.00");
  post("2027-03-31", 1, 100, "4.00");
  const TransferResult first = create_transfer(conn(), "a", "b", kYearEnd);
  EXPECT_EQ(first.outcome, TransferOutcome::Written);
  EXPECT_EQ(first.rows, 4);
  EXPECT_EQ(create_transfer(conn(), "a", "b", kYearEnd).outcome, TransferOutcome::EntriesFound);
  const TransferResult removed = remove_transfer(conn());
  EXPECT_EQ(removed.outcome, TransferOutcome::Written);
  EXPECT_EQ(removed.rows, 4);
  EXPECT_EQ(remove_transfer(conn()).outcome, TransferOutcome::NothingFound);
  const TransferResult again = create_transfer(conn(), "a", "b", kYearEnd);
  EXPECT_EQ(again.outcome, TransferOutcome::Written);
  EXPECT_EQ(again.rows, 4);
  EXPECT_EQ(count("select count(*) from daybok where v_type = 'JV' and (recact = 100 or payact = 100)"), 2);
}

TEST_F(YearEnd, WithoutProfitAndLossOrTheRightNothingIsWritten) {
  const long vno = next_vno();
  const int rows = count("select count(*) from daybok");
  // A clerk without the menu item's right.
  pelm::test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    EXPECT_EQ(create_transfer(*clerk, "a", "b", kYearEnd).outcome, TransferOutcome::Denied);
    EXPECT_EQ(remove_transfer(*clerk).outcome, TransferOutcome::Denied);
    // The item and the menu above it.
    clerk_user.allow({kTransferRight, "mfile"});
    EXPECT_EQ(create_transfer(*clerk, "a", "b", kYearEnd).rows, 4);
    EXPECT_EQ(remove_transfer(*clerk).rows, 4);
  }
  exec_params("delete from ledger_acts where code = $1", kProfitAndLossAccount);
  EXPECT_EQ(create_transfer(conn(), "a", "b", kYearEnd).outcome, TransferOutcome::ProfitAndLossMissing);
  EXPECT_EQ(count("select count(*) from daybok"), rows);
  EXPECT_EQ(next_vno(), vno + 4);  // only the clerk's transfer took numbers
}

// The transfer is made and made again whatever the months' locks: with
// March (the year's last month, the transfer's date) locked, a clerk holding
// the window's right writes it, removes it and writes it again, as the
// administrator does; the lock stays for every other window.
TEST_F(YearEnd, AClerkMakesAndRemovesTheTransferInALockedMonth) {
  exec("insert into datalock (month) values (3)");
  pelm::test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({kTransferRight, "mfile"});
  {
    auto clerk = clerk_user.connect();
    const TransferResult made = create_transfer(*clerk, "a", "b", kYearEnd);
    EXPECT_EQ(made.outcome, TransferOutcome::Written);
    EXPECT_EQ(made.rows, 4);
    const TransferResult removed = remove_transfer(*clerk);
    EXPECT_EQ(removed.outcome, TransferOutcome::Written);
    EXPECT_EQ(removed.rows, 4);
    EXPECT_EQ(create_transfer(*clerk, "a", "b", kYearEnd).rows, 4);
    EXPECT_EQ(count("select count(*) from daybok where v_type = 'YE' and vdate = '2027-03-31'"), 4);
    // His transfer's grant is no grant of a journal of that month.
    pqxx::work tx(*clerk);
    tx.exec("select public.pelm_grant('transfer', 0, array[9999], 'save')");
    EXPECT_THROW(tx.exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) "
                         "values (9998, '2027-03-31', 100, 1, 1, 'JV')"),
                 pqxx::sql_error);
  }
  EXPECT_EQ(count("select count(*) from daybok where vno = 9998"), 0);
}

TEST_F(YearEnd, MonthlyBalancesOfARangeCountBothBooks) {
  pqxx::work tx(conn());
  report_window::create_work_table(tx, report_window::work_table("month_bal"));
  report_window::create_work_table(tx, report_window::work_table("ledger_op_mon"));
  // MAY to JUN of the Sundry Debtors (group 24 is its own parent).
  fill_monthly_balances(tx, {1, 2, 24, true}, kYearStart);
  const auto months = tx.exec("select code, month, sort_month, rec_amt, pay_amt from month_bal order by code, sort_month");
  ASSERT_EQ(months.size(), 4u);  // ALPHA and GAMMA, two months each
  EXPECT_EQ(months[0][0].as<int>(), 203);
  EXPECT_EQ(months[0][1].as<int>(), 5);
  EXPECT_EQ(months[0][2].as<int>(), 1);
  EXPECT_EQ(months[0][3].as<Money>(), rs("999.99"));  // the No Accounts sale counts
  EXPECT_EQ(months[0][4].as<Money>(), rs("5000.00"));
  EXPECT_EQ(months[1][3].as<Money>(), Money());
  EXPECT_EQ(months[3][3].as<Money>(), rs("3000.00"));  // GAMMA in June
  const auto openings = tx.exec("select act, opbal, grp from ledger_op_mon order by act");
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0][1].as<Money>(), rs("12000.25"));  // before 01/05
  EXPECT_EQ(openings[1][1].as<Money>(), Money());
  EXPECT_EQ(openings[0][2].as<int>(), 24);
  EXPECT_EQ(month_start(kYearStart, 10), QDate(2027, 2, 1));  // FEB of the next calendar year
}

TEST_F(YearEnd, InterestAcrossALeapYearUsesItsDays) {
  exec_params("update super set dt1 = $1::date, dt2 = $2::date", "2023-04-01", "2024-03-31");
  exec_params("insert into ledger_acts (code, name, type, opbal) values ($1, $2, $3, $4::numeric)", 301, "DELTA", 24,
              "1000.00");
  // A credit of 1000.00 thirty days on; a sale due a month after its date;
  // a posting without a due date falls due on its own date.
  exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type) values ($1, $2::date, $3, $4, $5::numeric, $6)",
              1, "2023-05-01", 1, 301, "1000.00", "RV");
  exec_params("insert into daybok (vno, vdate, due_dt, recact, payact, amount, v_type) "
              "values ($1, $2::date, $3::date, $4, $5, $6::numeric, $7)",
              2, "2024-01-10", "2024-02-09", 301, 2, "5000.00", "SV");
  pqxx::work tx(conn());
  EXPECT_EQ(financial_year_days(tx), 366);
  const InterestRun run =
      run_interest(tx, 301, QDate(2023, 4, 1), QDate(2024, 3, 31), *Percent::parse("18"), financial_year_days(tx));
  ASSERT_EQ(run.rows.size(), 4u);  // opening, the receipt, the sale at its due date, the closing row
  EXPECT_EQ(run.rows[1].date, QDate(2023, 5, 1));
  EXPECT_EQ(run.rows[1].days, 30);
  EXPECT_EQ(run.rows[1].balance, Money());
  EXPECT_EQ(run.rows[1].interest, rs("14.75"));  // 18 % of 1000.00 for 30 of 366 days
  EXPECT_EQ(run.rows[2].date, QDate(2024, 2, 9));
  EXPECT_EQ(run.rows[2].interest, Money());
  EXPECT_EQ(run.rows[3].date, QDate(2024, 3, 31));
  EXPECT_EQ(run.rows[3].days, 51);  // 09/02 to 31/03 across 29/02
  EXPECT_EQ(run.rows[3].interest, rs("125.41"));  // 18 % of 5000.00 x 51 / 366
  EXPECT_EQ(run.total, rs("140.16"));
  EXPECT_EQ(interest_total_text(run), "Total Int Amt is Rs. 140.16");
  EXPECT_EQ(interest_of(rs("-1000.00"), *Percent::parse("18"), 30, 366), rs("-14.75"));
}

TEST_F(YearEnd, InterestOfAnAccountWithoutEntriesIsItsOpeningAlone) {
  pqxx::work tx(conn());
  const InterestRun run = run_interest(tx, 201, kYearStart, kYearEnd, *Percent::parse("12"), 365);
  ASSERT_EQ(run.rows.size(), 1u);
  EXPECT_EQ(run.rows[0].credit, rs("25000.00"));
  EXPECT_EQ(interest_total_text(run), "");
}

}  // namespace
}  // namespace pelm::account_reports
