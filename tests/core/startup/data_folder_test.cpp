// "Delete Datafile" takes the file's group with it. "Create Data Folder": the cluster it makes has no built-in password and
// lets nobody else on the machine in. SYSTEM's password is random, kept in
// owner-only files; the server listens on its socket in a private folder
// only, or, for other workstations, on the address given, with
// scram-sha-256 for everyone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/shared/messages.h"
#include "core/startup/server_tools.h"
#include "core/startup/welcome_window.h"
#include "core/startup/startup_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/role_password.h"
#include "platform/system/local_cluster.h"
#include "platform/system/tool_runner.h"

namespace pelm::core {
namespace {
namespace fs = std::filesystem;

// Makes real clusters and looks at them from outside, by signing on, asking the server for its
// settings and reading file permissions. SetUp gives a test its own temporary folder and a port
// the kernel had free; the tests then call create_data_folder directly or press the window's
// buttons, and the helpers try the resulting server by socket, by TCP and as another user.
// TearDown has to stop the server before its files go. The last test uses the shared test server
// instead and checks that deleting a data file leaves neither its database nor its roles.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port asks the kernel to choose an unused port; getsockname then reads back
  // which one it gave.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(fd);
  // The port comes back in network byte order: bytes 0x15 0x38 are 21 * 256 + 56 = 5432.
  return ntohs(a.sin_port);
}

// Mode 0600, compared for equality, so one extra group or other bit fails the test.
const fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pelm-folder-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    // mkdtemp leaves mode 0700; this makes it 0711, so others can pass through to a path they know
    // but cannot list the folder. A refusal of another user further down is then not this folder's
    // doing.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);  // the server's owner passes
    settings = root / "8.3txt";
    fs::create_directories(settings);
    port = free_port();
  }
  void TearDown() override {
    // Found again by its data folder alone, so the server is stopped whether the test or the
    // window started it.
    sys::LocalCluster cluster({.data_dir = root / "pelmdata"});
    if (cluster.running()) cluster.stop();
    // With an error_code, remove_all reports a failure here instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A host that begins with a slash is taken by libpq as a socket folder; the port still counts
  // then, as it is part of the socket file's name.
  db::Target at(const std::string& host, const std::string& password) const {
    return {.host = host, .port = port, .database = db::kServerDatabase, .role = "SYSTEM", .password = password,
            .connect_timeout_s = 3};
  }
  // A wrong password, a closed port and a timeout all give false, so a refusal means something
  // only beside a sign-on that succeeds on the same server.
  bool signs_on(const std::string& host, const std::string& password) const {
    try {
      db::open(at(host, password));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  // psql run by another user of the machine (root only can try it).
  bool other_user_signs_on(const std::string& host, const std::string& password) const {
    // -w makes psql fail rather than wait at a password prompt, and -X keeps a psqlrc out of the
    // result. The password goes through the environment because arguments show in process
    // listings.
    auto r = sys::run_tool({.program = sys::find_server_tool("psql"),
                            .arguments = {"-X", "-w", "-h", host, "-p", std::to_string(port), "-U", "SYSTEM", "-d",
                                          "postgres", "-c", "select 1"},
                            .environment = {{"PGPASSWORD", password}, {"PGCONNECT_TIMEOUT", "3"}},
                            .run_as_user = "nobody",
                            .timeout = std::chrono::seconds(20)});
    return r.ok();
  }
  // Counts the offending lines of pg_hba.conf, so a single "trust" line gives 1 and fails. A line
  // that cannot be parsed has a null auth_method, which the comparison would pass over; the test
  // on error catches it.
  void expect_only_scram(const std::string& host, const std::string& password) const {
    auto conn = db::open(at(host, password));
    pqxx::nontransaction tx(*conn);
    // Besides the lines that keep the data files' users out of the server's
    // own databases.
    EXPECT_EQ(tx.exec1("select count(*) from pg_hba_file_rules where (auth_method <> 'scram-sha-256' "
                       "and not (auth_method = 'reject' and user_name = '{+pelm_file_users}' "
                       "and database = '{postgres,template0,template1}')) or error is not null")[0]
                  .as<int>(),
              0);
    // Decides how passwords set later are stored; one stored as md5 could not pass a scram-sha-256
    // line.
    EXPECT_EQ(tx.exec1("show password_encryption")[0].as<std::string>(), "scram-sha-256");
  }

  fs::path root, settings;
  int port = 0;
};

TEST_F(DataFolderTest, ForThisWorkstationOnlyTheSocketInAPrivateFolderAndARandomPassword) {
  const std::string built_in = sys::Secrets::defaults().at("role.SYSTEM");
  const DataFolder made = create_data_folder({.folder = root, .port = port}, settings);
  const fs::path socket = root / "pelmdata" / "socket";
  EXPECT_EQ(made.data_dir, root / "pelmdata");
  EXPECT_EQ(made.address.host, socket.string());
  EXPECT_EQ(made.password.size(), 32u);
  EXPECT_NE(made.password, built_in);

  // Kept owner-only beside the data folder and in this workstation's settings, which now point at it.
  for (const fs::path& dir : {root, settings}) {
    SCOPED_TRACE(dir.string());
    EXPECT_EQ(fs::status(dir / "pelm.conf").permissions(), kOwnerOnly);
    EXPECT_EQ(sys::Secrets::load(dir).role_password("SYSTEM"), made.password);
  }
  EXPECT_EQ(sys::read_server_address(settings).host, socket.string());
  EXPECT_EQ(sys::read_server_address(settings).port, port);
  EXPECT_EQ(fs::status(socket).permissions(), fs::perms::owner_all);

  EXPECT_TRUE(signs_on(socket.string(), made.password));
  // Shows that the socket really asks for the password: under "trust" any password would do.
  EXPECT_FALSE(signs_on(socket.string(), built_in));
  EXPECT_FALSE(signs_on("127.0.0.1", made.password)) << "no TCP";
  expect_only_scram(socket.string(), made.password);
  {
    auto conn = db::open(at(socket.string(), made.password));
    pqxx::nontransaction tx(*conn);
    EXPECT_EQ(tx.exec1("show listen_addresses")[0].as<std::string>(), "");
  }
  // Only root can run psql as another user, so other runs leave these checks out.
  if (sys::running_as_root()) {
    EXPECT_FALSE(other_user_signs_on(socket.string(), built_in));
    EXPECT_FALSE(other_user_signs_on(socket.string(), made.password)) << "the socket's folder is closed to him";
  }
}

TEST_F(DataFolderTest, ForOtherWorkstationsTheGivenAddressWithScramOnly) {
  const std::string built_in = sys::Secrets::defaults().at("role.SYSTEM");
  // The loopback address stands for a network one, so TCP can be tried without a second machine.
  const DataFolder made = create_data_folder({.folder = root, .port = port, .listen_address = "127.0.0.1"}, settings);
  EXPECT_TRUE(signs_on("127.0.0.1", made.password));
  EXPECT_FALSE(signs_on("127.0.0.1", built_in));
  EXPECT_FALSE(signs_on("127.0.0.1", ""));
  expect_only_scram("127.0.0.1", made.password);
  {
    auto conn = db::open(at("127.0.0.1", made.password));
    pqxx::nontransaction tx(*conn);
    EXPECT_EQ(tx.exec1("show listen_addresses")[0].as<std::string>(), "127.0.0.1");
    // A workstation gone from the network leaves no sessions counted
    // against its user's role for longer than about two minutes.
    EXPECT_EQ(tx.exec1("show tcp_keepalives_idle")[0].as<std::string>(), "60");
    // 60 s of silence, then 6 probes 10 s apart: 60 + 6 * 10 = 120 s until the server drops the
    // connection.
    EXPECT_EQ(tx.exec1("show tcp_keepalives_interval")[0].as<std::string>(), "10");
    EXPECT_EQ(tx.exec1("show tcp_keepalives_count")[0].as<std::string>(), "6");
  }
  // This workstation itself goes through the socket.
  EXPECT_EQ(sys::read_server_address(settings).host, (root / "pelmdata" / "socket").string());
  if (sys::running_as_root()) {
    EXPECT_FALSE(other_user_signs_on("127.0.0.1", built_in));
    EXPECT_TRUE(other_user_signs_on("127.0.0.1", made.password)) << "a workstation given the password gets in";
  }
}

TEST_F(DataFolderTest, AnAddressThatIsNoIpAddressMakesNothing) {
  // PostgreSQL itself would take "*" and "localhost" as listen addresses; here they are refused
  // too. The third value would close a quoted setting and add a line of its own to a configuration
  // file, and the last has a part above 255.
  for (const char* bad : {"*", "localhost", "127.0.0.1'\nssl = off\n#", "10.0.0.300"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(create_data_folder({.folder = root, .port = port, .listen_address = bad}, settings),
                 std::runtime_error);
    // The values share one folder, so the refusal must come before anything is written.
    EXPECT_FALSE(fs::exists(root / "pelmdata"));
    EXPECT_FALSE(fs::exists(settings / "pelm.conf"));
  }
}

TEST_F(DataFolderTest, TheWindowShowsThePasswordOnceWhenOtherWorkstationsAreToReachTheServer) {
  // Both files must exist before the window is built on this folder. The test types no port into
  // the dialog, yet the message has to name this one.
  std::ofstream(settings / "port.txt") << port << "\n";
  std::ofstream(settings / "adrs.txt") << "192.0.2.1\n";
  core::MessageRecorder messages;
  core::WelcomeWindow w(settings, sys::Secrets::load(settings), 0);
  w.show();
  bool filled = false;
  // Queued before the click on Command5, because that click does not return until the dialog is
  // done; this runs inside the dialog's own event loop.
  QTimer::singleShot(0, &w, [&] {
    auto* dialog = w.findChild<QDialog*>("inst_dbserver");
    // Leaves filled false, so the assertion after the click reports the missing dialog.
    if (!dialog) return;
    dialog->findChild<QLineEdit*>("Drive1")->setText(QString::fromStdString(root.string()));
    auto* address = dialog->findChild<QLineEdit*>("txt_address");
    EXPECT_FALSE(address->isEnabled()) << "the socket only, unless asked";
    dialog->findChild<QCheckBox*>("chk_network")->setChecked(true);
    EXPECT_TRUE(address->isEnabled());
    QTest::keyClicks(address, "127.0.0.1");
    filled = true;
    if (!qEnvironmentVariable("PELM_SCREENSHOT_DIR").isEmpty())
      dialog->grab().save(qEnvironmentVariable("PELM_SCREENSHOT_DIR") + "/inst_dbserver.png");
    QTest::mouseClick(dialog->findChild<QPushButton*>("Command1"), Qt::LeftButton);
  });
  QTest::mouseClick(w.findChild<QPushButton*>("Command5"), Qt::LeftButton);
  ASSERT_TRUE(filled);

  const std::string password = sys::Secrets::load(root).role_password("SYSTEM");
  // Must stop here on failure: with an empty password the search for "role.SYSTEM=" below would
  // prove little.
  ASSERT_EQ(password.size(), 32u);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_TRUE(messages.last()->text.startsWith("DATA FOLDER " + QString::fromStdString((root / "pelmdata").string()) +
                                               " CREATED AND THE SERVER STARTED."));
  EXPECT_TRUE(messages.last()->text.contains("REACH IT AT 127.0.0.1, PORT " + QString::number(port)));
  EXPECT_TRUE(messages.last()->text.contains(QString::fromStdString("role.SYSTEM=" + password)));
  EXPECT_TRUE(messages.last()->details.isEmpty());
  // From now on this workstation lists the new server over its socket.
  EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->text().toStdString(), (root / "pelmdata" / "socket").string());
  EXPECT_TRUE(signs_on("127.0.0.1", password));
}

TEST(DeleteDataFile, TheFilesGroupAndItsUsersRolesGoWithIt) {
  test::DataFile doomed;
  std::string clerk;
  {
    // The block closes this connection before the delete, since PostgreSQL does not drop a
    // database that still has sessions unless forced.
    auto c = doomed.connect();
    pqxx::work tx(*c);
    tx.exec_params("select pelm_add_user($1, $2)", "clerk", db::scram_verifier("pw"));
    // Asked now, because the function that knows the role's name lives in the database about to
    // go.
    clerk = tx.exec1("select pelm_user_role('clerk')")[0].as<std::string>();
    tx.commit();
  }
  delete_data_file(test::test_address(), sys::Secrets(), QString::fromStdString(doomed.name()));
  auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
  pqxx::nontransaction tx(*c);
  auto count = [&](const std::string& sql, const std::string& name) { return tx.exec_params1(sql, name)[0].as<int>(); };
  EXPECT_EQ(count("select count(*) from pg_database where datname = $1", doomed.name()), 0);
  // Roles belong to the whole server, so dropping the database alone would leave these three
  // behind.
  for (const std::string& role : {doomed.group(), clerk, doomed.admin_role()})
    EXPECT_EQ(count("select count(*) from pg_roles where rolname = $1", role), 0) << role;
}

}  // namespace
}  // namespace pelm::core
