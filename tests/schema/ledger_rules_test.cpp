// Ledger balances kept by the server: each account's current balance is its
// opening balance plus what the day book debits less what it credits, in the
// accounts book and, for "No Accounts" rows, in the parallel book. The sum of
// all current balances therefore stays equal to the sum of opening balances.
// A transaction moves the balances as it commits: the accounts every save
// posts to are locked only then, a rolled-back posting moves nothing, and no
// transaction applies moves that another left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "schema/counter_rules.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

class LedgerRuleTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    exec("insert into ledger_grps (code, name, parent) values (91, 'DEBTORS', 24)");
    exec("insert into ledger_acts (code, name, type, opbal, un_opbal) values (101, 'CUSTOMER A', 91, 500, 0), "
         "(102, 'CUSTOMER B', 91, -200, 50)");
  }
  std::string balances(int code) {
    pqxx::work tx(conn());
    return tx.exec_params1("select clos_bal::text || '/' || un_clos_bal::text from ledger_acts where code = $1", code)[0]
        .as<std::string>();
  }
};

// The grant the vouchers' operation takes before it writes voucher `vno`
// of type `v_type` (posting::take_grant): a clerk who writes the day book
// here stands for that operation. The administrator and the server's own
// roles need none (the call grants them nothing).
void take_voucher_grant(pqxx::transaction_base& tx, const char* v_type, int vno) {
  tx.exec_params("select public.pelm_grant('voucher:' || $1, 0, array[$2]::integer[], 'save')", std::string(v_type), vno);
}

TEST_F(LedgerRuleTest, NewAccountStartsAtItsOpeningBalances) {
  EXPECT_EQ(balances(101), "500.00/0.00");
  EXPECT_EQ(balances(102), "-200.00/50.00");
}

TEST_F(LedgerRuleTest, BalanceFollowsPostingsOnInsertUpdateDelete) {
  // Credit sale of 1180 to customer 101: debit 101, credit sales (2).
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 1180, 'SR')");
  EXPECT_EQ(balances(101), "1680.00/0.00");
  EXPECT_EQ(balances(2), "-1180.00/0.00");

  exec("update daybok set amount = 1000 where vno = 1");
  EXPECT_EQ(balances(101), "1500.00/0.00");
  EXPECT_EQ(balances(2), "-1000.00/0.00");

  exec("update daybok set recact = 102 where vno = 1");  // posted to the wrong customer, corrected
  EXPECT_EQ(balances(101), "500.00/0.00");
  EXPECT_EQ(balances(102), "800.00/50.00");

  exec("delete from daybok where vno = 1");
  EXPECT_EQ(balances(102), "-200.00/50.00");
  EXPECT_EQ(balances(2), "0.00/0.00");
}

// A statement of many rows (a SAVE writes its rows in one) moves each
// account once by the sum of its rows, in both books; an update that
// touches other columns moves nothing.
TEST_F(LedgerRuleTest, ManyRowsInOneStatementAreSummedPerAccount) {
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) values "
       "(1, '2026-05-01', 101, 2, 100, 'SR', 0), (1, '2026-05-01', 101, 12, 5, 'SR', 0), "
       "(1, '2026-05-01', 7, 101, 10, 'SR', 0), (1, '2026-05-01', 102, 2, 40, 'SR', 1), "
       "(1, '2026-05-01', 101, 101, 99, 'SR', 0)");
  EXPECT_EQ(balances(101), "595.00/0.00");
  EXPECT_EQ(balances(2), "-100.00/-40.00");
  EXPECT_EQ(balances(102), "-200.00/90.00");
  exec("update daybok set narration = 'CHECKED', vdate = '2026-05-02' where vno = 1");
  EXPECT_EQ(balances(101), "595.00/0.00");
  exec("update daybok set amount = amount * 2 where vno = 1 and unact = 0");
  EXPECT_EQ(balances(101), "690.00/0.00");
  EXPECT_EQ(balances(12), "-10.00/0.00");
  exec("delete from daybok where vno = 1");
  for (int code : {101, 102}) EXPECT_EQ(balances(code), code == 101 ? "500.00/0.00" : "-200.00/50.00");
  EXPECT_EQ(balances(2), "0.00/0.00");
}

TEST_F(LedgerRuleTest, NoAccountsRowsMoveOnlyTheParallelBook) {
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) values (2, '2026-05-02', 1, 101, 300, 'RV', 1)");
  EXPECT_EQ(balances(101), "500.00/-300.00");
  EXPECT_EQ(balances(1), "0.00/300.00");
  exec("update daybok set unact = 0 where vno = 2");
  EXPECT_EQ(balances(101), "200.00/0.00");
  EXPECT_EQ(balances(1), "300.00/0.00");
}

TEST_F(LedgerRuleTest, OpeningBalanceChangeMovesTheCurrentBalanceAndKeepsTheIdentity) {
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 1180, 'SR'), "
       "(2, '2026-05-03', 1, 101, 400, 'RV')");
  exec("update ledger_acts set opbal = 650 where code = 101");
  EXPECT_EQ(balances(101), "1430.00/0.00");  // 650 + 1180 - 400
  EXPECT_EQ(value<std::string>("select (sum(clos_bal) - sum(opbal))::text from ledger_acts"), "0.00");
}

// The fault: a save held the sales and VAT accounts it posted to from its
// posting statement until its commit, so every other save queued behind it
// while it was still working.
TEST_F(LedgerRuleTest, APostingHoldsItsAccountsOnlyWhileItCommits) {
  auto working = file.connect();
  pqxx::work first(*working);
  first.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 100, 'SR')");
  // Another save posts to the same accounts and commits meanwhile.
  exec("set lock_timeout = '2s'");
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (2, '2026-05-01', 101, 2, 30, 'SR')");
  EXPECT_EQ(balances(2), "-30.00/0.00") << "the unfinished posting is not in the balance";
  first.commit();
  EXPECT_EQ(balances(2), "-130.00/0.00");
  EXPECT_EQ(balances(101), "630.00/0.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 0);
}

TEST_F(LedgerRuleTest, ARolledBackPostingMovesNothingAndLeavesNothingBehind) {
  {
    pqxx::work tx(conn());
    tx.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 100, 'SR')");
  }  // rolled back
  EXPECT_EQ(balances(101), "500.00/0.00");
  EXPECT_EQ(balances(2), "0.00/0.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 0);
}

// The moves of a transaction are applied once: at the first check that
// runs, whether at the commit or when asked for at once mid-way. Moves
// noted after that are applied at the next check; a savepoint rolled back
// takes its moves with it, and an apply inside it is undone and made again.
TEST_F(LedgerRuleTest, MovesOfManyStatementsAreAppliedOnceWhateverChecksRunBetween) {
  const char* sale = "insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', $1, 2, $2, 'SR')";
  {
    pqxx::work tx(conn());
    tx.exec_params0(sale, 101, 100);
    tx.exec0("set constraints all immediate");
    tx.exec0("set constraints all deferred");
    EXPECT_EQ(tx.exec1("select clos_bal::text from ledger_acts where code = 101")[0].as<std::string>(), "600.00");
    tx.exec_params0(sale, 101, 10);
    tx.exec0("savepoint a");
    tx.exec_params0(sale, 101, 1000);
    tx.exec0("rollback to savepoint a");
    tx.exec0("savepoint b");
    tx.exec0("set constraints all immediate");
    tx.exec0("rollback to savepoint b");
    tx.exec_params0(sale, 102, 7);
    tx.commit();
  }
  EXPECT_EQ(balances(101), "610.00/0.00");
  EXPECT_EQ(balances(102), "-193.00/50.00");
  EXPECT_EQ(balances(2), "-117.00/0.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 0);
  // A transaction noting nothing after its own apply commits nothing more.
  {
    pqxx::work tx(conn());
    tx.exec_params0(sale, 102, 3);
    tx.exec0("set constraints all immediate");
    tx.exec0("savepoint c");
    tx.exec_params0(sale, 101, 50);
    tx.exec0("rollback to savepoint c");
    tx.commit();
  }
  EXPECT_EQ(balances(102), "-190.00/50.00");
  EXPECT_EQ(balances(101), "610.00/0.00");
  EXPECT_EQ(value<std::string>("select (sum(clos_bal) - sum(opbal))::text from ledger_acts"), "0.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 0);
}

// `set constraints all immediate` (or the check named immediate) before a
// posting left the balances unmoved and its moves in ledger_moves for good:
// the check ran before the transaction was marked as having moves. Whatever
// the mode, and whatever the session sets of its own, as the superuser or a
// clerk (who writes the day book with the vouchers' modification right),
// the balances follow the day book and no move stays behind.
TEST_F(LedgerRuleTest, BalancesFollowWhateverTheConstraintMode) {
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mnu_vouc_mod"});
  auto clerk = clerk_user.connect();
  struct Mode {
    const char* before;  // run before the posting
    const char* after;   // run after it, before the commit
    bool applied_at_once;
  } modes[] = {
      {"", "", false},
      {"set constraints all immediate", "", true},
      {"set constraints ledger_moves_at_commit immediate", "", true},
      {"set constraints all deferred", "", false},
      {"", "set constraints all immediate", true},
      {"", "select set_config('pelm.ledger_moves', '', true)", false},
      {"select set_config('pelm.ledger_moves', 'noted', true)", "", false},
  };
  long moved = 0;
  for (pqxx::connection* who : {&conn(), clerk.get()}) {
    for (const auto& m : modes) {
      SCOPED_TRACE(std::string(who == &conn() ? "superuser: " : "clerk: ") + m.before + " / " + m.after);
      pqxx::work tx(*who);
      if (*m.before) tx.exec(m.before);
      take_voucher_grant(tx, "SR", 1);
      tx.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 10, 'SR')");
      if (*m.after) tx.exec(m.after);
      moved += 10;
      if (m.applied_at_once)
        EXPECT_EQ(tx.exec1("select clos_bal::text from ledger_acts where code = 101")[0].as<std::string>(),
                  std::to_string(500 + moved) + ".00");
      tx.commit();
      EXPECT_EQ(balances(101), std::to_string(500 + moved) + ".00/0.00");
      EXPECT_EQ(balances(2), "-" + std::to_string(moved) + ".00/0.00");
      EXPECT_EQ(value("select count(*) from ledger_moves"), 0);
    }
  }
}

// A transaction applies the moves it noted and no others: rows that another
// left committed in the moves' table (here by the superuser, as a clerk
// cannot write there, not even one who writes the day book) move no
// balance, stop no save, not even a figure no balance can hold, and stay
// where they are.
TEST_F(LedgerRuleTest, AStrayMoveOfAnotherTransactionMovesNoBalanceAndStopsNoSave) {
  exec("insert into ledger_moves (acct, book, amt) values (101, 0, 999), (102, 0, -999), "
       "(2, 0, 99999999999999)");
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mnu_vouc_mod"});
  {
    auto clerk = clerk_user.connect();
    pqxx::work tx(*clerk);
    try {
      tx.exec0("insert into ledger_moves (acct, book, amt) values (101, 0, 5)");
      ADD_FAILURE() << "a clerk wrote a move";
    } catch (const pqxx::insufficient_privilege&) {
    }
  }
  {
    auto clerk = clerk_user.connect();
    pqxx::work tx(*clerk);
    take_voucher_grant(tx, "SR", 1);
    tx.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 100, 'SR')");
    tx.commit();
  }
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (2, '2026-05-01', 102, 2, 20, 'SR')");
  EXPECT_EQ(balances(101), "600.00/0.00");
  EXPECT_EQ(balances(102), "-180.00/50.00");
  EXPECT_EQ(balances(2), "-120.00/0.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 3);
  EXPECT_EQ(value<std::string>("select (sum(clos_bal) - sum(opbal))::text from ledger_acts"), "0.00");
}

// A clerk who holds the vouchers' modification right writes the day book by
// SQL and changes a row's code with its amount, in one statement or through MERGE: every balance still
// equals its opening plus the day book, so one that has no row moved none.
TEST_F(LedgerRuleTest, ARowWhoseCodeChangesWithItsAmountMovesTheBalancesByTheDayBook) {
  const std::string insert = "insert into daybok (vno, vdate, recact, payact, amount, v_type, userid) "
                             "values (0, '2026-05-02', 1, 2, 1000000, 'JV', 0)";
  const std::string gone = "delete from daybok where v_type = 'JV' and amount = 0.01";
  const struct {
    const char* how;
    std::vector<std::string> statements;
  } cases[] = {
      {"code negated", {insert, "update daybok set code = -code, amount = 0.01 where v_type = 'JV' and amount = 1000000",
                        gone}},
      {"code moved on", {insert, "update daybok set code = code + 1000000, amount = 5000 where v_type = 'JV'",
                         "delete from daybok where v_type = 'JV' and amount = 5000"}},
      {"merge", {insert, "merge into daybok d using (select code from daybok where v_type = 'JV') s on d.code = s.code "
                         "when matched then update set code = d.code + 2000000, amount = 0.01",
                 gone}},
      {"one of two rows renumbered and kept", {insert, insert,
       "update daybok set code = case when amount = 1000000 and code = (select min(code) from daybok where v_type = 'JV') "
       "then -code else code end, amount = case when code = (select min(code) from daybok where v_type = 'JV') then 7 "
       "else amount end where v_type = 'JV'"}},
  };
  const std::string off = "select count(*) from ledger_acts a where clos_bal <> opbal + coalesce((select "
                          "sum(case when d.recact = a.code then d.amount else -d.amount end) from daybok d "
                          "where a.code in (d.recact, d.payact) and d.recact <> d.payact and coalesce(d.unact, 0) <> 1), 0)";
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mnu_vouc_mod"});
  auto clerk = clerk_user.connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    {
      pqxx::work tx(*clerk);
      take_voucher_grant(tx, "JV", 0);
      for (const auto& sql : c.statements) tx.exec0(sql);
      tx.commit();
    }
    EXPECT_EQ(value(off), 0) << "balances off the day book";
    exec("delete from daybok where v_type = 'JV'");
    EXPECT_EQ(balances(1), "0.00/0.00");
    EXPECT_EQ(balances(2), "0.00/0.00");
  }
}

// A balance is kept within the bound (schema::kLargestBalance) either way: a
// statement of the day book or an opening that would take one past it,
// further from nothing, is refused at once (SQLSTATE 22003), whether it
// inserts, updates or changes an opening; one that brings a balance back
// passes, also from past the bound, where an earlier release let a balance
// stand (set here by hand). Of two saves checked against the same committed
// balance, the one whose commit would take it past the bound is refused at
// that commit, with the same SQLSTATE and the account named.
TEST_F(LedgerRuleTest, ABalanceStaysWithinTheBoundAndIsBroughtBackFromPastIt) {
  test::SecondUser clerk_user(conn(), file);
  // He saves vouchers and changes the accounts' openings, as the windows
  // of those rights do.
  clerk_user.allow({"mnu_vouc_mod", "moddell"});
  auto clerk = clerk_user.connect();
  // The SQLSTATE that refused the statement, or "" when it committed.
  const auto run = [&](const std::string& sql) -> std::string {
    try {
      pqxx::work tx(*clerk);
      take_voucher_grant(tx, "SR", 1);
      tx.exec0(sql);
      tx.commit();
      return "";
    } catch (const pqxx::sql_error& e) {
      return e.sqlstate();
    }
  };
  const std::string row = "insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', ";
  EXPECT_EQ(run(row + "101, 2, 999999999499.99, 'SR')"), "");
  EXPECT_EQ(balances(101), std::string(kLargestBalance) + "/0.00");
  EXPECT_EQ(run(row + "101, 12, 0.01, 'SR')"), "22003");
  EXPECT_EQ(run("set constraints all immediate; " + row + "101, 12, 0.01, 'SR')"), "22003");
  EXPECT_EQ(run("update daybok set amount = amount + 0.01 where vno = 1"), "22003");
  EXPECT_EQ(run("update ledger_acts set opbal = 500.01 where code = 101"), "22003");
  EXPECT_EQ(run("update daybok set amount = amount - 1 where vno = 1"), "");
  EXPECT_EQ(run("update ledger_acts set opbal = 501 where code = 101"), "");
  EXPECT_EQ(balances(101), std::string(kLargestBalance) + "/0.00");
  EXPECT_EQ(balances(2), "-999999999498.99/0.00");

  exec("update ledger_acts set clos_bal = 5000000000000 where code = 102");
  EXPECT_EQ(run(row + "102, 12, 1, 'SR')"), "22003");
  EXPECT_EQ(run(row + "12, 102, 1, 'SR')"), "");
  EXPECT_EQ(balances(102), "4999999999999.00/50.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 0);

  {
    auto other = clerk_user.connect();
    pqxx::work a(*clerk);
    pqxx::work b(*other);
    take_voucher_grant(a, "SR", 1);
    take_voucher_grant(b, "SR", 1);
    a.exec0(row + "1, 3, 600000000000, 'SR')");
    b.exec0(row + "1, 4, 600000000000, 'SR')");
    a.commit();
    try {
      b.commit();
      ADD_FAILURE() << "committed past the bound";
    } catch (const pqxx::sql_error& e) {
      EXPECT_EQ(e.sqlstate(), "22003");
      EXPECT_NE(std::string(e.what()).find("the balance of account 1 (CASH) would come to 1200000000000.00, past " +
                                           std::string(kLargestBalance) + " either way"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(balances(1), "600000000000.00/0.00");
  EXPECT_EQ(balances(4), "0.00/0.00");
  EXPECT_EQ(run(row + "1, 4, 399999999999.99, 'SR')"), "");
  EXPECT_EQ(run(row + "1, 3, 0.01, 'SR')"), "22003");

  // An opening changed by the administrator and a posting of the clerk's,
  // each within the bound on the balance as committed: the posting's
  // commit, after the opening's, is refused.
  {
    pqxx::work a(conn());
    pqxx::work b(*clerk);
    a.exec0("update ledger_acts set opbal = 600000000000 where code = 7");
    take_voucher_grant(b, "SR", 1);
    b.exec0(row + "7, 12, 600000000000, 'SR')");
    a.commit();
    EXPECT_THROW(b.commit(), pqxx::data_exception);
  }
  EXPECT_EQ(balances(7), "600000000000.00/0.00");
  EXPECT_EQ(value("select count(*) from ledger_moves"), 0);
}

// Two transactions posting to the same accounts in opposite orders, each
// in several statements, both commit: the accounts are locked in one order.
TEST_F(LedgerRuleTest, PostingsInOppositeOrdersNeverDeadlock) {
  auto other = file.connect();
  for (int round = 0; round < 20; ++round) {
    pqxx::work a(conn());
    pqxx::work b(*other);
    a.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 101, 2, 1, 'SR')");
    b.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (2, '2026-05-01', 102, 12, 1, 'SR')");
    a.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (1, '2026-05-01', 102, 12, 1, 'SR')");
    b.exec0("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (2, '2026-05-01', 101, 2, 1, 'SR')");
    auto committed = std::async(std::launch::async, [&] { b.commit(); });
    a.commit();
    committed.get();
  }
  EXPECT_EQ(balances(101), "540.00/0.00");
  EXPECT_EQ(balances(2), "-40.00/0.00");
  EXPECT_EQ(value<std::string>("select (sum(clos_bal) - sum(opbal))::text from ledger_acts"), "0.00");
}

}  // namespace
}  // namespace pelm::schema
