// Start numbers: SET and RESET ALL against documents already numbered.
#include <gtest/gtest.h>

#include "core/settings/start_numbers.h"
#include "schema/counter_rules.h"
#include "schema/counters.h"
#include "schema/schema_upgrade.h"
#include "settings_fixture.h"
#include "support/second_user.h"

namespace pelm::core::settings {
namespace {

using schema::Counter;

class StartNumbersTest : public SettingsTest {
 protected:
  void SetUp() override {
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, "
         "tax_rate, tax_act, sale_act, stk_status) values (1, 7, 2, 100000, 0, 'B1', '2027-06-01', 80, 100, 105, 1, "
         "5, 12, 2, 1)");
  }
  // One stock-out line carrying the given numbers.
  void line(int op, int ca_sale, int dn_no, int cash, int credit, int debit) {
    pqxx::work tx(conn());
    tx.exec_params(
        "insert into bills (code, invt_ref, sqty, fqty, rate, op, ca_sale, dn_no, inv_no_cash, inv_no_credit, "
        "inv_no_debit) values ($1, 1, 1, 0, 10, $2, $3, $4, $5, $6, $7)",
        ++code_, op, ca_sale, dn_no, cash, credit, debit);
    tx.commit();
  }
  void credit_note(int ca_sale, int number) {
    pqxx::work tx(conn());
    tx.exec_params("insert into inventory (code, mcode, op, ca_sale, cr_note_no) values ($1, 7, 3, $2, $3)", ++inv_,
                   ca_sale, number);
    tx.commit();
  }
  long counter(Counter c) { return value<long>(std::string("select ") + schema::column_of(c) + " from sequences"); }
  int code_ = 0;
  int inv_ = 1;
};

TEST_F(StartNumbersTest, ResetAllOnANewDataFileSetsEveryCounterToOne) {
  exec("update sequences set cash_bill_no = 40, del_note_no = 9, cr_note_no_ca = 3");
  StartNumbers n{};
  const Outcome out = reset_all_start_numbers(admin(), 1, n);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.notice->text, "ALL START NO.s ARE SET TO THE DEFAULT VALUES.");
  EXPECT_EQ(out.notice->title, "Pelm : COMFIRMATION");
  for (long v : n) EXPECT_EQ(v, 1);
  for (auto c : kStartNumberCounters) EXPECT_EQ(counter(c), 1);
}

TEST_F(StartNumbersTest, ResetAllCountsEveryNumberAlreadyGiven) {
  line(2, 0, 0, 57, 0, 0);   // cash invoice 57
  line(3, 0, 0, 0, 12, 0);   // credit invoice 12
  line(1, 0, 30, 0, 0, 0);   // delivery note 30
  line(2, 0, 44, 58, 0, 0);  // delivery note 44, converted into cash invoice 58
  line(4, 0, 0, 0, 0, 7);    // own debit note 7
  line(4, 1, 0, 0, 0, 9);    // agent debit note 9, numbered from the same counter
  line(2, 1, 0, 5, 0, 0);    // agent cash invoice 5
  line(3, 1, 0, 0, 6, 0);    // agent credit invoice 6
  credit_note(0, 21);
  credit_note(1, 4);

  StartNumbers n{};
  ASSERT_TRUE(reset_all_start_numbers(admin(), 1, n).ok);
  EXPECT_EQ(counter(Counter::CashBillNo), 59);
  EXPECT_EQ(counter(Counter::CreditBillNo), 13);
  EXPECT_EQ(counter(Counter::DelNoteNo), 45);
  EXPECT_EQ(counter(Counter::DebitNoteNo), 10);
  EXPECT_EQ(counter(Counter::CreditNoteNo), 22);
  EXPECT_EQ(counter(Counter::CashBillNoAgent), 6);
  EXPECT_EQ(counter(Counter::CreditBillNoAgent), 7);
  EXPECT_EQ(counter(Counter::DebitNoteNoAgent), 10);
  EXPECT_EQ(counter(Counter::CreditNoteNoAgent), 5);
  EXPECT_EQ(n[0], 59);

  // The next cash invoice takes 59.
  pqxx::work tx(conn());
  EXPECT_EQ(schema::take_number(tx, Counter::CashBillNo), 59);
}

TEST_F(StartNumbersTest, SetWritesOnlyNumbersAboveZero) {
  EXPECT_TRUE(set_start_number(admin(), 1, Counter::CashBillNo, 101).ok);
  EXPECT_EQ(counter(Counter::CashBillNo), 101);
  for (long bad : {0L, -5L}) {
    const Outcome out = set_start_number(admin(), 1, Counter::CashBillNo, bad);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.notice) << "no message follows";
  }
  EXPECT_FALSE(set_start_number(admin(), 1, Counter::BillsCode, 5).ok);  // not a document counter
  EXPECT_EQ(counter(Counter::CashBillNo), 101);
  pqxx::work tx(conn());
  EXPECT_EQ(schema::take_number(tx, Counter::CashBillNo), 101);
}

TEST_F(StartNumbersTest, UserWithoutTheRightChangesNothing) {
  exec("insert into users (userid, user1) values (7, 'nobody')");
  EXPECT_FALSE(set_start_number(admin(), 7, Counter::CashBillNo, 500).ok);
  StartNumbers n{};
  line(2, 0, 0, 57, 0, 0);
  const Outcome out = reset_all_start_numbers(admin(), 7, n);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(counter(Counter::CashBillNo), 1);
}

// With cash bill 57 saved, SET 5 made the next cash bill 5: bills 5 to 57
// were numbered twice. A start at or below the highest number a series has
// given is refused, naming that number, and the counter stays.
TEST_F(StartNumbersTest, SetRefusesAStartAtOrBelowANumberAlreadyGiven) {
  line(2, 0, 0, 57, 0, 0);   // cash invoice 57
  line(2, 0, 44, 58, 0, 0);  // delivery note 44, converted into cash invoice 58
  line(4, 1, 0, 0, 0, 9);    // agent debit note 9, numbered from the debit-note counter
  line(3, 1, 0, 0, 6, 0);    // agent credit invoice 6
  credit_note(0, 21);
  exec("update sequences set cash_bill_no = 59, del_note_no = 45, debit_note_no = 10, inv_no_credit_ca = 7, "
       "credit_note_no = 22");
  struct Case {
    Counter counter;
    long value;
    long given;  // the highest number the series gave; 0: accepted
  };
  const Case cases[] = {
      {Counter::CashBillNo, 5, 58},         {Counter::CashBillNo, 58, 58},      {Counter::DelNoteNo, 44, 44},
      {Counter::DebitNoteNo, 9, 9},         {Counter::CreditBillNoAgent, 6, 6}, {Counter::CreditNoteNo, 1, 21},
      {Counter::CreditBillNo, 1, 0},        {Counter::CashBillNoAgent, 3, 0},   {Counter::CashBillNo, 59, 0},
      {Counter::DelNoteNo, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(schema::column_of(c.counter)) + " " + std::to_string(c.value));
    const long before = counter(c.counter);
    const Outcome out = set_start_number(admin(), 1, c.counter, c.value);
    if (c.given == 0) {
      EXPECT_TRUE(out.ok);
      EXPECT_FALSE(out.notice);
      EXPECT_EQ(counter(c.counter), c.value);
      continue;
    }
    EXPECT_FALSE(out.ok);
    ASSERT_TRUE(out.notice);
    EXPECT_EQ(out.notice->title, "Pelm : INVALID DATA");
    const QString n = QString::number(c.given);
    EXPECT_EQ(out.notice->text, "NUMBERS UP TO " + n + " ARE ALREADY GIVEN. START NO. SHOULD BE ABOVE " + n + ".");
    EXPECT_EQ(counter(c.counter), before) << "nothing written";
  }
  pqxx::work tx(conn());
  EXPECT_EQ(schema::take_number(tx, Counter::CashBillNo), 59);
}

// A clerk's start numbers go through the data file's function, which asks
// for the right again: with it the operation sets them, without it the
// server refuses the very statement the operation sends.
TEST_F(StartNumbersTest, AClerkSetsStartNumbersOnlyWithTheRight) {
  test::SecondUser clerk_user(conn(), file);
  auto clerk = clerk_user.connect();
  {
    pqxx::work tx(*clerk);
    EXPECT_THROW(tx.exec("select pelm_set_start_number('cash_bill_no', 500)"), pqxx::insufficient_privilege);
  }
  clerk_user.allow({"mmstart", "mnu_cus_opt", "mfile"});
  EXPECT_TRUE(set_start_number(*clerk, clerk_user.id(), Counter::CashBillNo, 500).ok);
  EXPECT_EQ(counter(Counter::CashBillNo), 500);
  line(3, 0, 0, 0, 12, 0);
  StartNumbers n{};
  ASSERT_TRUE(reset_all_start_numbers(*clerk, clerk_user.id(), n).ok);
  EXPECT_EQ(counter(Counter::CashBillNo), 1);
  EXPECT_EQ(counter(Counter::CreditBillNo), 13);
}

// A SET that failed on the server was swallowed: the window said nothing
// and the number stayed as it was. It is told, with the server's words.
TEST_F(StartNumbersTest, AFailedSetIsTold) {
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mmstart", "mnu_cus_opt", "mfile"});
  // The server's function gone (a refused right is told as such, not so).
  exec("alter function pelm_set_start_number(text, integer) rename to pelm_set_start_number_gone");
  auto clerk = clerk_user.connect();
  const Outcome out = set_start_number(*clerk, clerk_user.id(), Counter::CashBillNo, 500);
  EXPECT_FALSE(out.ok);
  ASSERT_TRUE(out.notice);
  EXPECT_EQ(out.notice->text, "START NO. IS NOT SET. TRY AGAIN.");
  EXPECT_EQ(out.notice->title, "Pelm : CRITICAL ERROR");
  EXPECT_FALSE(out.notice->details.isEmpty());
  EXPECT_EQ(counter(Counter::CashBillNo), 1);
}

// A start of 2147483647 was taken: the next save of the series stepped the
// counter beyond what an integer holds and was refused "INVALID DATA", and
// so was every one after it. The operation and the server's function
// refuse a start the series cannot go on from, naming the largest allowed;
// the largest is taken, and a save numbers its document with it.
TEST_F(StartNumbersTest, AStartTheSeriesCannotGoOnFromIsRefusedNamingTheLargest) {
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mmstart", "mnu_cus_opt", "mfile"});
  auto clerk = clerk_user.connect();
  for (long start : {2147483647L, 2147483648L, 9999999999L}) {
    SCOPED_TRACE(start);
    const Outcome out = set_start_number(*clerk, clerk_user.id(), Counter::CashBillNo, start);
    EXPECT_FALSE(out.ok);
    ASSERT_TRUE(out.notice);
    EXPECT_EQ(out.notice->title, "Pelm : INVALID DATA");
    EXPECT_EQ(out.notice->text, "START NO. IS TOO LARGE. THE LARGEST START NO. ALLOWED IS 2147483646.");
  }
  // The server's function refuses it from any caller, the administrator's
  // own SQL client included, and says the largest allowed.
  for (pqxx::connection* c : {clerk.get(), &admin()}) {
    pqxx::work tx(*c);
    try {
      tx.exec("select pelm_set_start_number('cash_bill_no', 2147483647)");
      ADD_FAILURE() << "the server set a start the series cannot go on from";
    } catch (const pqxx::sql_error& e) {
      EXPECT_EQ(e.sqlstate(), "22003") << e.what();
    }
  }
  EXPECT_EQ(counter(Counter::CashBillNo), 1);

  ASSERT_TRUE(set_start_number(*clerk, clerk_user.id(), Counter::CashBillNo, 2147483646).ok);
  // The next save of the series (a number is taken by the savers alone).
  pqxx::work tx(admin());
  EXPECT_EQ(schema::take_number(tx, Counter::CashBillNo), 2147483646);
}

// A file whose function is from before the bound gets it at the log-on's
// upgrade, which replaces the rules when their version comment is older.
TEST_F(StartNumbersTest, TheUpgradeBringsTheLargestStartToAnOlderFile) {
  exec("create or replace function public.pelm_set_start_number(p_series text, p_next integer) returns boolean "
       "language sql security definer as $$ update public.counter_series set next_no = p_next "
       "where name = p_series returning true $$");
  exec("comment on view sequences is 'pelm counters 6'");
  ASSERT_TRUE(schema::upgrade_schema(system()).ok());  // the log-on's upgrade runs as SYSTEM
  EXPECT_EQ(value<std::string>("select obj_description('sequences'::regclass, 'pg_class')"),
            schema::counter_rules_version());
  pqxx::work tx(admin());
  EXPECT_THROW(tx.exec("select pelm_set_start_number('cash_bill_no', 2147483647)"), pqxx::sql_error);
}

}  // namespace
}  // namespace pelm::core::settings
