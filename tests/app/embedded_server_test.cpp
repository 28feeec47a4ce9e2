// The embedded server of a single workstation, made in a temporary folder:
// it listens on its socket only, in a folder only its owner can enter, and
// its superuser has a random password kept in an owner-only settings file.
// It is stopped at the end only when nobody else is connected. The folder
// above the data folder keeps its owner and mode; one that is not fit to
// hold the password file is refused, nothing made or changed, and the
// program's start says why on the terminal as well as in its message. The
// backups folder is made with the data folder, and the backup window opens
// at it. The server's connections hold every session its users' roles may
// open, so every firm's administrator still connects.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "core/shared/messages.h"
#include "embedded_server.h"
#include "maintenance/register_windows.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "platform/system/app_paths.h"
#include "platform/system/tool_runner.h"
#include "schema/data_file_creation.h"
#include "schema/user_roles.h"
#include "start_program.h"

namespace pelm::app {
namespace {
namespace fs = std::filesystem;

class EmbeddedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelm-embedded-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    // A folder as mkdir makes it, not a private temporary one.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    settings_dir = root / "8.3txt";
    fs::create_directories(settings_dir);
    ::setenv("PELM_DATA_DIR", (root / "pelmdata").c_str(), 1);
  }
  void TearDown() override {
    sys::LocalCluster cluster(server.cluster);
    if (cluster.running()) cluster.stop();
    sys::clear_embedded_server();
    ::unsetenv("PELM_DATA_DIR");
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  db::Target superuser(const std::string& password) const {
    return {.host = server.settings.address.host, .port = server.settings.address.port,
            .database = db::kServerDatabase, .role = "SYSTEM", .password = password};
  }
  db::Target system() const { return superuser(sys::Secrets::load(root).role_password("SYSTEM")); }
  int max_connections() const {
    auto conn = db::open(system());
    pqxx::nontransaction tx(*conn);
    return tx.exec1("select current_setting('max_connections')::int")[0].as<int>();
  }
  // The user `name` of the data file `database`, signing on as his role.
  db::Target user(const std::string& database, const std::string& name, const std::string& password) const {
    db::Target target = system();
    auto conn = db::open(target);
    pqxx::read_transaction tx(*conn);
    target.database = database;
    target.role = schema::user_role(tx, database, name);
    target.password = password;
    return target;
  }
  void seven_clerks_hold_all_their_sessions(const ConnectionRoom& room, bool started_again);

  fs::path root, settings_dir;
  EmbeddedServer server;
};

struct Owner {
  uid_t uid;
  gid_t gid;
  fs::perms mode;
  bool operator==(const Owner&) const = default;
};
Owner owner_of(const fs::path& dir) {
  struct stat st{};
  EXPECT_EQ(::stat(dir.c_str(), &st), 0) << dir;
  return {st.st_uid, st.st_gid, fs::status(dir).permissions()};
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EmbeddedServerTest, SocketOnlyPrivateFolderAndARandomPasswordInAnOwnerOnlyFile) {
  const Owner above = owner_of(root);
  std::vector<std::string> said;
  server = start_embedded_cluster(settings_dir, [&](const std::string& line) { said.push_back(line); });
  EXPECT_TRUE(server.started_here);
  // The folder above the data folder was there: it keeps its owner and mode.
  EXPECT_EQ(owner_of(root), above);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), "Data folder " + (root / "pelmdata").string() + " (PELM_DATA_DIR); pelm.conf and backups/ in " +
                              root.string());

  const fs::path socket_dir = root / "pelmdata" / "socket";
  EXPECT_EQ(server.settings.address.host, socket_dir.string());
  EXPECT_EQ(fs::status(socket_dir).permissions(), fs::perms::owner_all);

  const fs::path settings_file = root / "pelm.conf";
  ASSERT_TRUE(fs::exists(settings_file));
  EXPECT_EQ(fs::status(settings_file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const auto own = sys::Secrets::load(root);
  const std::string password = own.role_password("SYSTEM");
  EXPECT_EQ(password.size(), 32u);
  EXPECT_NE(password, sys::Secrets::defaults().at("role.SYSTEM"));
  EXPECT_EQ(read_all(settings_file).find(sys::Secrets::defaults().at("role.SYSTEM")), std::string::npos);

  // The program reads the cluster's settings over those of 8.3txt while it runs on it.
  EXPECT_EQ(sys::Secrets::load(settings_dir).role_password("SYSTEM"), password);
  EXPECT_EQ(sys::read_server_address(settings_dir).host, socket_dir.string());

  auto conn = db::open(superuser(password));
  pqxx::nontransaction tx(*conn);
  EXPECT_EQ(tx.exec1("show listen_addresses")[0].as<std::string>(), "");
  EXPECT_EQ(tx.exec1("show unix_socket_directories")[0].as<std::string>(), socket_dir.string());
  EXPECT_THROW(db::open(superuser(sys::Secrets::defaults().at("role.SYSTEM"))), std::exception);
  db::Target tcp = superuser(password);
  tcp.host = "127.0.0.1";
  tcp.connect_timeout_s = 3;
  EXPECT_THROW(db::open(tcp), std::exception);
}

TEST_F(EmbeddedServerTest, ASettingsFolderItMakesIsItsOwnTheFolderAboveKeepsItsOwnerAndMode) {
  const Owner above = owner_of(root);
  ::setenv("PELM_DATA_DIR", (root / "pelm" / "pelmdata").c_str(), 1);
  server = start_embedded_cluster(settings_dir, [](const std::string&) {});
  EXPECT_EQ(owner_of(root), above);
  const Owner made = owner_of(root / "pelm");
  EXPECT_EQ(made.mode, fs::perms::owner_all);
  if (sys::running_as_root()) EXPECT_NE(made.uid, 0u);  // handed to the server's user
  EXPECT_TRUE(fs::exists(root / "pelm" / "pelm.conf"));
  EXPECT_FALSE(fs::exists(root / "pelm.conf"));
}

// The backup window opened from the start-up window before any periodic
// backup had made backups/: it showed the user's home folder, and a backup
// taken there was written into it.
TEST_F(EmbeddedServerTest, TheBackupsFolderIsMadeWithTheDataFolderAndTheBackupWindowOpensAtIt) {
  ::setenv("PELM_DATA_DIR", (root / "pelm" / "pelmdata").c_str(), 1);
  server = start_embedded_cluster(settings_dir, [](const std::string&) {});
  const fs::path backups = root / "pelm" / "backups";
  EXPECT_EQ(server.settings.backup_dir, backups);
  ASSERT_TRUE(fs::is_directory(backups));
  const Owner made = owner_of(backups);
  EXPECT_EQ(made.mode, fs::perms::owner_all);
  EXPECT_EQ(made.uid, ::geteuid()) << "the dumps are written as the program's user";
  EXPECT_EQ(maintenance::backup_context().start_folder.toStdString(), backups.string());
  EXPECT_EQ(maintenance::restore_context().start_folder.toStdString(), backups.string());

  // A backups folder that is there is used as it is.
  fs::permissions(backups, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  sys::LocalCluster(server.cluster).stop();
  server = start_embedded_cluster(settings_dir, [](const std::string&) {});
  EXPECT_EQ(owner_of(backups).mode, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(EmbeddedServerTest, AFolderItMayNotTakeIsRefusedNothingChanged) {
  const fs::path home = root / "f";
  const fs::path data = home / "data";
  struct Case {
    const char* what;
    fs::perms mode;
    bool data_there;  // a folder of something else's where the data folder would go
    bool refused;
  };
  const fs::perms plain = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
  std::vector<Case> cases = {
      {"shared like the temporary folder", fs::perms::all | fs::perms::sticky_bit, false, true},
      {"written by its group", plain | fs::perms::group_write, false, true},
      {"a data folder that is not Pelm's", plain, true, true},
      {"a plain folder of one's own", plain, false, false},
  };
  // As root the server runs as postgres, who must pass through the folder.
  if (sys::running_as_root()) cases.push_back({"closed to the server's user", fs::perms::owner_all, false, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::create_directory(home);
    if (c.data_there) {
      fs::create_directory(data);
      std::ofstream(data / "notes.txt") << "mine";
    }
    fs::permissions(home, c.mode);
    const Owner before = owner_of(home);
    ::setenv("PELM_DATA_DIR", data.c_str(), 1);
    EXPECT_EQ(data_folder_refusal(data).empty(), !c.refused) << data_folder_refusal(data);
    if (!c.refused) continue;
    try {
      start_embedded_cluster(settings_dir, [](const std::string&) {});
      ADD_FAILURE() << "started";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(home.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(owner_of(home), before);
    EXPECT_FALSE(fs::exists(home / "pelm.conf"));
    EXPECT_EQ(fs::exists(data), c.data_there);
    if (c.data_there) EXPECT_EQ(read_all(data / "notes.txt"), "mine");
  }
  fs::permissions(home, fs::perms::owner_all);
}

// A data folder the server's user cannot pass through: the program's start
// showed "COULD NOT BE STARTED" with the reason under its details only, and
// the terminal that ran it said nothing.
TEST_F(EmbeddedServerTest, AStartRefusedSaysWhyOnTheTerminal) {
  if (sys::running_as_root() && !::getpwnam("postgres"))
    GTEST_SKIP() << "no system user postgres: the server's user cannot be kept out of a folder";
  // Root's folder closed to others keeps postgres out; a plain user's closed
  // to himself keeps out the server, which runs as him.
  const fs::path closed = root / "closed";
  fs::create_directory(closed);
  fs::permissions(closed, sys::running_as_root() ? fs::perms::owner_all : fs::perms::none);
  ::setenv("PELM_DATA_DIR", (closed / "pelmdata").c_str(), 1);
  core::MessageRecorder messages;
  testing::internal::CaptureStderr();
  const ProgramStart start = start_program(settings_dir);
  const std::string terminal = testing::internal::GetCapturedStderr();
  fs::permissions(closed, fs::perms::owner_all);
  EXPECT_FALSE(start.embedded.has_value());
  EXPECT_EQ(start.data_folders, 0);
  ASSERT_EQ(messages.seen.size(), 1u);
  const core::Message& said = messages.seen[0];
  EXPECT_EQ(said.title, "Pelm : CRITICAL ERROR");
  EXPECT_EQ(said.text, "THE DATABASE SERVER OF THIS WORKSTATION COULD NOT BE STARTED.");
  ASSERT_NE(said.details.indexOf(QString::fromStdString(closed.string())), -1) << said.details.toStdString();
  EXPECT_EQ(terminal, said.text.toStdString() + "\n" + said.details.toStdString() + "\n");
}

TEST_F(EmbeddedServerTest, StoppedAtTheEndOnlyWhenNobodyElseIsConnected) {
  server = start_embedded_cluster(settings_dir, [](const std::string&) {});
  const std::string password = sys::Secrets::load(root).role_password("SYSTEM");
  {
    auto other = db::open(superuser(password));
    EXPECT_EQ(other_sessions(server), 1);
    EXPECT_FALSE(stop_embedded_server_if_idle(server));
    EXPECT_TRUE(sys::LocalCluster(server.cluster).running());
  }
  // The closed session may take a moment to leave the server's list.
  for (int i = 0; i < 50 && other_sessions(server) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(stop_embedded_server_if_idle(server));
  EXPECT_FALSE(sys::LocalCluster(server.cluster).running());

  // Started again, the same cluster keeps its password; this start did not make it.
  server = start_embedded_cluster(settings_dir, [](const std::string&) {});
  EXPECT_EQ(sys::Secrets::load(root).role_password("SYSTEM"), password);
  EXPECT_NO_THROW(db::open(superuser(password)));
}

TEST_F(EmbeddedServerTest, TheFirstStartMakesASampleFileReadyToBill) {
  sys::set_app_dir(PELM_SOURCE_DIR);  // the creation scripts of the tree
  server = start_embedded_server(settings_dir, [](const std::string&) {});
  sys::set_app_dir({});
  ASSERT_FALSE(server.first_data_file.empty());
  db::Target file = superuser(sys::Secrets::load(root).role_password("SYSTEM"));
  file.database = server.first_data_file;
  auto conn = db::open(file);
  pqxx::read_transaction tx(*conn);
  EXPECT_EQ(tx.exec1("select count(*) from ledger_acts a join ledger_grps g on g.code = a.type where g.parent = 24")[0]
                .as<int>(),
            3);
  EXPECT_EQ(tx.exec1("select count(*) from inventory where a_sqty > 0")[0].as<int>(), 6);
  EXPECT_EQ(tx.exec1("select package1 from super")[0].as<int>(), 1111);

  // A later start finds the file and makes none.
  EXPECT_TRUE(start_embedded_server(settings_dir, [](const std::string&) {}).first_data_file.empty());
}

// A clerk's role holds at most 30 sessions, yet the server's connections
// ran out before every role had its own: a few clerks holding theirs left
// the administrators of every firm on the server "UNABLE TO CONNECT". The
// program's own server is given room for every session its users' roles
// may open. Here with a small least number and room for one user added
// before the next start, so that three clerks fill what the server had:
// users added after a start that began the server make it restart with
// more at the next; a start that finds it running, others connected,
// leaves it running as it is.
TEST_F(EmbeddedServerTest, EveryFirmsAdministratorConnectsWhileTheClerksHoldAllTheirSessions) {
  const ConnectionRoom room{.least = 20, .spare_roles = 1};
  const auto quiet = [](const std::string&) {};
  sys::set_app_dir(PELM_SOURCE_DIR);  // the creation scripts of the tree
  server = start_embedded_server(settings_dir, quiet, room);
  ASSERT_FALSE(server.first_data_file.empty());
  const std::string sample = server.first_data_file;
  schema::create_data_file(system(),
                           {.database = "other2627", .firm_name = "OTHER PHARMA", .fy_start = "2026-04-01",
                            .fy_end = "2027-03-31", .admin_name = "boss", .admin_password = "boss-pw"},
                           sys::beside_program("createfile"));
  sys::set_app_dir({});
  const auto add_clerk = [&](const std::string& name) {
    auto admin = db::open(user(sample, "admin", "admin"));
    pqxx::work tx(*admin);
    tx.exec_params("select pelm_add_user($1, $2)", name, db::scram_verifier(name + "-pw"));
    tx.commit();
  };
  add_clerk("clerk1");
  add_clerk("clerk2");
  const int first = max_connections();

  // Another run starts while this one's workstation is connected: the
  // server keeps running as it is, and takes more at its next start.
  {
    auto other = db::open(system());
    const EmbeddedServer later = start_embedded_cluster(settings_dir, quiet, room);
    EXPECT_FALSE(later.started_here);
    EXPECT_EQ(max_connections(), first);
    pqxx::nontransaction tx(*other);
    EXPECT_NO_THROW(tx.exec("select 1")) << "the session was not ended";
    EXPECT_GT(sys::LocalCluster(later.cluster).written_max_connections(), first);
  }
  add_clerk("clerk3");  // one more before the next start
  for (int i = 0; i < 50 && other_sessions(server) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(stop_embedded_server_if_idle(server));
  server = start_embedded_server(settings_dir, quiet, room);
  EXPECT_TRUE(server.started_here);

  std::vector<std::unique_ptr<pqxx::connection>> held;
  for (const std::string name : {"clerk1", "clerk2", "clerk3"}) {
    SCOPED_TRACE(name);
    const db::Target clerk = user(sample, name, name + "-pw");
    int his = 0;
    std::string refused;
    for (int i = 0; i <= schema::kUserRoleSessions && refused.empty(); ++i) {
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
  EXPECT_NO_THROW(db::open(user(sample, "admin", "admin"))) << "this firm's administrator";
  EXPECT_NO_THROW(db::open(user("other2627", "boss", "boss-pw"))) << "another firm's administrator";
  EXPECT_NO_THROW(db::open(system())) << "the program's own session";
  held.clear();
}

// Seven clerks added after the server's start, four to the sample firm and
// three to another firm made after it too, each holding sessions until he
// is refused: each is refused only by his own role's bound, and both
// firms' administrators still open every session their own work may need,
// as the program's own session does.
void EmbeddedServerTest::seven_clerks_hold_all_their_sessions(const ConnectionRoom& room, bool started_again) {
  const auto quiet = [](const std::string&) {};
  sys::set_app_dir(PELM_SOURCE_DIR);  // the creation scripts of the tree
  server = start_embedded_server(settings_dir, quiet, room);
  ASSERT_FALSE(server.first_data_file.empty());
  const std::string sample = server.first_data_file;
  if (started_again) {
    for (int i = 0; i < 50 && other_sessions(server) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(stop_embedded_server_if_idle(server));
    server = start_embedded_server(settings_dir, quiet, room);
  }
  if (started_again) {
    for (int i = 0; i < 50 && other_sessions(server) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(stop_embedded_server_if_idle(server));
    server = start_embedded_server(settings_dir, quiet, room);
  }
  schema::create_data_file(system(),
                           {.database = "other2627", .firm_name = "OTHER PHARMA", .fy_start = "2026-04-01",
                            .fy_end = "2027-03-31", .admin_name = "boss", .admin_password = "boss-pw"},
                           sys::beside_program("createfile"));
  sys::set_app_dir({});

  struct Clerk {
    std::string file, name, admin, admin_password;
  };
  std::vector<Clerk> clerks;
  for (int i = 1; i <= 7; ++i) {
    clerks.push_back(i <= 4 ? Clerk{sample, "clerk" + std::to_string(i), "admin", "admin"}
                            : Clerk{"other2627", "clerk" + std::to_string(i), "boss", "boss-pw"});
    auto admin = db::open(user(clerks.back().file, clerks.back().admin, clerks.back().admin_password));
    pqxx::work tx(*admin);
    tx.exec_params("select pelm_add_user($1, $2)", clerks.back().name, db::scram_verifier(clerks.back().name + "-pw"));
    tx.commit();
  }

  // Opens sessions as `target` until the server refuses one.
  std::vector<std::unique_ptr<pqxx::connection>> held;
  const auto hold_until_refused = [&held](const db::Target& target, std::string& refused) {
    int his = 0;
    for (int i = 0; i <= schema::kUserRoleSessions && refused.empty(); ++i) {
      try {
        held.push_back(db::open(target));
        ++his;
      } catch (const db::DbError& e) {
        refused = e.details();
      }
    }
    return his;
  };
  for (const Clerk& clerk : clerks) {
    SCOPED_TRACE(clerk.name);
    std::string refused;
    EXPECT_EQ(hold_until_refused(user(clerk.file, clerk.name, clerk.name + "-pw"), refused),
              schema::kUserRoleSessions);
    EXPECT_NE(refused.find("too many connections for role"), std::string::npos) << refused;
  }
  for (const auto& [file, name, password] : {std::tuple<std::string, std::string, std::string>{sample, "admin", "admin"},
                                             {"other2627", "boss", "boss-pw"}}) {
    SCOPED_TRACE(name);
    std::string refused;
    EXPECT_EQ(hold_until_refused(user(file, name, password), refused), schema::kUserRoleSessions) << refused;
  }
  EXPECT_NO_THROW(db::open(system())) << "the program's own session";
  held.clear();
}

// The program's own server from its first start.
TEST_F(EmbeddedServerTest, SevenClerksAddedAfterTheFirstStartNeverShutAnAdministratorOut) {
  seven_clerks_hold_all_their_sessions({}, false);
  EXPECT_GE(max_connections(), sys::kLeastConnections);
}

// A server started again once its sample file is there, given just what
// its users' roles need and the room it keeps for users added before its
// next start: that room holds the seven and the other firm's
// administrator.
TEST_F(EmbeddedServerTest, SevenClerksAddedAfterAStartThatGaveJustTheNeededRoomNeverShutAnAdministratorOut) {
  seven_clerks_hold_all_their_sessions({.least = 20}, true);
}

// Sixty users' roles of the data files on the server: the server is given
// a session for each of their connections, and still starts. A role with no
// connection limit counts as one with the limit its file's upgrade gives it;
// the superuser's and roles that cannot log on are not counted. A number
// the server cannot start with leaves it running with the one it had.
TEST_F(EmbeddedServerTest, SixtyUsersRolesGetTheirConnectionsAndTheServerStillStarts) {
  server = start_embedded_cluster(settings_dir, [](const std::string&) {});
  EXPECT_GE(max_connections(), sys::kLeastConnections);
  int reserved = 0;
  {
    auto conn = db::open(system());
    pqxx::work tx(*conn);
    reserved = tx.exec1("select current_setting('superuser_reserved_connections')::int")[0].as<int>();
    tx.exec0("create role pelm_file_users nologin");
    for (int i = 1; i <= 60; ++i)
      tx.exec0("create role " + tx.quote_name("pelm_1." + std::to_string(i)) + " login connection limit " +
               (i == 60 ? std::string("-1") : std::to_string(schema::kUserRoleSessions)) + " in role pelm_file_users");
    tx.exec0("create role pelm_not_a_user nologin connection limit 500");
    tx.exec0("create role pelm_other_superuser login superuser connection limit 500");
    tx.commit();
  }
  for (int i = 0; i < 50 && other_sessions(server) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(stop_embedded_server_if_idle(server));
  std::vector<std::string> said;
  server = start_embedded_cluster(settings_dir, [&](const std::string& line) { said.push_back(line); });
  const int expected =
      60 * schema::kUserRoleSessions + reserved + kProgramSessions + ConnectionRoom{}.spare_roles * schema::kUserRoleSessions;
  EXPECT_EQ(max_connections(), expected);
  EXPECT_EQ(sys::LocalCluster(server.cluster).written_max_connections(), expected);
  EXPECT_EQ(said.back(), "Restarting the database server with " + std::to_string(expected) +
                             " connections for its users' roles");

  // The next start takes it from the settings: no restart.
  for (int i = 0; i < 50 && other_sessions(server) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(stop_embedded_server_if_idle(server));
  said.clear();
  server = start_embedded_cluster(settings_dir, [&](const std::string& line) { said.push_back(line); });
  EXPECT_EQ(max_connections(), expected);
  EXPECT_EQ(said.back().find("Restarting"), std::string::npos) << said.back();

  // A number the server cannot take: it runs on with the one it had.
  {
    auto conn = db::open(system());
    pqxx::nontransaction tx(*conn);
    tx.exec0("create role \"pelm_1.greedy\" login connection limit 262143 in role pelm_file_users");
  }
  for (int i = 0; i < 50 && other_sessions(server) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(stop_embedded_server_if_idle(server));
  said.clear();
  server = start_embedded_cluster(settings_dir, [&](const std::string& line) { said.push_back(line); });
  EXPECT_EQ(max_connections(), expected);
  EXPECT_EQ(said.back().rfind("The database server did not start with 262143 connections; it runs with " +
                                  std::to_string(expected) + ":\n",
                              0),
            0u)
      << said.back();
}

}  // namespace
}  // namespace pelm::app
