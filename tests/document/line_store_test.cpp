// The line store: a line is written with its counter in one transaction as
// the user's unsaved row; failures roll the counter back; only transient
// failures are tried again, a bounded number of times; a change or delete
// locks the row before its check, so stock taken at another workstation in
// between is seen by the check.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "document/line_store.h"
#include "platform/db/db_error.h"
#include "support/test_server.h"

namespace pelm::document {
namespace {

class LineStoreTest : public test::DataFileTest {
 protected:
  LineStorePolicy inventory_policy(int attempts = 76) {
    LineStorePolicy p;
    p.table = LineTable::Inventory;
    p.add_attempts = attempts;
    p.change_attempts = attempts;
    return p;
  }
  static LineValues lot(int mcode, int qty) {
    LineValues v;
    v.set("mcode", mcode).set("p_sqty", qty).set("p_fqty", 0).set("batch", "B1").set("op", 2);
    v.set("p_rate", Money::parse("12.50").value()).set("exp_dt", QDate(2027, 5, 1));
    return v;
  }
  long inv_code() { return value("select inv_code from sequences"); }
};

TEST_F(LineStoreTest, AddWritesTheHoldersUnsavedRowWithItsCounter) {
  // One case per table: stock lots take inv_code, stock-out lines bills_code.
  struct Case {
    LineTable table;
    const char* counter;
    LineValues values;
  };
  LineValues sale;
  sale.set("mcode", 7).set("sqty", 2).set("rate", Money::parse("3.00").value());
  std::vector<Case> cases = {{LineTable::Inventory, "inv_code", lot(7, 10)}, {LineTable::Bills, "bills_code", sale}};
  for (auto& c : cases) {
    SCOPED_TRACE(table_name(c.table));
    exec(std::string("update sequences set ") + c.counter + " = 41");
    LineStorePolicy policy;
    policy.table = c.table;
    const LineHolder holder{2, 5, 1, 3};
    // The holder's marks win over the same columns in the values.
    c.values.set("unsaved", 0).set("modify", 0);
    const long code = add_line(conn(), policy, holder, c.values);
    EXPECT_EQ(code, 42);
    EXPECT_EQ(value(std::string("select ") + c.counter + " from sequences"), 42);
    pqxx::work tx(conn());
    auto rows = unsaved_lines(tx, c.table, holder);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["code"].as<long>(), 42);
    EXPECT_EQ(rows[0]["unsaved"].as<int>(), 2);
    EXPECT_EQ(rows[0]["modify"].as<int>(), 5);
    EXPECT_EQ(rows[0]["ca_sale"].as<int>(), 1);
    EXPECT_EQ(rows[0]["instance"].as<int>(), 3);
    // Another user's, kind's or instance's lines are not this holder's.
    EXPECT_TRUE(unsaved_lines(tx, c.table, {2, 6, 1, 3}).empty());
    EXPECT_TRUE(unsaved_lines(tx, c.table, {2, 5, 0, 3}).empty());
    EXPECT_TRUE(unsaved_lines(tx, c.table, {2, 5, 1, 4}).empty());
  }
  EXPECT_TRUE(value<bool>("select p_rate = 12.50 and exp_dt = date '2027-05-01' from inventory where code = 42"));
}

TEST_F(LineStoreTest, FailedAddLeavesNoRowAndGivesTheCodeBack) {
  // A value the column cannot take ends at once: one attempt, its own text.
  LineValues bad = lot(7, 1);
  bad.set("p_sqty", "many");
  int calls = 0;
  try {
    add_line(conn(), inventory_policy(), {2, 1}, bad, [&](pqxx::transaction_base&, long) { ++calls; });
    FAIL() << "the line was written";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.user_text(), db::kInvalidDataText);
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(inv_code(), 0);
  EXPECT_EQ(value("select count(*) from inventory"), 0);
}

TEST_F(LineStoreTest, TransientFailuresAreRetriedUpToTheBoundOnly) {
  // Attempts that another workstation got in the way of are tried again,
  // each reading the counter afresh; after the last the policy's text.
  int calls = 0;
  auto failing_until = [&](int good_from) {
    return [&calls, good_from](pqxx::transaction_base&, long) {
      if (++calls < good_from) throw pqxx::deadlock_detected("deadlock detected");
    };
  };
  // Codes come from a sequence: the attempts rolled back leave a gap.
  const long code = add_line(conn(), inventory_policy(3), {2, 1}, lot(7, 1), failing_until(3));
  EXPECT_EQ(calls, 3);
  calls = 0;
  try {
    add_line(conn(), inventory_policy(3), {2, 1}, lot(7, 1), failing_until(99));
    FAIL() << "the line was written";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.user_text(), "DATA CAN NOT BE UPDATED. TRY AGAIN.");
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(inv_code(), code);
  EXPECT_EQ(value("select count(*) from inventory"), 1);
}

TEST_F(LineStoreTest, TwoWorkstationsAddingAtOnceGetDifferentCodes) {
  constexpr int kEach = 25;
  std::vector<std::vector<long>> codes(2);
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      auto c = file.connect();
      for (int i = 0; i < kEach; ++i) codes[w].push_back(add_line(*c, inventory_policy(), {2, w + 1}, lot(7, 1)));
    });
  for (auto& t : threads) t.join();
  std::set<long> all(codes[0].begin(), codes[0].end());
  all.insert(codes[1].begin(), codes[1].end());
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(inv_code(), 2 * kEach);
}

TEST_F(LineStoreTest, ModifyRewritesTheRowAndARefusalChangesNothing) {
  const long code = add_line(conn(), inventory_policy(), {2, 1}, lot(7, 10));
  LineValues change;
  change.set("p_sqty", 4).set("batch", "B2");
  modify_line(conn(), inventory_policy(), code, change, [](const pqxx::row& locked) {
    EXPECT_EQ(locked["p_sqty"].as<int>(), 10);
  });
  EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 4);
  EXPECT_EQ(value_of<std::string>("select batch from inventory where code = $1", code), "B2");
  // The lot's stock follows its received quantity (server rule).
  EXPECT_EQ(value_of("select a_sqty from inventory where code = $1", code), 4);

  change.set("p_sqty", 1);
  EXPECT_THROW(modify_line(conn(), inventory_policy(), code, change,
                           [](const pqxx::row&) { throw LineRefused("Pelm : REGRET", "NOT PERMITTED"); }),
               LineRefused);
  EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 4);

  // A line removed meanwhile is said to be gone, not reported as changed.
  try {
    modify_line(conn(), inventory_policy(), code + 100, change);
    FAIL();
  } catch (const LineRefused& e) {
    EXPECT_EQ(e.text(), kLineGoneText);
  }
}

TEST_F(LineStoreTest, DeleteSeesStockTakenWhileItWaitedForTheLock) {
  // The old way tested the lot and deleted it in two statements: a sale in
  // between left a sale line naming a deleted lot. Here the check runs on the
  // locked row, after the sale's transaction has ended.
  const long code = add_line(conn(), inventory_policy(), {2, 1}, lot(7, 10));
  auto sale_conn = file.connect();
  pqxx::work sale(*sale_conn);
  sale.exec_params("insert into bills (code, mcode, invt_ref, sqty, rate) values (1, 7, $1, 3, 5)", code);

  auto deleting = std::async(std::launch::async, [&] {
    auto c = file.connect();
    delete_line(*c, inventory_policy(), code, [](const pqxx::row& lot) {
      const long there = lot["a_sqty"].as<long>() + lot["a_fqty"].as<long>();
      const long received = lot["p_sqty"].as<long>() + lot["p_fqty"].as<long>();
      if (there != received)
        throw LineRefused("Pelm : INVALID OPERATION", "ROW CANNOT BE DELETED AS PRODUCT FROM THIS ENTRY IS SOLD.");
    });
  });
  // The delete waits on the lot's lock while the sale is open.
  EXPECT_EQ(deleting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  sale.commit();
  EXPECT_THROW(deleting.get(), LineRefused);
  EXPECT_EQ(value_of("select count(*) from inventory where code = $1", code), 1);
  EXPECT_EQ(value_of("select a_sqty from inventory where code = $1", code), 7);

  // A lot nothing was taken from goes.
  const long other = add_line(conn(), inventory_policy(), {2, 1}, lot(8, 5));
  delete_line(conn(), inventory_policy(), other);
  EXPECT_EQ(value_of("select count(*) from inventory where code = $1", other), 0);
  EXPECT_THROW(delete_line(conn(), inventory_policy(), other), LineRefused);
}

TEST_F(LineStoreTest, ReopeningClaimsADocumentForOneHolderOnly) {
  // A saved bill of two lots, and a lot of another bill.
  for (int i = 0; i < 2; ++i) add_line(conn(), inventory_policy(), {2, 1}, lot(7, 5).set("vno", 500));
  add_line(conn(), inventory_policy(), {2, 1}, lot(7, 5).set("vno", 501));
  exec("update inventory set unsaved = 0, modify = 0");
  LineValues bill;
  bill.set("vno", 500).set("ca_sale", 0);
  const LineHolder first{2, 3, 0, 0};
  EXPECT_EQ(claim_lines(conn(), inventory_policy(), first, bill), 2);
  pqxx::work tx(conn());
  EXPECT_EQ(unsaved_lines(tx, LineTable::Inventory, first).size(), 2u);
  tx.commit();
  // Claiming again for the same holder is harmless; another user is refused.
  EXPECT_EQ(claim_lines(conn(), inventory_policy(), first, bill), 2);
  try {
    claim_lines(conn(), inventory_policy(), {2, 4, 0, 0}, bill);
    FAIL() << "claimed twice";
  } catch (const LineRefused& e) {
    EXPECT_EQ(e.text(), kHeldElsewhereText);
  }
  EXPECT_EQ(value("select count(*) from inventory where modify = 3"), 2);
  EXPECT_EQ(value("select count(*) from inventory where vno = 501 and unsaved = 0"), 1);
  EXPECT_EQ(claim_lines(conn(), inventory_policy(), first, LineValues().set("vno", 999)), 0);
}

TEST(LineValuesTest, ColumnNamesArePlainAndTheLastValueStays) {
  LineValues v;
  v.set("p_qty", 1).set("p_qty", 2).set_null("exp_dt").set("exp_dt", QDate());
  ASSERT_EQ(v.entries().size(), 2u);
  EXPECT_EQ(*v.entries()[0].text, "2");
  EXPECT_FALSE(v.entries()[1].text.has_value());
  EXPECT_THROW(v.set("p_qty = 0, batch", 1), std::invalid_argument);
  EXPECT_THROW(v.set("", 1), std::invalid_argument);
}

}  // namespace
}  // namespace pelm::document
