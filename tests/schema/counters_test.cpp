// The shared counters: "next number" counters give the stored value and keep
// value + 1; line and lot ids give last + 1. Two workstations saving at once
// never get the same number; a rolled-back save gives its series number
// back, while VNO, like the line ids, comes from a sequence and never
// repeats; a save holding its series' number keeps no other series and no
// VNO waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "older_counters.h"
#include "platform/db/retry.h"
#include "schema/counters.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

class CounterTest : public test::DataFileTest {};

TEST_F(CounterTest, NextNumberAndLastIdSemantics) {
  pqxx::work tx(conn());
  EXPECT_EQ(take_number(tx, Counter::CashBillNo), 1);
  EXPECT_EQ(take_number(tx, Counter::CashBillNo), 2);
  EXPECT_EQ(peek_number(tx, Counter::CashBillNo), 3);
  EXPECT_EQ(take_number(tx, Counter::BillsCode), 1);
  EXPECT_EQ(take_number(tx, Counter::InvCode), 1);
  EXPECT_EQ(take_number(tx, Counter::InvCode), 2);
  // A line counter shows the last code that a line holds.
  EXPECT_EQ(peek_number(tx, Counter::BillsCode), 0);
  tx.exec0("insert into inventory (code, mcode, p_sqty) values (2, 1, 1)");
  EXPECT_EQ(peek_number(tx, Counter::InvCode), 2);
  EXPECT_EQ(take_number(tx, Counter::DebitNoteNoAgent), 1);
}

TEST_F(CounterTest, RolledBackSaveGivesItsSeriesNumberBackButNeverAVno) {
  long vno = 0;
  {
    pqxx::work tx(conn());
    EXPECT_EQ(take_number(tx, Counter::CreditBillNo), 1);
    vno = take_number(tx, Counter::Vno);
  }  // not committed
  pqxx::work tx(conn());
  EXPECT_EQ(take_number(tx, Counter::CreditBillNo), 1);
  EXPECT_GT(take_number(tx, Counter::Vno), vno);
}

// The fault: every save took VNO and its series from one row, so a bill of
// one series waited for the commit of every other save.
TEST_F(CounterTest, ASaveHoldingItsSeriesKeepsNoOtherSeriesAndNoVnoWaiting) {
  auto holder = file.connect();
  pqxx::work held(*holder);
  EXPECT_EQ(take_number(held, Counter::CreditBillNo), 1);
  take_number(held, Counter::Vno);

  exec("set lock_timeout = '2s'");
  for (Counter other : {Counter::CashBillNo, Counter::CreditBillNoAgent, Counter::DelNoteNo, Counter::DebitNoteNo}) {
    pqxx::work tx(conn());
    EXPECT_EQ(take_number(tx, other), 1) << column_of(other);
    take_number(tx, Counter::Vno);
    tx.commit();
  }
  // The same series waits for the holder and then takes the next number.
  auto same = std::async(std::launch::async, [&] {
    auto c = file.connect();
    pqxx::work tx(*c);
    const long n = take_number(tx, Counter::CreditBillNo);
    tx.commit();
    return n;
  });
  EXPECT_EQ(same.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  held.commit();
  EXPECT_EQ(same.get(), 2);
}

// Locking the counters through the view (a reset of all start numbers, the
// year-end transfer) takes every series, so a save holding one is waited for.
TEST_F(CounterTest, LockingTheViewWaitsForASaveOfAnySeries) {
  auto holder = file.connect();
  pqxx::work held(*holder);
  take_number(held, Counter::DebitNoteNoAgent);
  auto locker = std::async(std::launch::async, [&] {
    auto c = file.connect();
    pqxx::work tx(*c);
    tx.exec("select 1 from sequences for update");
    const long n = tx.exec1("select inv_no_debit_ca from sequences")[0].as<long>();
    tx.commit();
    return n;
  });
  EXPECT_EQ(locker.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  held.commit();
  EXPECT_EQ(locker.get(), 2);
}

// A write through the view sets the counters it changes and nothing else.
TEST_F(CounterTest, WritingTheViewSetsWhatItChanges) {
  exec("update sequences set vno = 700, credit_note_no = 31, cr_note_no_ca = 4");
  {
    pqxx::work tx(conn());
    EXPECT_EQ(take_number(tx, Counter::Vno), 700);
    EXPECT_EQ(take_number(tx, Counter::CreditNoteNo), 31);
    EXPECT_EQ(take_number(tx, Counter::CreditNoteNoAgent), 4);
    EXPECT_EQ(take_number(tx, Counter::CashBillNo), 1);
    tx.commit();
  }
  EXPECT_EQ(value("select vno * 1000000 + credit_note_no * 1000 + cr_note_no_ca from sequences"), 701032005);
}

TEST_F(CounterTest, ConcurrentSaversNeverShareANumber) {
  constexpr int kSavers = 6;
  constexpr int kEach = 40;
  std::vector<std::vector<long>> taken(kSavers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSavers; ++i) {
    threads.emplace_back([&, i] {
      auto c = file.connect();
      for (int n = 0; n < kEach; ++n) {
        taken[i].push_back(db::with_retry(*c, {.attempts = 250, .failure_text = "DATA CAN NOT BE UPDATED"},
                                          [](pqxx::work& tx) {
                                            long no = take_number(tx, Counter::CreditBillNo);
                                            take_number(tx, Counter::Vno);
                                            return no;
                                          }));
      }
    });
  }
  for (auto& t : threads) t.join();
  std::set<long> all;
  for (auto& v : taken) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kSavers * kEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kSavers * kEach);
  EXPECT_EQ(value("select credit_bill_no from sequences"), kSavers * kEach + 1);
}

// An older file keeps its counters in the table `sequences`; the upgrade
// moves VNO to its sequence and each series to its row, starts each line
// sequence past the larger of the counter and the highest code in use, and
// the view shows and resets them as the table did.
TEST_F(CounterTest, UpgradeMovesTheCountersAndStartsTheSequencesPastCodesInUse) {
  exec(test::kOlderCountersSql);
  exec("insert into inventory (code, mcode, p_sqty) values (3, 1, 10)");
  exec("alter table bills disable trigger user;"
       "insert into bills (code, invt_ref, sqty, rate, mcode, tax_rate) values (25, 3, 1, 10, 1, 5);"
       "alter table bills enable trigger user");
  exec("update sequences set bills_code = 10, inv_code = 50, vno = 7, credit_bill_no = 12, inv_no_debit_ca = 3");
  const auto report = upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  {
    pqxx::work tx(conn());
    EXPECT_EQ(peek_number(tx, Counter::BillsCode), 25);
    EXPECT_EQ(peek_number(tx, Counter::InvCode), 50);
    EXPECT_EQ(take_number(tx, Counter::BillsCode), 26);
    EXPECT_EQ(take_number(tx, Counter::InvCode), 51);
    EXPECT_EQ(take_number(tx, Counter::Vno), 7);
    EXPECT_EQ(take_number(tx, Counter::CreditBillNo), 12);
    EXPECT_EQ(take_number(tx, Counter::DebitNoteNoAgent), 3);
    EXPECT_EQ(take_number(tx, Counter::CashBillNo), 1);
    tx.commit();
  }
  // A start value written through the view is where the next code follows;
  // the other counters keep what they hold.
  exec("update sequences set inv_code = 100");
  pqxx::work tx(conn());
  EXPECT_EQ(take_number(tx, Counter::InvCode), 101);
  EXPECT_EQ(peek_number(tx, Counter::Vno), 8);
  EXPECT_EQ(peek_number(tx, Counter::CreditBillNo), 13);
  EXPECT_EQ(tx.exec1("select inv_code from sequences")[0].as<long>(), 100);
}

// A counter set back below a code in use is refused at once, not retried
// into the code after it.
TEST_F(CounterTest, ALineCounterBehindACodeInUseIsRefused) {
  exec("insert into inventory (code, mcode, p_sqty) values (5, 1, 10)");
  exec("update sequences set inv_code = 4");
  pqxx::work tx(conn());
  try {
    take_number(tx, Counter::InvCode);
    FAIL() << "a code in use was given";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.sqlstate(), "23505");
  }
}

}  // namespace
}  // namespace pelm::schema
