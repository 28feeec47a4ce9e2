// The retry pattern against real clashes on the test server: a deadlock
// between two connections and a serialization failure are run again until
// the work gets through, never more often than the caller's limit; a
// refusal that another try cannot mend ends at once; a lost connection, a
// lock held beyond the bound and a value the column cannot take end with
// their own texts. A commit that lets go of its locks before the disk has
// it still returns only once the disk has it. Each holds for both of the
// transactions a work may be given: a BoundedTransaction (a work that takes
// any transaction) and a WorkThenSettings (a work that takes a pqxx::work).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <optional>
#include <thread>

#include "platform/db/retry.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::db {
namespace {

constexpr const char* kFailure = "DATA CAN NOT BE UPDATED. TRY AGAIN.";

// Runs `body.template operator()<Tx>()` with Tx each of the transactions a
// work may take: with_retry gives a work taking `Tx&` its own kind.
template <typename Body>
void for_both_transactions(Body&& body) {
  {
    SCOPED_TRACE("a work that takes any transaction: BoundedTransaction");
    body.template operator()<pqxx::transaction_base>();
  }
  {
    SCOPED_TRACE("a work that takes a pqxx::work: WorkThenSettings");
    body.template operator()<pqxx::work>();
  }
}

class RetryTest : public test::DataFileTest {
 protected:
  RetryTest() {
    exec("create table clash (id int primary key, n int not null); insert into clash values (1, 0), (2, 0)");
    share_with_users("clash");
  }

  // Only a superuser may shorten the wait before the server looks for a
  // deadlock; the retry pattern is the same whoever is connected.
  std::unique_ptr<pqxx::connection> quick_deadlock_connection() {
    auto c = file.connect_system();
    pqxx::nontransaction tx(*c);
    tx.exec0("set deadlock_timeout = '50ms'");  // the server finds the cycle sooner
    return c;
  }

  struct Side {
    int attempts = 0;
    bool ok = false;
    std::string state;  // of the DbError, when it gave up
  };

  // Two workstations update rows 1 and 2 in opposite order; on their first
  // attempt each waits until the other holds its first row, so they deadlock
  // for real and the server aborts one of them. The victim tries again once
  // the other is through: left to race, its second try could take its first
  // row before the other did and deadlock once more.
  template <typename Tx>
  std::pair<Side, Side> deadlock_two(int limit) {
    auto a = quick_deadlock_connection();
    auto b = quick_deadlock_connection();
    std::latch both_hold_first_row(2);
    std::atomic<bool> a_done = false, b_done = false;
    auto run = [&](pqxx::connection& conn, int first, int second, Side& side, std::atomic<bool>& done,
                   const std::atomic<bool>& other_done) {
      try {
        with_retry(conn, {.attempts = limit, .failure_text = kFailure}, [&](Tx& tx) {
          ++side.attempts;
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          while (side.attempts > 1 && !other_done && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          tx.exec_params0("update clash set n = n + 1 where id = $1", first);
          if (side.attempts == 1) both_hold_first_row.arrive_and_wait();
          tx.exec_params0("update clash set n = n + 1 where id = $1", second);
        });
        side.ok = true;
      } catch (const DbError& e) {
        side.state = e.sqlstate();
        EXPECT_EQ(e.user_text(), kFailure);
      }
      done = true;
    };
    Side sa, sb;
    std::thread ta([&] { run(*a, 1, 2, sa, a_done, b_done); });
    std::thread tb([&] { run(*b, 2, 1, sb, b_done, a_done); });
    ta.join();
    tb.join();
    return {sa, sb};
  }
};

TEST_F(RetryTest, ARealDeadlockIsRunAgainAndBothWorkstationsGetThrough) {
  for_both_transactions([&]<typename Tx>() {
    exec("update clash set n = 0");
    auto [a, b] = deadlock_two<Tx>(3);
    EXPECT_TRUE(a.ok) << a.state;
    EXPECT_TRUE(b.ok) << b.state;
    EXPECT_EQ(a.attempts + b.attempts, 3) << "one of them was chosen as the deadlock's victim and tried again";
    EXPECT_EQ(value("select sum(n) from clash"), 4) << "each got through once; the victim's first try left nothing";
  });
}

TEST_F(RetryTest, ADeadlockBeyondTheLimitEndsWithTheCallersText) {
  for_both_transactions([&]<typename Tx>() {
    exec("update clash set n = 0");
    auto [a, b] = deadlock_two<Tx>(1);
    EXPECT_EQ(a.attempts, 1);
    EXPECT_EQ(b.attempts, 1);
    EXPECT_NE(a.ok, b.ok) << "one got through, the other gave up after its one attempt";
    EXPECT_EQ(a.ok ? b.state : a.state, "40P01");
    EXPECT_EQ(value("select sum(n) from clash"), 2);
  });
}

// Repeatable read: the work reads row 1, another workstation changes it and
// commits, the work's update of the row then cannot be serialised.
TEST_F(RetryTest, ARealSerializationFailureIsRunAgainWithinTheLimit) {
  auto other = file.connect();
  for (const int limit : {2, 1}) {
    exec("update clash set n = 0");
    int calls = 0;
    auto work = [&](pqxx::work& tx) {
      ++calls;
      tx.exec0("set transaction isolation level repeatable read");
      const long seen = tx.exec1("select n from clash where id = 1")[0].as<long>();
      if (calls == 1) {
        pqxx::work o(*other);
        o.exec0("update clash set n = n + 10 where id = 1");
        o.commit();
      }
      tx.exec_params0("update clash set n = $1 where id = 1", seen + 1);
      return seen;
    };
    if (limit == 2) {
      EXPECT_EQ(with_retry(conn(), {.attempts = limit, .failure_text = kFailure}, work), 10)
          << "the second try saw the other's change";
      EXPECT_EQ(calls, 2);
      EXPECT_EQ(value("select n from clash where id = 1"), 11) << "no update lost";
    } else {
      try {
        with_retry(conn(), {.attempts = limit, .failure_text = kFailure}, work);
        FAIL() << "a serialization failure beyond the limit was taken for success";
      } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate(), "40001");
        EXPECT_EQ(e.user_text(), kFailure);
      }
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(value("select n from clash where id = 1"), 10);
    }
  }
}

TEST_F(RetryTest, FailuresThatAnotherTryCannotMendEndAtOnce) {
  exec("insert into inventory (code, mcode, p_sqty) values (1, 1, 5)");
  struct Case {
    const char* sql;
    const char* user_text;
    const char* state;
  } cases[] = {
      {"insert into bills (code, invt_ref, sqty) values (1, 1, 6)", "NO STOCK", "23514"},  // the stock rule
      {"select 1e13::numeric(15, 2)", kInvalidDataText, "22003"},                          // past numeric(15,2)
      {"select 9999999999999.995::numeric(15, 2)", kInvalidDataText, "22003"},             // rounds past it
      {"select 3000000000::integer", kInvalidDataText, "22003"},                           // past integer
  };
  for_both_transactions([&]<typename Tx>() {
    for (const auto& c : cases) {
      int calls = 0;
      try {
        with_retry(conn(), {.attempts = 250, .failure_text = "NO STOCK"}, [&](Tx& tx) {
          ++calls;
          tx.exec0(c.sql);
        });
        ADD_FAILURE() << c.sql << " was taken";
      } catch (const DbError& e) {
        EXPECT_EQ(e.user_text(), c.user_text) << c.sql;
        EXPECT_EQ(e.sqlstate(), c.state) << c.sql;
      }
      EXPECT_EQ(calls, 1) << c.sql;
    }
  });
  EXPECT_EQ(value("select a_sqty from inventory where code = 1"), 5);
}

TEST_F(RetryTest, AConnectionLostInTheWorkIsReportedAndOneLostBeforeItIsFoundAgain) {
  for_both_transactions([&]<typename Tx>() {
    auto victim = file.connect();
    hold_session_state(*victim);
    const int pid = victim->backendpid();
    int calls = 0;
    try {
      with_retry(*victim, {.attempts = 5, .failure_text = kFailure}, [&](Tx& tx) {
        ++calls;
        tx.exec("select 1");
        value_of("select count(*) from pg_terminate_backend($1)", pid);
        tx.exec0("update sequences set vno = vno + 1");
      });
      FAIL() << "work on a terminated connection was taken for done";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.connection_lost()) << e.sqlstate();
      EXPECT_EQ(e.user_text(), kConnectionLostText);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value("select vno from sequences"), 1);
    // Lost before the work began: a connection that holds its session is
    // reported lost with nothing run; one that holds nothing is found again
    // and the work runs once on it.
    for (const bool held : {true, false}) {
      SCOPED_TRACE(held ? "holds its session" : "holds nothing");
      auto c = file.connect();
      if (held) hold_session_state(*c);
      const int lost_pid = c->backendpid();
      value_of("select count(*) from pg_terminate_backend($1)", lost_pid);
      int ran = 0;
      try {
        with_retry(*c, {.attempts = 5, .failure_text = kFailure}, [&](Tx& tx) {
          ++ran;
          tx.exec0("update clash set n = n + 1 where id = 2");
        });
        EXPECT_FALSE(held) << "work on a terminated connection was taken for done";
        EXPECT_NE(c->backendpid(), lost_pid);
      } catch (const DbError& e) {
        EXPECT_TRUE(held) << e.sqlstate() << " " << e.details();
        EXPECT_TRUE(e.connection_lost()) << held << " " << e.sqlstate() << " " << e.details();
        EXPECT_EQ(e.user_text(), kConnectionLostText);
      }
      EXPECT_EQ(ran, held ? 0 : 1);
    }
  });
  EXPECT_EQ(value("select n from clash where id = 2"), 2);  // once by each transaction
}

// A row another session holds (an open transaction at another desk, a
// user's own SQL client) is waited for no longer than the policy's bound:
// the work ends with kLockHeldText and writes nothing, and runs once the
// holder lets go.
TEST_F(RetryTest, ALockHeldBeyondTheBoundEndsTheWorkWithNothingWritten) {
  auto holder = file.connect();
  for_both_transactions([&]<typename Tx>() {
    std::optional<pqxx::work> held(std::in_place, *holder);
    held->exec("select * from clash where id = 1 for update");
    const RetryPolicy policy{.attempts = 5, .failure_text = kFailure, .lock_wait = std::chrono::milliseconds(200)};
    const auto started = std::chrono::steady_clock::now();
    try {
      with_retry(conn(), policy, [&](Tx& tx) {
        tx.exec0("update clash set n = n + 1 where id = 2");
        tx.exec0("update clash set n = n + 1 where id = 1");
      });
      ADD_FAILURE() << "the work went past a held row";
    } catch (const DbError& e) {
      EXPECT_EQ(e.user_text(), kLockHeldText);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(value("select sum(n) from clash"), 0) << "nothing written";
    held.reset();
    with_retry(conn(), policy, [&](Tx& tx) { tx.exec0("update clash set n = n + 1 where id = 1"); });
    EXPECT_EQ(value("select n from clash where id = 1"), 1);
    exec("update clash set n = 0");
  });
}

// The settings hold for the work's own transaction alone: its lock bound,
// and its commit's mode.
TEST_F(RetryTest, ACommitThatLetsGoBeforeTheDiskReturnsOnceItIsOnDisk) {
  for_both_transactions([&]<typename Tx>() {
    for (const Commit commit : {Commit::ThenWaitForDisk, Commit::OnDisk}) {
      std::string written;
      with_retry(conn(),
                 {.attempts = 5, .failure_text = kFailure, .commit = commit, .lock_wait = std::chrono::milliseconds(1234)},
                 [&](Tx& tx) {
                   EXPECT_EQ(tx.exec1("show synchronous_commit")[0].template as<std::string>(),
                             commit == Commit::ThenWaitForDisk ? "off" : "on");
                   EXPECT_EQ(tx.exec1("show lock_timeout")[0].template as<std::string>(), "1234ms");
                   tx.exec0("update clash set n = 7 where id = 1");
                   written = tx.exec1("select pg_current_wal_insert_lsn()::text")[0].template as<std::string>();
                 });
      EXPECT_EQ(value("select n from clash where id = 1"), 7);
      EXPECT_TRUE(value_of<bool>("select pg_current_wal_flush_lsn() >= $1::pg_lsn", written));
      pqxx::nontransaction after(conn());
      EXPECT_EQ(after.exec1("show synchronous_commit")[0].as<std::string>(), "on") << "only that transaction";
      EXPECT_EQ(after.exec1("show lock_timeout")[0].as<std::string>(), "0") << "only that transaction";
    }
  });
}

// With `alter role <clerk> set synchronous_commit = off` (any user may set
// it for himself; the server's setting does the same) saves were answered
// before their commits were on disk, and a crash lost acknowledged
// documents. Whatever the role or the session sets, a save returns only
// once the log is flushed past its commit, both ways of committing. The log
// writer is slowed for the test, so that an early answer is seen.
TEST_F(RetryTest, ASaveIsOnDiskWhateverTheRoleOrTheSessionSetsSynchronousCommitTo) {
  const std::string group = conn().quote_name(file.group());
  exec("grant select, update on clash to " + group);
  test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    pqxx::nontransaction(*clerk).exec("alter role " + clerk->quote_name(clerk_user.role()) +
                                      " set synchronous_commit = off");
  }
  struct SlowLogWriter {
    pqxx::connection& su;
    explicit SlowLogWriter(pqxx::connection& c) : su(c) { set("alter system set wal_writer_delay = '10s'"); }
    ~SlowLogWriter() { set("alter system reset wal_writer_delay"); }
    void set(const char* sql) {
      pqxx::nontransaction(su).exec(sql);
      pqxx::nontransaction(su).exec("select pg_reload_conf()");
    }
  } slow(system());
  struct Case {
    const char* way;
    Commit commit;
    const char* session;  // run on the connection first
  } cases[] = {
      {"on disk, the role's setting", Commit::OnDisk, ""},
      {"then wait, the role's setting", Commit::ThenWaitForDisk, ""},
      {"on disk, the session's setting", Commit::OnDisk, "set synchronous_commit = off"},
      {"then wait, the session's setting", Commit::ThenWaitForDisk, "set synchronous_commit = off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    auto clerk = clerk_user.connect();
    EXPECT_EQ(pqxx::nontransaction(*clerk).exec1("show synchronous_commit")[0].as<std::string>(), "on")
        << "the program's connection outranks the role";
    if (*c.session) pqxx::nontransaction(*clerk).exec(c.session);
    for_both_transactions([&]<typename Tx>() {
      std::string written;
      with_retry(*clerk, {.attempts = 5, .failure_text = kFailure, .commit = c.commit}, [&](Tx& tx) {
        tx.exec0("update clash set n = n + 1 where id = 1");
        written = tx.exec1("select pg_current_wal_insert_lsn()::text")[0].template as<std::string>();
      });
      EXPECT_TRUE(value_of<bool>("select pg_current_wal_flush_lsn() >= $1::pg_lsn", written));
    });
  }
  EXPECT_EQ(value("select n from clash where id = 1"), 8);
}

TEST_F(RetryTest, AConnectionLostWhileWaitingForTheDiskLeavesTheSaveInDoubt) {
  auto victim = file.connect();
  value("select count(*) from pg_terminate_backend(" + std::to_string(victim->backendpid()) + ")");
  try {
    wait_until_on_disk(*victim);
    FAIL() << "a lost connection was taken for a commit on disk";
  } catch (const DbError& e) {
    EXPECT_EQ(e.user_text(), kCommitUnknownText);
    EXPECT_EQ(e.sqlstate(), kCommitUnknownState);
  }
}

// The server's log message is closed to the file's users: the wait writes
// the file's own fixed message, and where that function is refused (or a
// file lacks it) it watches the log being written out.
TEST_F(RetryTest, TheWaitWritesOnlyTheFilesOwnMessageOrWatchesTheLog) {
  auto clerk = file.connect();
  pqxx::nontransaction(*clerk).exec("set role " + clerk->quote_name(file.group()));
  EXPECT_THROW(pqxx::nontransaction(*clerk).exec("select pg_logical_emit_message(true, 'pelm', '')"),
               pqxx::insufficient_privilege);
  EXPECT_NO_THROW(wait_until_on_disk(*clerk));
  exec("revoke execute on function pelm_log_on_disk() from " + conn().quote_name(file.group()));
  EXPECT_THROW(pqxx::nontransaction(*clerk).exec("select pelm_log_on_disk()"), pqxx::insufficient_privilege);
  EXPECT_NO_THROW(wait_until_on_disk(*clerk));
}

// A save that committed and lost its connection while it waited for the
// disk is in doubt, on either way of waiting, never "lost": the clerk is
// told to look before he enters it again. A function of the test, found by
// the clerk's session before the server's own, ends the session in the
// middle of the wait.
TEST_F(RetryTest, ASaveCutOffWhileWaitingForTheDiskIsReportedInDoubt) {
  const std::string group = conn().quote_name(file.group());
  exec("grant select, update on clash to " + group);
  exec("create schema cut_message; create schema cut_watch;"
       "create function cut_message.pelm_log_on_disk() returns void language plpgsql as "
       "$$ begin perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(60); end $$;"
       "create function cut_watch.pg_current_wal_flush_lsn() returns pg_lsn language plpgsql as "
       "$$ begin perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(60); return '0/0'; end $$;"
       "grant usage on schema cut_message, cut_watch to " + group);
  test::SecondUser clerk_user(conn(), file);
  struct Case {
    const char* way;
    const char* search_path;
    bool own_function_refused;
  } cases[] = {{"the file's message", "cut_message, public", false},
               {"watching the log", "cut_watch, pg_catalog, public", true}};
  int saved = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    if (c.own_function_refused) exec("revoke execute on function pelm_log_on_disk() from " + group);
    auto clerk = clerk_user.connect();
    pqxx::nontransaction(*clerk).exec(std::string("set search_path = ") + c.search_path);
    try {
      with_retry(*clerk, {.attempts = 5, .failure_text = kFailure, .commit = Commit::ThenWaitForDisk},
                 [](pqxx::work& tx) { tx.exec0("update clash set n = n + 1 where id = 1"); });
      ADD_FAILURE() << "a wait cut off was taken for a save on disk";
    } catch (const DbError& e) {
      EXPECT_EQ(e.user_text(), kCommitUnknownText) << e.details();
      EXPECT_EQ(e.sqlstate(), kCommitUnknownState);
    }
    EXPECT_EQ(value("select n from clash where id = 1"), ++saved) << "the save committed";
  }
}

}  // namespace
}  // namespace pelm::db
