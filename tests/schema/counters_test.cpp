// The shared counters: "next number" counters give the stored value and keep
// value + 1; line and lot ids give last + 1. Two workstations saving at once
// never get the same number, and a rolled-back save gives its number back.
#include <gtest/gtest.h>

#include <set>
#include <thread>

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

TEST_F(CounterTest, RolledBackSaveGivesItsNumberBack) {
  {
    pqxx::work tx(conn());
    EXPECT_EQ(take_number(tx, Counter::Vno), 1);
  }  // not committed
  pqxx::work tx(conn());
  EXPECT_EQ(take_number(tx, Counter::Vno), 1);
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
// starts each line sequence past the larger of the counter and the highest
// code in use, and the view shows and resets them as the table did.
TEST_F(CounterTest, UpgradeStartsTheSequencesPastCounterAndCodesInUse) {
  exec("drop view sequences; drop function sequences_write(); alter table sequences_row rename to sequences;"
       "drop sequence bills_code_seq, inv_code_seq;");
  exec("insert into inventory (code, mcode, p_sqty) values (3, 1, 10)");
  exec("alter table bills disable trigger user;"
       "insert into bills (code, invt_ref, sqty, rate, mcode, tax_rate) values (25, 3, 1, 10, 1, 5);"
       "alter table bills enable trigger user");
  exec("update sequences set bills_code = 10, inv_code = 50, vno = 7");
  const auto report = upgrade_schema(conn());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  {
    pqxx::work tx(conn());
    EXPECT_EQ(peek_number(tx, Counter::BillsCode), 25);
    EXPECT_EQ(peek_number(tx, Counter::InvCode), 50);
    EXPECT_EQ(take_number(tx, Counter::BillsCode), 26);
    EXPECT_EQ(take_number(tx, Counter::InvCode), 51);
    EXPECT_EQ(take_number(tx, Counter::Vno), 7);
    tx.commit();
  }
  // A start value written through the view is where the next code follows;
  // the other counters keep what they hold.
  exec("update sequences set inv_code = 100");
  pqxx::work tx(conn());
  EXPECT_EQ(take_number(tx, Counter::InvCode), 101);
  EXPECT_EQ(peek_number(tx, Counter::Vno), 8);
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
