// A user of an older release's file whose row holds his password in the
// clear, and who signed on as a server role of his name: his role of the
// file takes that role's password, and his row keeps it as a verifier, so
// every later run of the file's rights (another upgrade, the next year's
// file, a restore) still lets him log on.
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <filesystem>

#include "maintenance/backup_ops.h"
#include "maintenance/restore_ops.h"
#include "maintenance/year_fixture.h"
#include "maintenance/year_ops.h"
#include "platform/db/role_password.h"
#include "schema/file_rights.h"

namespace pelm::maintenance {
namespace {

class OlderUsersTest : public ::testing::Test {
 protected:
  OlderUsersTest() : name_("old_" + file.name()), restored_("r" + file.name()) {}
  ~OlderUsersTest() override {
    test::drop_database(restored_);
    try {
      auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
      pqxx::nontransaction tx(*c);
      tx.exec0("drop role if exists " + tx.quote_name(name_));
    } catch (const std::exception&) {
    }
  }

  void rights_run() {
    auto c = db::open(file.system_target());
    schema::adopt_file_group(*c);
  }

  bool signs_on(const std::string& database) {
    db::Target t = test::TestServer::get().system_target(database);
    t.role = test::TestServer::get().role_of(database, name_);
    t.password = "old-pw";
    try {
      db::open(t);
      return true;
    } catch (const std::exception& e) {
      ADD_FAILURE() << database << ": " << e.what();
      return false;
    }
  }

  test::LetterFile file;
  std::string name_, restored_;
};

TEST_F(OlderUsersTest, AClearPasswordRowKeepsTheOldRolesPasswordThroughEveryRightsRun) {
  {
    // The file as the older release left it: his row with the password in
    // the clear, his role named like him in the file's group.
    auto c = db::open(file.system_target());
    pqxx::work tx(*c);
    tx.exec0("create role " + tx.quote_name(name_) + " login password " + tx.quote(db::scram_verifier("old-pw")));
    tx.exec0("grant " + tx.quote_name(schema::file_group_role(tx)) + " to " + tx.quote_name(name_));
    tx.exec_params0("insert into users (userid, user1, password) values (7, $1, 'old-pw')", name_);
    tx.commit();
  }
  rights_run();  // the log-on's upgrade
  rights_run();  // and any later one
  EXPECT_TRUE(signs_on(file.name()));
  {
    auto c = db::open(file.system_target());
    pqxx::read_transaction tx(*c);
    EXPECT_TRUE(db::verifier_matches(tx.exec1("select password from users where userid = 7")[0].as<std::string>(),
                                     "old-pw"));
    EXPECT_FALSE(tx.exec_params1("select exists (select 1 from pg_roles where rolname = $1)", name_)[0].as<bool>())
        << "the shared role went";
  }

  const auto next = make_next_year_file({.user = file.target(),
                                         .owner = test::TestServer::get().system_target(db::kServerDatabase),
                                         .data_file = file.name(),
                                         .fy_start = QDate(2026, 4, 1),
                                         .fy_end = QDate(2027, 3, 31),
                                         .tax = NewYearTax::FiveFourteen,
                                         .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile"});
  ASSERT_TRUE(next.ok) << next.message.toStdString();
  EXPECT_TRUE(signs_on(file.next_year()));

  QTemporaryDir folder;
  const QString backup = backup_file_path(folder.path(), "older");
  const auto t = file.system_target();
  ASSERT_TRUE(take_backup({.server = {t.host, t.port}, .database = file.name(), .role = t.role, .password = t.password},
                          backup)
                  .ok);
  const auto restore = restore_backup({.server = test::TestServer::get().system_target(db::kServerDatabase),
                                       .backup_file = backup.toStdString(),
                                       .new_name = QString::fromStdString(restored_)});
  ASSERT_TRUE(restore.ok) << restore.message.toStdString() << restore.details.toStdString();
  EXPECT_TRUE(signs_on(restored_));
}

}  // namespace
}  // namespace pelm::maintenance
