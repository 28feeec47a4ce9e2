// Backup on demand and restore into a new data file, on the test server:
// a round trip keeps every table's rows; a failed dump leaves no file, and
// one behind another workstation's lock says so; a restore never goes over
// an existing data file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/db/role_password.h"
#include "schema/file_rights.h"
#include "maintenance/backup_ops.h"
#include "maintenance/restore_ops.h"
#include "maintenance/table_contents.h"
#include "platform/db/db_error.h"
#include "support/held_lock.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {
namespace fs = std::filesystem;

// Backups are made as SYSTEM.
sys::DumpSource source_of(const test::DataFile& file) {
  const auto t = file.system_target();
  return {.server = {t.host, t.port}, .database = file.name(), .role = t.role, .password = t.password};
}

bool database_exists(const std::string& name) {
  auto conn = db::open(test::TestServer::get().system_target(db::kServerDatabase));
  pqxx::nontransaction tx(*conn);
  return !tx.exec_params("select 1 from pg_database where datname = $1", name).empty();
}

// A file the test restored, with its users' roles and its group.
void drop(const std::string& name) { test::drop_database(name); }

// Signs on to `database` as its user `name` does at the log-on.
std::unique_ptr<pqxx::connection> sign_on(const std::string& database, const std::string& name,
                                          const std::string& password) {
  db::Target t = test::TestServer::get().system_target(database);
  t.role = test::TestServer::get().role_of(database, name);
  t.password = password;
  return db::open(t);
}

void add_user(pqxx::connection& admin, const std::string& name, const std::string& password) {
  pqxx::work tx(admin);
  tx.exec_params("select pelm_add_user($1, $2)", name, db::scram_verifier(password));
  tx.commit();
}

class BackupRestoreTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    // A few master rows and a document line with its stock lot.
    exec("insert into city (name, std) values ('KOCHI', '0484'), ('THRISSUR', '0487')");
    exec("insert into area (name, link) values ('MG ROAD', 1)");
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, "
         "tax_rate, tax_act, sale_act, stk_status) values (1, 7, 2, 100, 10, 'B12', '2027-06-01', 80, 100, 105, "
         "1, 5, 12, 2, 1)");
    exec("insert into bills (code, invt_ref, sqty, fqty, rate, unsaved, modify, instance) "
         "values (1, 1, 6, 1, 100, 0, 0, 1)");
    // Data file names hold digits and small letters only.
    restored = "r" + file.name();
    std::erase(restored, '_');
  }
  void TearDown() override { drop(restored); }

  RestoreRequest request(const QString& backup, const std::string& name) {
    return {.server = test::TestServer::get().system_target(db::kServerDatabase), .backup_file = backup.toStdString(),
            .new_name = QString::fromStdString(name)};
  }

  QTemporaryDir folder;
  std::string restored;
};

TEST_F(BackupRestoreTest, ARestoredFileHoldsTheSameRowsInEveryTable) {
  const QString backup = backup_file_path(folder.path(), "firm 2026-04-02 14-30-05");
  const auto outcome = take_backup(source_of(file), backup);
  ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
  EXPECT_EQ(fs::status(backup.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"firm 2026-04-02 14-30-05.backup"});

  std::vector<int> steps;
  const auto restore = restore_backup(request(backup, restored), [&](int step, const QString&) { steps.push_back(step); });
  ASSERT_TRUE(restore.ok) << restore.message.toStdString() << "\n" << restore.details.toStdString();
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));

  auto original = test::table_contents(system());
  db::Target target = test::TestServer::get().system_target(restored);
  auto restored_conn = db::open(target);
  auto copy = test::table_contents(*restored_conn);
  EXPECT_EQ(copy.size(), original.size());
  EXPECT_GE(original.at("city").rows, 2);
  EXPECT_GE(original.at("bills").rows, 1);
  for (const auto& [table, contents] : original) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(copy.count(table));
    EXPECT_EQ(copy.at(table), contents);
  }

  // The new file has the rights of a data file: its own users' group gets in
  // (not the group of the file the backup was taken from), nobody else, and
  // the functions that keep users belong to their own role again.
  pqxx::work tx(*restored_conn);
  const std::string group = schema::file_group_role(tx);
  EXPECT_NE(group, file.group());
  EXPECT_TRUE(tx.exec_params1("select has_database_privilege($2, $1, 'connect')", restored, group)[0].as<bool>());
  EXPECT_FALSE(tx.exec_params1("select has_database_privilege($2, $1, 'connect')", restored, file.group())[0].as<bool>());
  // Every user reads it; what a right's window writes, that right's role does.
  EXPECT_TRUE(tx.exec_params1("select has_table_privilege($1, 'bills', 'select')", group)[0].as<bool>());
  EXPECT_FALSE(tx.exec_params1("select has_table_privilege($1, 'bills', 'insert')", group)[0].as<bool>());
  EXPECT_TRUE(tx.exec1("select has_table_privilege('pelm_right:mnu_sale', 'bills', 'insert')")[0].as<bool>());
  EXPECT_EQ(tx.exec1("select pg_get_userbyid(proowner) from pg_proc where proname = 'pelm_add_user'")[0].as<std::string>(),
            "pelm_role_admin");
  EXPECT_FALSE(tx.exec_params1("select coalesce(datacl::text, '') ~ '(^|[{,])=' from pg_database where datname = $1",
                               restored)[0]
                   .as<bool>());
  // Its tables belong to the role that restored it, not to the roles recorded in the backup.
  EXPECT_EQ(tx.exec1("select tableowner from pg_tables where tablename = 'bills'")[0].as<std::string>(),
            target.role);
}

// Firm A's backup holds its clerk sita, whom A deleted since; firm B has a
// clerk sita of its own. The copy restored from A's backup is A's: its sita
// signs on with A's password, B's sita gets nothing of it.
TEST_F(BackupRestoreTest, ARestoredFilesUsersAreItsOwnAndNobodyElses) {
  add_user(conn(), "sita", "sita-of-a");
  const QString backup = backup_file_path(folder.path(), "firm a");
  ASSERT_TRUE(take_backup(source_of(file), backup).ok);
  {
    pqxx::work tx(conn());
    ASSERT_TRUE(tx.exec1("select pelm_drop_user(userid) from users where user1 = 'sita'")[0].as<bool>());
    tx.commit();
  }
  test::DataFile firm_b;
  auto b_admin = firm_b.connect();
  add_user(*b_admin, "sita", "sitaB-pw");

  const auto restore = restore_backup(request(backup, restored), {});
  ASSERT_TRUE(restore.ok) << restore.message.toStdString() << "\n" << restore.details.toStdString();
  EXPECT_THROW(sign_on(restored, "sita", "sitaB-pw"), std::exception) << "B's password opens nothing of A's copy";
  db::Target b_sita = firm_b.target();
  b_sita.role = test::TestServer::get().role_of(firm_b.name(), "sita");
  b_sita.password = "sitaB-pw";
  EXPECT_NO_THROW(db::open(b_sita));
  b_sita.database = restored;
  EXPECT_THROW(db::open(b_sita), std::exception) << "nor does B's sita's own role";
  EXPECT_NO_THROW(sign_on(restored, "sita", "sita-of-a")) << "the copy's own sita, with A's password";
  EXPECT_NO_THROW(sign_on(restored, test::kAdminName, test::kAdminPassword));
  EXPECT_THROW(sign_on(file.name(), "sita", "sita-of-a"), std::exception) << "A deleted her";
}

TEST_F(BackupRestoreTest, AFailedDumpLeavesNoFile) {
  auto source = source_of(file);
  source.database = "no_such_data_file";
  const QString backup = backup_file_path(folder.path(), "broken");
  const auto outcome = take_backup(source, backup);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.message.contains("no_such_data_file")) << outcome.message.toStdString();
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A clerk who may post a journal holds the day book from his SQL client,
// in an open transaction: the backup waits for it no longer than a save
// would, says so in the save's words, and leaves no file behind.
TEST_F(BackupRestoreTest, ABackupBehindAClerksLockOnTheDayBookSaysSoAndLeavesNoFile) {
  const test::ShortLockWait short_wait;
  test::SecondUser clerk(conn(), file);
  clerk.allow({"mmul_jv"});  // the journal's window writes the day book
  auto holder = clerk.connect();
  const auto held = test::hold_at_most(*holder, "lock table daybok in access exclusive mode", std::chrono::seconds(5));
  const auto outcome = take_backup(source_of(file), backup_file_path(folder.path(), "behind a lock"));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message.toStdString(), db::kDumpHeldText) << outcome.details.toStdString();
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackupRestoreTest, AFailedDumpKeepsTheOlderFileOfTheSameName) {
  const QString backup = backup_file_path(folder.path(), "daily");
  ASSERT_TRUE(take_backup(source_of(file), backup).ok);
  const QByteArray before = [&] {
    QFile f(backup);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  auto source = source_of(file);
  source.database = "no_such_data_file";
  EXPECT_FALSE(take_backup(source, backup).ok);
  QFile f(backup);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"daily.backup"});
}

TEST_F(BackupRestoreTest, ARestoreOntoAnExistingDataFileIsRefusedAndChangesNothing) {
  const QString backup = backup_file_path(folder.path(), "firm");
  ASSERT_TRUE(take_backup(source_of(file), backup).ok);
  ASSERT_TRUE(restore_backup(request(backup, restored)).ok);
  auto existing = db::open(test::TestServer::get().system_target(restored));
  {
    pqxx::work tx(*existing);
    tx.exec0("insert into city (name) values ('AFTER THE RESTORE')");
    tx.exec0("delete from bills");
    tx.commit();
  }
  const auto before = test::table_contents(*existing);

  // The second restore under the same name goes nowhere.
  const auto outcome = restore_backup(request(backup, restored));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message.toStdString(),
            "DATA FILE " + restored + " ALREADY EXISTS. A BACKUP IS RESTORED INTO A NEW DATA FILE ONLY.");
  EXPECT_EQ(test::table_contents(*existing), before);
  EXPECT_TRUE(database_exists(restored));
}

TEST_F(BackupRestoreTest, ABadBackupOrNameMakesNoDataFile) {
  const QString not_a_dump = QDir(folder.path()).filePath("notes.backup");
  {
    QFile f(not_a_dump);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a dump\n");
  }
  auto outcome = restore_backup(request(not_a_dump, restored));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "THE BACKUP FILE COULD NOT BE READ.");
  EXPECT_FALSE(outcome.details.isEmpty());
  EXPECT_FALSE(database_exists(restored));

  for (const char* bad : {"", "Firm", "firm 2026", "firm;drop", "a-b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(restore_backup(request(not_a_dump, bad)).ok);
  }
}

TEST_F(BackupRestoreTest, ARestoreIntoANameWhoseGroupSomebodyHoldsIsRefusedAndMakesNothing) {
  const QString backup = backup_file_path(folder.path(), "firm");
  ASSERT_TRUE(take_backup(source_of(file), backup).ok);
  // A user of this file named like the group the restored file would get.
  const std::string squatter = "pelm_" + restored + "_users";
  exec("create role " + conn().quote_name(squatter) + " login password 'squat'");
  exec("grant " + conn().quote_name(file.group()) + " to " + conn().quote_name(squatter));

  const auto outcome = restore_backup(request(backup, restored));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message.toStdString(), "THE NAME OF THE GROUP ROLE OF DATA FILE " + restored +
                                               " IS TAKEN BY ANOTHER ROLE ON THE SERVER. NOTHING WAS RESTORED.");
  EXPECT_TRUE(outcome.details.contains("it can log in")) << outcome.details.toStdString();
  EXPECT_FALSE(database_exists(restored));
  pqxx::work tx(system());
  EXPECT_EQ(tx.exec_params1("select count(*) from pg_auth_members m join pg_roles r on r.oid = m.member "
                            "where r.rolname = $1", squatter)[0].as<int>(), 1);
  tx.exec0("drop role " + tx.quote_name(squatter));
  tx.commit();
}

// The role one of the restored file's users would sign on as is taken, by
// a role with powers that somebody made while the backup was being
// restored: the message names that role, not the file's group.
TEST_F(BackupRestoreTest, ARestoreWhoseUsersRoleIsTakenNamesThatRole) {
  const QString backup = backup_file_path(folder.path(), "firm");
  ASSERT_TRUE(take_backup(source_of(file), backup).ok);
  std::string taken;
  const auto outcome = restore_backup(request(backup, restored), [&](int step, const QString&) {
    if (step != kRestoreSteps) return;
    pqxx::work tx(system());
    taken = tx.exec_params1("select 'pelm_' || oid || '.admin' from pg_database where datname = $1", restored)[0]
                .as<std::string>();
    tx.exec0("create role " + tx.quote_name(taken) + " createdb");
    tx.commit();
  });
  exec("drop role if exists " + conn().quote_name(taken));
  ASSERT_FALSE(taken.empty());
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message.toStdString(), "THE NAME " + taken + " OF THE ROLE OF A USER OF DATA FILE " + restored +
                                               " IS TAKEN BY ANOTHER ROLE ON THE SERVER. NOTHING WAS RESTORED.");
  EXPECT_FALSE(database_exists(restored));
}

TEST_F(BackupRestoreTest, AStaleTemporaryFileGoesAtTheNextBackupOneBeingWrittenStays) {
  // Left by a program killed during its dump; another dump is being written.
  const fs::path dir = folder.path().toStdString();
  const fs::path stale = dir / "firm 2026-04-01 10-00-00.backup.part";
  const fs::path busy = dir / "firm 2026-04-01 11-00-00.backup.part";
  const fs::path other = dir / "notes.part";
  for (const auto& p : {stale, busy, other}) std::ofstream(p) << "partial dump";
  const int busy_fd = ::open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy_fd, LOCK_EX | LOCK_NB), 0);

  ASSERT_TRUE(take_backup(source_of(file), backup_file_path(folder.path(), "daily")).ok);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(other)) << "only the temporary files of dumps";
  ::close(busy_fd);
  EXPECT_EQ(sys::remove_stale_dumps(dir), 1);
  EXPECT_FALSE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(dir / "daily.backup"));
}

TEST(BackupNames, SuggestedNameSpaceAndSizes) {
  EXPECT_EQ(suggested_backup_name("firm1011", QDateTime(QDate(2010, 4, 2), QTime(14, 30, 5))),
            "firm10112010-04-02 14-30-05");
  EXPECT_EQ(backup_file_path("/b", "x.backup"), "/b/x.backup.backup");  // used as typed
  EXPECT_EQ(size_in_kb(2048), "2.0000");
  EXPECT_EQ(size_in_kb(1000), "0.9766");
  EXPECT_EQ(name_keys_only("Abc 2011"), "bc2011");

  QTemporaryDir dir;
  const qint64 mb = 1024 * 1024;
  EXPECT_EQ(check_backup_target(dir.path(), "x", 9 * mb), QString("INSUFFICIENT SPACE "));
  EXPECT_EQ(check_backup_target(dir.path(), "x", 11 * mb), std::nullopt);
  EXPECT_EQ(check_backup_target(dir.path() + "/missing", "x", 11 * mb), QString("SELECT PROPER DRIVE"));
  EXPECT_TRUE(check_backup_target(dir.path(), "", 11 * mb).has_value());
  EXPECT_TRUE(check_backup_target(dir.path(), "../x", 11 * mb).has_value());
}

}  // namespace
}  // namespace pelm::maintenance
