// A user the administrator shuts out, as the two of them meet it with an
// SQL client and the program. ram, whom a day-book row keeps from being
// deleted, holds a session open; PostgreSQL lets any role set its own
// password from one. His password is the one the file records whatever his
// role's session set: the program's log-on holds him to it, and anyone's
// next log-on gives his role that password back. Another user setting his
// password, or deleting him, ends the sessions he holds, also one he opened
// with his old password while the change was being made. After each, the
// administrator logs on and saves. Clerks holding every session their
// roles may open leave every firm's administrator his log-on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "core/settings/users.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "core/startup/server_tools.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "platform/system/local_cluster.h"
#include "schema/data_file_creation.h"
#include "schema/user_roles.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_fixture.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

namespace st = core::settings;

class UsersShutOutTest : public SaleFixture {
 protected:
  UsersShutOutTest() {
    exec("update super set co_name = 'Lotus Pharma', package1 = 1111, dt1 = '2026-04-01', dt2 = '2027-03-31'");
    lot(1, 7, "L5", "2027-06-30", 1000, 0, "10.00", "5");
    const st::Outcome added = st::add_user(conn(), 1, "ram", "ram-pw");
    EXPECT_TRUE(added.ok);
    ram = value<int>("select userid from users where user1 = 'ram'");
    exec_params("insert into daybok (vno, userid, recact, payact) values (90001, $1, 1, 2)", ram);
  }
  ~UsersShutOutTest() override {
    core::end_session();
    core::logon_state() = core::LogOnState{};
  }

  sys::ServerAddress address() const {
    return {pelm::test::TestServer::get().socket_dir(), pelm::test::TestServer::get().port()};
  }

  // ram's SQL client on the file: his role, with `password`.
  std::unique_ptr<pqxx::connection> ram_by_sql(const std::string& password) {
    db::Target t = file.target();
    t.role = pelm::test::TestServer::get().role_of(file.name(), "ram");
    t.password = password;
    return db::open(t);
  }

  // GO of the log-on window, as `user` chosen in its list.
  core::LogOnResult log_on(const std::string& user, const std::string& password) {
    return core::log_on({address(), sys::Secrets{}, QString::fromStdString(file.name()),
                         QString::fromStdString(user), QString::fromStdString(password), false});
  }

  // Whether a connection's next statement still runs.
  static bool alive(pqxx::connection& c) {
    try {
      pqxx::nontransaction tx(c);
      tx.exec("select 1");
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // The administrator logs on as the program does and saves a credit bill.
  void administrator_logs_on_and_saves() {
    auto logged = log_on("ADMIN", pelm::test::kAdminPassword);
    ASSERT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString();
    const KindConfig& vat = kind_config(InvoiceKind::Vat);
    const AddResult added = add_invoice_line(*logged.session, vat, {1, 1}, line(1, 10, "10.00", "5"));
    ASSERT_TRUE(added.outcome.ok) << added.outcome.notice->text.toStdString();
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    const SavedBill saved = save_sale_invoice(*logged.session, vat, {1, 1}, b);
    EXPECT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  }

  int ram = 0;
};

// ram sets his role's password from his session: the program's log-on
// refuses it, and takes the one the file records, which is his role's
// again from then on; a password he sets so again is gone after the
// administrator's next log-on.
TEST_F(UsersShutOutTest, ThePasswordIsTheOneTheFileRecordsWhateverHisSessionSets) {
  {
    auto session = ram_by_sql("ram-pw");
    pqxx::nontransaction tx(*session);
    tx.exec("alter role current_user password 'rampw1'");
  }
  {
    const auto own = log_on("RAM", "rampw1");
    EXPECT_EQ(own.outcome, core::LogOnOutcome::InvalidPassword);
    EXPECT_EQ(own.notice.text, "INVALID PASSWORD");
    EXPECT_EQ(own.notice.title, "Pelm : INVALID DATA");
    EXPECT_EQ(own.session, nullptr);
  }
  {
    const auto recorded = log_on("RAM", "ram-pw");
    EXPECT_EQ(recorded.outcome, core::LogOnOutcome::Ok) << recorded.notice.details.toStdString();
  }
  EXPECT_THROW(ram_by_sql("rampw1"), std::exception) << "his role has the file's password again";
  EXPECT_NO_THROW(ram_by_sql("ram-pw"));

  {
    auto session = ram_by_sql("ram-pw");
    pqxx::nontransaction tx(*session);
    tx.exec("alter role current_user password 'rampw2'");
  }
  administrator_logs_on_and_saves();
  EXPECT_THROW(ram_by_sql("rampw2"), std::exception) << "the administrator's log-on gave his role the file's password";
  EXPECT_NO_THROW(ram_by_sql("ram-pw"));
}

// The administrator shuts ram out in Users > Modify without the old
// password: every session ram holds, his SQL client's and his
// workstation's, ends, so none can set his role's password back. Neither
// his old password nor one he set on his role before opens anything; the
// administrator's does.
TEST_F(UsersShutOutTest, TheAdministratorsNewPasswordEndsTheUsersSessions) {
  auto session = ram_by_sql("ram-pw");
  {
    pqxx::nontransaction tx(*session);
    tx.exec("alter role current_user password 'rampw1'");
  }
  auto workstation = log_on("RAM", "ram-pw");
  ASSERT_EQ(workstation.outcome, core::LogOnOutcome::Ok) << workstation.notice.details.toStdString();

  const st::Outcome shut = st::change_password(conn(), 1, ram, "", "adminset");
  ASSERT_TRUE(shut.ok) << shut.notice->details.toStdString();
  EXPECT_EQ(shut.notice->text, "SUCCESSFULLY CHANGED.");

  EXPECT_THROW(
      {
        pqxx::nontransaction tx(*session);
        tx.exec("alter role current_user password 'rampw1'");
      },
      std::exception)
      << "his SQL session is gone";
  EXPECT_FALSE(alive(*workstation.session)) << "and so is his workstation's";
  workstation.session.reset();
  EXPECT_TRUE(alive(conn())) << "the administrator's own session stays";

  for (const char* password : {"ram-pw", "rampw1"}) {
    EXPECT_THROW(ram_by_sql(password), std::exception) << password;
    const auto refused = log_on("RAM", password);
    EXPECT_EQ(refused.outcome, core::LogOnOutcome::InvalidPassword) << password;
    EXPECT_EQ(refused.notice.text, "INVALID PASSWORD");
  }
  {
    const auto set = log_on("RAM", "adminset");
    EXPECT_EQ(set.outcome, core::LogOnOutcome::Ok) << set.notice.details.toStdString();
  }
  administrator_logs_on_and_saves();
  EXPECT_THROW(ram_by_sql("rampw1"), std::exception);
  EXPECT_NO_THROW(ram_by_sql("adminset"));
}

// ram opens a session with his old password while the administrator's
// change is being made (after the change ended his sessions, before its
// commit): Users > Modify ends it once the change is committed.
TEST_F(UsersShutOutTest, ASessionOpenedWhileTheChangeIsMadeEndsToo) {
  // The change's commit waits for a lock the test holds (a deferred
  // trigger of the test's own on users), so ram signs on in between.
  // (as the test's superuser: the file's users take no advisory lock).
  exec("create function test_commit_waits() returns trigger language plpgsql security definer as "
       "$$ begin perform pg_advisory_xact_lock(4242); return null; end $$");
  exec("create constraint trigger test_commit_waits after update on users deferrable initially deferred "
       "for each row execute function test_commit_waits()");
  auto holder = file.connect_system();
  {
    pqxx::nontransaction tx(*holder);
    tx.exec("select pg_advisory_lock(4242)");
  }
  auto change = std::async(std::launch::async, [&] { return st::change_password(conn(), 1, ram, "", "adminset"); });
  const std::string admin_role = file.admin_role();
  bool waiting = false;
  for (int i = 0; i < 200 && !waiting; ++i) {
    waiting = value_of<bool>("select exists (select 1 from pg_stat_activity where usename = $1 "
                             "and wait_event_type = 'Lock' and wait_event = 'advisory')",
                             admin_role);
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(waiting) << "the change did not reach its commit";
  auto between = ram_by_sql("ram-pw");
  ASSERT_TRUE(alive(*between)) << "the old password opens a session until the change commits";
  {
    pqxx::nontransaction tx(*holder);
    tx.exec("select pg_advisory_unlock(4242)");
  }
  const st::Outcome shut = change.get();
  ASSERT_TRUE(shut.ok) << shut.notice->details.toStdString();
  EXPECT_FALSE(alive(*between)) << "the session opened in between is ended after the commit";
  EXPECT_THROW(ram_by_sql("ram-pw"), std::exception);
  exec("drop trigger test_commit_waits on users");
  administrator_logs_on_and_saves();
}

// A clerk holding Users > Modify sets ram's password with the old one: ram's
// sessions end, the clerk's and the administrator's stay. A user setting
// his own password keeps his sessions. A user deleted loses his. The end of
// a user's sessions after a change is the setter's alone: without the
// right, or without the verifier set, nothing ends.
TEST_F(UsersShutOutTest, SettingAnotherUsersPasswordOrDeletingHimEndsHisSessionsAlone) {
  pelm::test::SecondUser clerk(conn(), file, "keeper");
  clerk.allow({"mfile", "mnu_usr", "mnu_usr_mod"});
  auto as_clerk = clerk.connect();
  auto session = ram_by_sql("ram-pw");

  // Without the right, or with a verifier that is not ram's: nothing ends.
  pelm::test::SecondUser nobody(conn(), file, "nobody");
  auto as_nobody = nobody.connect();
  const std::string verifier = db::scram_verifier("ram-pw");
  auto end_sessions = [&](pqxx::connection& who, const std::string& v) {
    pqxx::work tx(who);
    const bool ended = tx.exec_params1("select pelm_end_user_sessions($1, $2)", ram, v)[0].as<bool>();
    tx.commit();
    return ended;
  };
  EXPECT_THROW(end_sessions(*as_nobody, verifier), pqxx::insufficient_privilege);
  EXPECT_FALSE(end_sessions(*as_clerk, verifier)) << "a verifier of his password but not the file's";
  EXPECT_TRUE(alive(*session));

  const st::Outcome by_clerk = st::change_password(*as_clerk, clerk.id(), ram, "ram-pw", "clerkset");
  ASSERT_TRUE(by_clerk.ok) << by_clerk.notice->details.toStdString();
  EXPECT_FALSE(alive(*session)) << "ram's session ends";
  EXPECT_TRUE(alive(*as_clerk));
  EXPECT_TRUE(alive(conn()));
  EXPECT_THROW(ram_by_sql("ram-pw"), std::exception);
  EXPECT_NO_THROW(ram_by_sql("clerkset"));

  // His own password: his sessions stay.
  auto second = clerk.connect();
  const st::Outcome own = st::change_password(*as_clerk, clerk.id(), clerk.id(), "", "new-own");
  EXPECT_FALSE(own.ok) << "his own needs the old one";
  const auto old_password = clerk.target().password;
  const st::Outcome own_with_old =
      st::change_password(*as_clerk, clerk.id(), clerk.id(), QString::fromStdString(old_password), "new-own");
  ASSERT_TRUE(own_with_old.ok) << own_with_old.notice->details.toStdString();
  EXPECT_TRUE(alive(*as_clerk));
  EXPECT_TRUE(alive(*second));
  const st::Outcome admins_own = st::change_password(conn(), 1, 1, pelm::test::kAdminPassword, "admin-next");
  ASSERT_TRUE(admins_own.ok) << admins_own.notice->details.toStdString();
  EXPECT_TRUE(alive(conn()));
  ASSERT_TRUE(st::change_password(conn(), 1, 1, "admin-next", pelm::test::kAdminPassword).ok);

  // A user deleted: his sessions go with him.
  ASSERT_TRUE(st::add_user(conn(), 1, "sita k", "sita-pw").ok);
  const int sita = value<int>("select userid from users where user1 = 'sita k'");
  db::Target t = file.target();
  t.role = pelm::test::TestServer::get().role_of(file.name(), "sita k");
  t.password = "sita-pw";
  auto sitas = db::open(t);
  const st::Outcome gone = st::delete_user(conn(), 1, sita);
  ASSERT_TRUE(gone.ok) << gone.notice->details.toStdString();
  EXPECT_FALSE(alive(*sitas));
  EXPECT_TRUE(alive(conn()));
  as_clerk.reset();
  second.reset();
  as_nobody.reset();
  administrator_logs_on_and_saves();
}

// A server that "Create Data Folder" made, of the 200 connections it is
// given, with two firms. Seven clerks, four of the one and three of the
// other, each hold sessions until the server refuses one: each is refused
// by his own role's bound alone, and both firms' administrators still log
// on as the program does.
class CreatedFolderShutOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelm-shut-out-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_exec);  // the server's owner passes
    settings = root / "8.3txt";
    std::filesystem::create_directories(settings);
    made = core::create_data_folder({.folder = root, .port = 5432}, settings);
  }
  void TearDown() override {
    held.clear();
    core::end_session();
    core::logon_state() = core::LogOnState{};
    if (!made.data_dir.empty())
      sys::LocalCluster({.data_dir = made.data_dir, .socket_dir = made.data_dir / "socket", .port = 5432}).stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  db::Target on(const std::string& database, const std::string& role, const std::string& password) const {
    return {.host = made.address.host, .port = made.address.port, .database = database, .role = role,
            .password = password};
  }
  // The role of the user `name` of `database`.
  std::string role_of(const std::string& database, const std::string& name) const {
    auto conn = db::open(on(db::kServerDatabase, "SYSTEM", made.password));
    pqxx::read_transaction tx(*conn);
    return schema::user_role(tx, database, name);
  }
  void make_file(const std::string& database, const std::string& firm) {
    schema::create_data_file(on(db::kServerDatabase, "SYSTEM", made.password),
                             {.database = database, .firm_name = firm, .fy_start = "2026-04-01",
                              .fy_end = "2027-03-31", .admin_name = "admin", .admin_password = "admin-pw"},
                             std::filesystem::path(PELM_SOURCE_DIR) / "createfile");
  }
  void add_user(const std::string& database, const std::string& name) {
    auto admin = db::open(on(database, role_of(database, "admin"), "admin-pw"));
    pqxx::work tx(*admin);
    tx.exec_params("select pelm_add_user($1, $2)", name, db::scram_verifier(name + "-pw"));
    tx.commit();
  }
  int server_connections() {
    auto conn = db::open(on(db::kServerDatabase, "SYSTEM", made.password));
    pqxx::nontransaction tx(*conn);
    return tx.exec1("select current_setting('max_connections')::int")[0].as<int>();
  }

  std::filesystem::path root, settings;
  core::DataFolder made;
  std::vector<std::unique_ptr<pqxx::connection>> held;
};

TEST_F(CreatedFolderShutOutTest, SevenClerksHoldingAllTheirSessionsLeaveEveryAdministratorHisLogOn) {
  make_file("lotus2627", "LOTUS PHARMA");
  make_file("other2627", "OTHER PHARMA");
  EXPECT_EQ(server_connections(), sys::kLeastConnections);
  for (int i = 1; i <= 7; ++i) {
    const std::string file = i <= 4 ? "lotus2627" : "other2627", name = "clerk" + std::to_string(i);
    add_user(file, name);
    SCOPED_TRACE(name);
    const db::Target clerk = on(file, role_of(file, name), name + "-pw");
    int his = 0;
    std::string refused;
    for (int n = 0; n <= schema::kUserRoleSessions && refused.empty(); ++n) {
      try {
        held.push_back(db::open(clerk));
        ++his;
      } catch (const db::DbError& e) {
        refused = e.details();
      }
    }
    EXPECT_EQ(his, schema::kUserRoleSessions);
    EXPECT_NE(refused.find("too many connections for role"), std::string::npos) << refused;
  }
  const sys::Secrets secrets = sys::Secrets::load(settings);
  for (const char* file : {"lotus2627", "other2627"}) {
    SCOPED_TRACE(file);
    auto logged = core::log_on({made.address, secrets, file, "ADMIN", "admin-pw", false});
    EXPECT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString() << " "
                                                      << logged.notice.details.toStdString();
    core::end_session();
  }
}

}  // namespace
}  // namespace pelm::sale::test
