// The embedded server of a single workstation, made in a temporary folder:
// it listens on its socket only, in a folder only its owner can enter, and
// its superuser has a random password kept in an owner-only settings file.
// It is stopped at the end only when nobody else is connected. The folder
// above the data folder keeps its owner and mode; one that is not fit to
// hold the password file is refused, nothing made or changed, and the
// program's start says why on the terminal as well as in its message. The
// backups folder is made with the data folder, and the backup window opens
// at it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/shared/messages.h"
#include "embedded_server.h"
#include "maintenance/register_windows.h"
#include "platform/db/connection.h"
#include "platform/system/app_paths.h"
#include "platform/system/tool_runner.h"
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

}  // namespace
}  // namespace pelm::app
