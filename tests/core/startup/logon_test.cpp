#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QTest>
#include <QWidget>

#include "core/shared/db_failure.h"
#include "core/settings/users.h"
#include "core/startup/logon.h"
#include "core/shared/messages.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "platform/db/retry.h"
#include "startup_fixture.h"

namespace pelm::test {
namespace {

class LogOnTest : public StartupTest {
 protected:
  LogOnTest() {
    exec("update super set co_name = 'Lotus Pharma', dt1 = '2024-04-01', dt2 = '2025-03-31', package1 = 111");
    clerk = add_user(2, "clerk", "Pw2x");
  }
  ~LogOnTest() override { core::end_session(); }

  core::LogOnResult go(const std::string& user, const std::string& password, const std::string& data_file = {}) {
    return core::log_on({test_address(), secrets, QString::fromStdString(data_file.empty() ? file.name() : data_file),
                         QString::fromStdString(user), QString::fromStdString(password), false});
  }

  std::string clerk;
};

TEST_F(LogOnTest, RefusalsCarryTheirExactMessages) {
  struct Case {
    std::string user, password;
    core::LogOnOutcome outcome;
    const char* text;
  } cases[] = {
      {"nobody", "Pw2x", core::LogOnOutcome::InvalidUserName, "INVALID USER NAME"},
      {"", "Pw2x", core::LogOnOutcome::InvalidUserName, "INVALID USER NAME"},
      {clerk, "wrong", core::LogOnOutcome::InvalidPassword, "INVALID PASSWORD"},
      {clerk, "PW2X", core::LogOnOutcome::InvalidPassword, "INVALID PASSWORD"},  // passwords keep their case
      {clerk, "", core::LogOnOutcome::InvalidPassword, "INVALID PASSWORD"},
  };
  for (const auto& c : cases) {
    auto r = go(c.user, c.password);
    EXPECT_EQ(r.outcome, c.outcome) << c.user << "/" << c.password << ": " << r.notice.details.toStdString();
    EXPECT_EQ(r.notice.text, c.text);
    EXPECT_EQ(r.notice.title, "Pelm : INVALID DATA");
    EXPECT_EQ(r.notice.icon, core::NoticeIcon::Critical);
    EXPECT_EQ(r.session, nullptr);
  }

  // A user whose role went (dropped at the server by hand) gets it back at
  // the log-on's upgrade on the server's machine, with his own password;
  // listed over the network, the file is not upgraded and he is refused.
  exec_params("drop role " + conn().quote_name(role_of(clerk)));
  auto remote = core::log_on({test_address(), secrets, QString::fromStdString(file.name()),
                              QString::fromStdString(clerk), "Pw2x", true});
  EXPECT_EQ(remote.outcome, core::LogOnOutcome::InvalidPassword);
  EXPECT_EQ(go(clerk, "wrong").outcome, core::LogOnOutcome::InvalidPassword);
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::Ok);
}

TEST_F(LogOnTest, LoadsTheLogOnStateFromTheUserAndTheFirm) {
  core::logon_state() = {};
  // The list shows names in upper case; the stored name is used as the role.
  auto r = go(QString::fromStdString(clerk).toUpper().toStdString(), "Pw2x");
  ASSERT_EQ(r.outcome, core::LogOnOutcome::Ok) << r.notice.text.toStdString() << r.notice.details.toStdString();
  ASSERT_NE(r.session, nullptr);
  EXPECT_TRUE(r.upgrade.ok());
  const auto& s = core::logon_state();
  EXPECT_EQ(s.cur_user_id, 2);
  EXPECT_EQ(s.cur_user_name.toStdString(), clerk);
  EXPECT_EQ(s.firm_name, "Lotus Pharma");
  EXPECT_EQ(s.data_file.toStdString(), file.name());
  EXPECT_EQ(s.fy_start, QDate(2024, 4, 1));
  EXPECT_EQ(s.fy_end, QDate(2025, 3, 31));
  EXPECT_EQ(s.vat_regime, 2);
  // The session connection is the user's own role of this file.
  EXPECT_EQ(s.cur_user_role.toStdString(), role_of(clerk));
  EXPECT_NE(role_of(clerk), clerk);
  pqxx::nontransaction tx(*r.session);
  EXPECT_EQ(tx.exec1("select current_user")[0].as<std::string>(), role_of(clerk));
}

TEST_F(LogOnTest, SecondLogOnOfTheSameUserIsRefusedUntilTheFirstEnds) {
  auto first = go(clerk, "Pw2x");
  ASSERT_EQ(first.outcome, core::LogOnOutcome::Ok);

  auto second = go(clerk, "Pw2x");
  EXPECT_EQ(second.outcome, core::LogOnOutcome::SecondLogIn);
  EXPECT_EQ(second.notice.text, "SECOND LOGIN IS DENIED.");
  EXPECT_EQ(second.notice.title, core::kAppTitle);
  EXPECT_EQ(second.notice.icon, core::NoticeIcon::None);

  // Another user may work at the same time.
  const auto other = add_user(4, "other", "Pw4x");
  EXPECT_EQ(go(other, "Pw4x").outcome, core::LogOnOutcome::Ok);

  // The same user on another data file is not a second log-on.
  DataFile second_file;
  {
    auto c = second_file.connect_system();
    pqxx::work tx(*c);
    put_user(tx, clerk, "Pw2x", 2);
    tx.commit();
  }
  EXPECT_EQ(go(clerk, "Pw2x", second_file.name()).outcome, core::LogOnOutcome::Ok);

  // Once the first workstation's connection is gone, the user gets in again.
  first.session.reset();
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::Ok);
}

// A clerk holding pg_advisory_lock(<the log-on key>, <another user's id>)
// in his own SQL client answered that user's log-on "SECOND LOGIN IS
// DENIED." for as long as he liked. The lock is taken only through the data
// file's function, for the caller's own user.
TEST_F(LogOnTest, NoUserHoldsAnotherUsersLogOn) {
  const auto other = add_user(4, "other", "Pw4x");
  db::Target t = file.target();
  t.role = role_of(other);
  t.password = "Pw4x";
  auto intruder = db::open(t);
  for (const char* sql : {"select pg_advisory_lock($1::integer, 2)", "select pg_try_advisory_lock($1::integer, 2)",
                          "select pelm_take_log_on(2 + 0 * $1::integer)"}) {
    try {
      pqxx::nontransaction(*intruder).exec_params(sql, core::kUserSessionLock);
      ADD_FAILURE() << "another user took the clerk's log-on: " << sql;
    } catch (const pqxx::insufficient_privilege&) {
    }
  }
  const auto r = go(clerk, "Pw2x");
  EXPECT_EQ(r.outcome, core::LogOnOutcome::Ok) << r.notice.text.toStdString();
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::SecondLogIn) << "his own log-on still holds it";
}

TEST_F(LogOnTest, TheKeptSessionHoldsTheLock) {
  auto first = go(clerk, "Pw2x");
  ASSERT_EQ(first.outcome, core::LogOnOutcome::Ok);
  core::keep_session(std::move(first.session));
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::SecondLogIn);
  core::end_session();
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::Ok);
}

// The session lock lives in the server session: a reconnect used to drop it
// silently, and a second log-on of the same user then got in.
TEST_F(LogOnTest, AfterALostConnectionTheSessionComesBackOnlyWithItsLock) {
  auto first = go(clerk, "Pw2x");
  ASSERT_EQ(first.outcome, core::LogOnOutcome::Ok);
  core::keep_session(std::move(first.session));
  pqxx::connection& session = *core::session_connection();
  auto terminate = [&] {
    exec_params("select pg_terminate_backend($1)", session.backendpid());
  };

  // Lost: no silent reconnect; the session comes back with the lock.
  terminate();
  EXPECT_THROW(pqxx::work(session).exec("select 1"), pqxx::broken_connection);
  EXPECT_EQ(core::restore_session(), std::nullopt);
  EXPECT_TRUE(session.is_open());
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::SecondLogIn) << "the lock was taken again";
  {
    pqxx::work tx(session);
    EXPECT_EQ(tx.exec1("select current_user")[0].as<std::string>(), role_of(clerk));
  }

  // Lost again, and the user logged on elsewhere in the meantime: this
  // session ends and the other keeps the data file.
  terminate();
  auto elsewhere = go(clerk, "Pw2x");
  ASSERT_EQ(elsewhere.outcome, core::LogOnOutcome::Ok);
  const auto notice = core::restore_session();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->text, core::kSessionTakenText);
  EXPECT_FALSE(session.is_open());
  EXPECT_THROW(pqxx::work{session}, pqxx::broken_connection);
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::SecondLogIn) << "the other log-on still holds it";
}

// What a window shows: the lost connection as lost; then either the session
// goes on, or it ends with its own message and the window closes.
TEST_F(LogOnTest, AWindowSaysTheConnectionWasLostAndEndsTheSessionWhenItsLockIsGone) {
  auto first = go(clerk, "Pw2x");
  ASSERT_EQ(first.outcome, core::LogOnOutcome::Ok);
  core::keep_session(std::move(first.session));
  pqxx::connection& session = *core::session_connection();
  QWidget window;
  window.show();
  core::MessageRecorder messages;
  auto lose_and_report = [&] {
    exec("select pg_terminate_backend(" + std::to_string(session.backendpid()) + ")");
    try {
      pqxx::work tx(session);
      tx.exec("select 1");
      ADD_FAILURE() << "the lost connection was reconnected silently";
    } catch (const std::exception& e) {
      core::show_db_failure(e, "THE DATABASE SERVER COULD NOT DO THIS.", &window);
    }
  };

  lose_and_report();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, db::kConnectionLostText);
  EXPECT_TRUE(session.is_open()) << "the session came back with its lock";

  lose_and_report();  // ... and the lock can be had again: still one session
  ASSERT_EQ(messages.seen.size(), 2u);
  auto elsewhere = go(clerk, "Pw2x");
  EXPECT_EQ(elsewhere.outcome, core::LogOnOutcome::SecondLogIn);

  // Lost once more; this time the user logs on elsewhere before this
  // workstation notices.
  exec("select pg_terminate_backend(" + std::to_string(session.backendpid()) + ")");
  elsewhere = go(clerk, "Pw2x");
  ASSERT_EQ(elsewhere.outcome, core::LogOnOutcome::Ok);
  try {
    pqxx::work tx(session);
    ADD_FAILURE() << "the lost connection was reconnected silently";
  } catch (const std::exception& e) {
    core::show_db_failure(e, "THE DATABASE SERVER COULD NOT DO THIS.", &window);
  }
  ASSERT_EQ(messages.seen.size(), 4u);
  EXPECT_EQ(messages.seen[2].text, db::kConnectionLostText);
  EXPECT_EQ(messages.seen[3].text, core::kSessionTakenText);
  for (int i = 0; i < 100 && window.isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(window.isVisible()) << "the window closes with the session";
}

// Only a failure shown through the window kit's message found a lost
// session again: a SAVE that told its own refusal met the lost connection
// at every press. Whatever operation meets it finds it again, with its
// lock, and goes on; when the lock went to another log-on of the user the
// operation says so and the session's end is called for.
TEST_F(LogOnTest, AnyOperationFindsTheLostSessionAgainWithItsLock) {
  auto first = go(clerk, "Pw2x");
  ASSERT_EQ(first.outcome, core::LogOnOutcome::Ok);
  core::keep_session(std::move(first.session));
  pqxx::connection& session = *core::session_connection();
  int ended = 0;
  core::on_session_taken([&] { ++ended; });
  auto lose = [&] { exec("select pg_terminate_backend(" + std::to_string(session.backendpid()) + ")"); };
  auto operation = [&] {
    return db::with_retry(session, {5, "NOT DONE"},
                          [](pqxx::work& tx) { return tx.exec1("select current_user")[0].as<std::string>(); });
  };

  lose();
  EXPECT_EQ(operation(), role_of(clerk)) << "the operation itself found the connection again";
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::SecondLogIn) << "with its lock";
  lose();
  EXPECT_EQ(db::read_again_once_lost(session,
                                     [&] {
                                       pqxx::read_transaction tx(session);
                                       return tx.exec1("select current_user")[0].as<std::string>();
                                     }),
            role_of(clerk))
      << "and so does a read";

  lose();
  auto elsewhere = go(clerk, "Pw2x");
  ASSERT_EQ(elsewhere.outcome, core::LogOnOutcome::Ok);
  try {
    operation();
    ADD_FAILURE() << "the session went on without its lock";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.user_text(), core::kSessionTakenText);
  }
  EXPECT_EQ(ended, 1);
  core::on_session_taken(nullptr);
}

// Two firms' files on one server, each with its administrator `admin` and
// a clerk `sita`: every log-on is to the chosen file's own users.
class TwoFirmsLogOnTest : public LogOnTest {
 protected:
  // The user `name` of `where` with `password`, as the users window leaves him.
  static void add_named(const DataFile& where, int userid, const std::string& name, const std::string& password) {
    auto c = where.connect_system();
    pqxx::work tx(*c);
    put_user(tx, name, password, userid);
    tx.commit();
  }
  core::LogOnOutcome go_to(const DataFile& where, const std::string& user, const std::string& password) {
    auto r = go(user, password, where.name());
    return r.outcome;
  }

  DataFile firm_b;
};

TEST_F(TwoFirmsLogOnTest, APasswordChangedInOneFirmChangesNoOther) {
  add_named(file, 3, "sita", "sita-of-a");
  add_named(firm_b, 3, "sita", "sita-of-b");
  {
    auto a_admin = file.connect();
    const auto out = core::settings::change_password(*a_admin, 1, 1, kAdminPassword, "a-new-pw");
    ASSERT_TRUE(out.ok) << out.notice->text.toStdString();
  }
  EXPECT_EQ(go_to(file, "admin", "a-new-pw"), core::LogOnOutcome::Ok);
  EXPECT_EQ(go_to(file, "admin", kAdminPassword), core::LogOnOutcome::InvalidPassword);
  EXPECT_EQ(go_to(firm_b, "admin", kAdminPassword), core::LogOnOutcome::Ok) << "B's administrator, B's password";
  EXPECT_EQ(go_to(firm_b, "admin", "a-new-pw"), core::LogOnOutcome::InvalidPassword) << "A's opens nothing of B";
  EXPECT_EQ(go_to(file, "sita", "sita-of-a"), core::LogOnOutcome::Ok);
  EXPECT_EQ(go_to(firm_b, "sita", "sita-of-b"), core::LogOnOutcome::Ok);
  EXPECT_EQ(go_to(firm_b, "sita", "sita-of-a"), core::LogOnOutcome::InvalidPassword);
  EXPECT_EQ(go_to(file, "sita", "sita-of-b"), core::LogOnOutcome::InvalidPassword);
}

// Files of the previous release: one server role per user name, shared by
// every file (a member of each file's group), whose password was the last
// one any firm set, while each file's users row kept its own. The log-on's
// upgrade gives each file's users roles of their own with the passwords of
// their rows, and the shared role goes once no file holds it.
TEST_F(TwoFirmsLogOnTest, TheUpgradeOfThePreviousReleasesFilesKeepsEveryUsersLogOn) {
  add_named(file, 3, "sita", "sita-pw");
  add_named(firm_b, 3, "sita", "sita-pw");
  const std::string shared_admin = "admin", shared_sita = "sita";
  {
    pqxx::work tx(system());
    tx.exec0("drop role if exists " + tx.quote_name(shared_admin));
    tx.exec0("drop role if exists " + tx.quote_name(shared_sita));
    // Firm A changed the administrator's password: its row and the shared role.
    tx.exec0("create role admin login password " + tx.quote(db::scram_verifier("a-new-pw")));
    tx.exec0("create role sita login password " + tx.quote(db::scram_verifier("sita-pw")));
    tx.commit();
  }
  exec_params("update users set password = $1 where userid = 1", db::scram_verifier("a-new-pw"));
  // Firm A's file as the previous release left it: the shared roles in its
  // group, its own roles not yet made.
  for (const DataFile* f : {&file, &firm_b}) {
    auto c = f->connect_system();
    pqxx::work tx(*c);
    for (const auto& row : tx.exec("select public.pelm_user_role(user1) from users"))
      tx.exec0("drop role " + tx.quote_name(row[0].as<std::string>()));
    tx.exec0("grant " + tx.quote_name(f->group()) + " to admin, sita");
    tx.exec0("comment on function pelm_file_group() is 'pelm file rights 3'");
    tx.commit();
  }
  // Before the upgrade, A's new password opened B (the fault); the log-on
  // upgrades the file it opens.
  EXPECT_EQ(go_to(file, "admin", "a-new-pw"), core::LogOnOutcome::Ok);
  EXPECT_EQ(go_to(file, "sita", "sita-pw"), core::LogOnOutcome::Ok);
  EXPECT_TRUE(value_of<bool>("select exists (select 1 from pg_roles where rolname = 'admin')"))
      << "firm B's file still holds the shared role";
  EXPECT_EQ(go_to(firm_b, "admin", kAdminPassword), core::LogOnOutcome::Ok) << "B's own stored password";
  EXPECT_EQ(go_to(firm_b, "admin", "a-new-pw"), core::LogOnOutcome::InvalidPassword);
  EXPECT_EQ(go_to(firm_b, "sita", "sita-pw"), core::LogOnOutcome::Ok);
  EXPECT_FALSE(value_of<bool>("select exists (select 1 from pg_roles where rolname in ('admin', 'sita'))"))
      << "no file holds the shared roles any more";
  EXPECT_EQ(core::logon_state().cur_user_role.toStdString(), role_of("sita", &firm_b));
}

TEST_F(LogOnTest, WindowLoadRefusesFilesThatAreNotFirmsOfThisProgram) {
  auto ok = core::load_log_on(test_address(), secrets, QString::fromStdString(file.name()));
  ASSERT_TRUE(ok.ok) << ok.notice.text.toStdString() << ok.notice.details.toStdString();
  EXPECT_EQ(ok.vat_regime, 2);
  ASSERT_EQ(ok.users.size(), 2u);  // admin and the clerk, by name, upper case
  EXPECT_EQ(ok.users[0].name, "ADMIN");
  EXPECT_EQ(ok.users[0].userid, 1);
  EXPECT_EQ(ok.users[1].name, QString::fromStdString(clerk).toUpper());

  struct Case {
    const char* sql;
    const char* title;
    const char* text;
  } cases[] = {
      {"update super set package1 = 2", "Pelm", "NOT A WHOLESALE DATABASE"},
      {"delete from super", core::kAppTitle, "ERROR"},
  };
  for (const auto& c : cases) {
    DataFile f;
    {
      // A file damaged beyond what its users can do: the firm's row is
      // kept by the server's rule, which the superuser here steps past.
      auto conn = f.connect_system();
      pqxx::work tx(*conn);
      tx.exec0("set local session_replication_role = replica");
      tx.exec0(c.sql);
      tx.commit();
    }
    auto r = core::load_log_on(test_address(), secrets, QString::fromStdString(f.name()));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.notice.text, c.text);
    EXPECT_EQ(r.notice.title, c.title);
  }

  exec("delete from users");
  auto none = core::load_log_on(test_address(), secrets, QString::fromStdString(file.name()));
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.notice.text, "NO USER LIST FOUND.");
  EXPECT_EQ(none.notice.title, "Pelm : FAILURE TO START.");
  EXPECT_EQ(none.notice.icon, core::NoticeIcon::Critical);
}

// The firm's row stays whatever a clerk with an SQL client tries, and
// everyone still logs on.
TEST_F(LogOnTest, AClerkCannotTakeTheFirmsRowAway) {
  db::Target t = file.target();
  t.role = role_of(clerk);
  t.password = "Pw2x";
  auto clerk_conn = db::open(t);
  for (const std::string sql : {"delete from super", "truncate super", "delete from super where true returning *"}) {
    try {
      pqxx::work tx(*clerk_conn);
      tx.exec(sql);
      tx.commit();
      ADD_FAILURE() << sql << " went through";
    } catch (const pqxx::sql_error& e) {
      SUCCEED() << e.what();
    }
  }
  EXPECT_EQ(value<int>("select count(*) from super"), 1);
  EXPECT_EQ(go("admin", kAdminPassword).outcome, core::LogOnOutcome::Ok);
  core::end_session();
  EXPECT_EQ(go(clerk, "Pw2x").outcome, core::LogOnOutcome::Ok);
}

TEST_F(LogOnTest, MaintenanceCoversEveryTableAndDoesNotBlockSavers) {
  auto system = file.connect_system();
  std::atomic<bool> done{false};
  core::MaintenanceReport report;
  std::thread worker([&] {
    report = core::maintain_tables(*system);
    done = true;
  });
  // Another workstation saving meanwhile: its writes must never wait long.
  auto saver = file.connect();
  int saved = 0;
  while (!done && saved < 200) {
    pqxx::work tx(*saver);
    tx.exec0("set local lock_timeout = '3s'");
    tx.exec_params0("insert into narrations (count, memo) values ($1, 'saver')", saved);
    tx.commit();
    ++saved;
  }
  worker.join();
  EXPECT_TRUE(report.ok()) << (report.failures.empty() ? "" : report.failures.front().toStdString());
  EXPECT_FALSE(report.skipped);
  EXPECT_EQ(report.tables, value("select count(*) from all_tables"));

  // While another workstation holds the maintenance (as SYSTEM), it is skipped.
  auto other = file.connect_system();
  pqxx::nontransaction tx(*other);
  tx.exec_params("select pg_advisory_lock($1, 0)", core::kMaintenanceLock);
  const auto skipped = core::maintain_tables(*system);
  EXPECT_TRUE(skipped.skipped);
  EXPECT_TRUE(skipped.ok());
}

}  // namespace
}  // namespace pelm::test
