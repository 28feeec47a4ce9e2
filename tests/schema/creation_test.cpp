// A new data file as the creation scripts make it: the firm header from the
// psql variables (a quote in the firm name stored as typed), one counter row,
// the administrator, the code-0 rows and the default chart of accounts.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "schema/data_file_creation.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

// Reads a new data file back through SQL and checks it against the values it was made with. The
// fixture tests query the file that DataFileTest supplies, through conn() or, where a column is
// closed to users, through system(). The two plain tests at the end use no fixture file: one
// checks the order of the script list, the other calls create_data_file itself, so it must also
// drop the database it made.
class NewFileTest : public test::DataFileTest {};

TEST_F(NewFileTest, HeaderCountersAndAdministrator) {
  pqxx::work tx(conn());
  auto super = tx.exec1("select co_name, dt1::text, dt2::text, package1 from super");
  EXPECT_EQ(super[0].as<std::string>(), "A B PHARMA");
  EXPECT_EQ(super[1].as<std::string>(), "2026-04-01");
  EXPECT_EQ(super[2].as<std::string>(), "2027-03-31");
  EXPECT_EQ(super[3].as<int>(), 1111);

  auto seq = tx.exec1("select vno, cash_bill_no, credit_bill_no, del_note_no, bills_code, inv_code from sequences");
  EXPECT_EQ(seq[0].as<int>(), 1);
  EXPECT_EQ(seq[1].as<int>(), 1);
  // The line counters hold the last code used, so an empty file shows 0, while the number series
  // above hold the next number and show 1.
  EXPECT_EQ(seq[4].as<int>(), 0);
  EXPECT_EQ(seq[5].as<int>(), 0);
  // Keep this last in the transaction: after a failed statement PostgreSQL refuses further queries
  // until a rollback.
  EXPECT_THROW(tx.exec0("insert into sequences default values"), pqxx::sql_error) << "a second counter row";
}

TEST_F(NewFileTest, AdministratorPasswordIsHashedAndTheRoleSignsOn) {
  // The lambda ends the system() transaction before the checks go on; the returned row keeps its
  // data.
  auto row = [&] {
    pqxx::work tx(system());  // the password column is closed to the users
    return tx.exec1("select user1, password from users where userid = 1");
  }();
  const auto name = row[0].as<std::string>();
  const auto hash = row[1].as<std::string>();
  EXPECT_NE(hash, test::kAdminPassword);
  EXPECT_TRUE(db::verifier_matches(hash, test::kAdminPassword));

  auto t = file.target();
  t.role = test::TestServer::get().role_of(file.name(), name);
  t.password = test::kAdminPassword;
  auto c = db::open(t);
  pqxx::work tx(*c);
  // The fixed accounts checked in FixedRowsAndDefaultChart number 32, so a complete chart passes
  // the bound of 30.
  EXPECT_EQ(tx.exec1("select count(*) from ledger_acts")[0].as<int>() > 30, true)
      << "the administrator reads the tables through the users' group";
}

TEST_F(NewFileTest, FixedRowsAndDefaultChart) {
  pqxx::work tx(conn());
  for (const char* t : {"salesman", "deliveryboy", "reps"})
    EXPECT_EQ(tx.exec1(std::string("select name from ") + t + " where code = 0")[0].as<std::string>(), "UNDEFINED") << t;
  EXPECT_EQ(tx.exec1("select count(*) from area where code = 0")[0].as<int>(), 1);

  // Every fixed account exists, in a group that exists, and user keys start above the fixed ranges.
  const int fixed[] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                       26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 100};
  for (int code : fixed) {
    // The inner join gives no row when either the account or the group its type names is missing,
    // so a size of 1 proves both.
    auto r = tx.exec_params("select g.code from ledger_acts a join ledger_grps g on g.code = a.type where a.code = $1",
                            code);
    EXPECT_EQ(r.size(), 1u) << "account " << code;
  }
  // With these ceilings the first free keys are 91 for a group and 101 for an account.
  EXPECT_LE(tx.exec1("select max(code) from ledger_grps")[0].as<int>(), 90);
  EXPECT_LE(tx.exec1("select max(code) from ledger_acts")[0].as<int>(), 100);
  EXPECT_EQ(tx.exec1("select name from ledger_acts where code = 34")[0].as<std::string>(), "PURCAHSE 4%");
  EXPECT_EQ(tx.exec1("select type from ledger_acts where code = 35")[0].as<int>(), 21);
  for (int parent : {23, 24, 25, 26, 37, 38})
    EXPECT_EQ(tx.exec_params1("select count(*) from ledger_grps where code = $1", parent)[0].as<int>(), 1) << parent;
}

TEST(CreationScripts, AreTakenInNumericOrder) {
  const auto scripts = creation_scripts(std::filesystem::path(PELM_SOURCE_DIR) / "createfile");
  ASSERT_GE(scripts.size(), 4u);
  // Position i must hold script i + 1, so a gap in the numbers fails too. Sorted as text, 10.sql
  // would come before 2.sql.
  for (std::size_t i = 0; i < scripts.size(); ++i) EXPECT_EQ(scripts[i].filename(), std::to_string(i + 1) + ".sql");
}

TEST(CreateDataFile, QuotedFirmNameIsStoredAsTypedAndBadValuesAreRefused) {
  auto& server = test::TestServer::get();
  // The process id keeps database and administrator names apart when test runs share a server.
  NewDataFile file{.database = "t_created_" + std::to_string(::getpid()),
                   .firm_name = "D'SOUZA & SONS; DROP TABLE users",
                   .fy_start = "2026-04-01",
                   .fy_end = "2027-03-31",
                   .package1 = 11,
                   .admin_name = "boss_" + std::to_string(::getpid()),
                   .admin_password = test::kAdminPassword};
  create_data_file(server.system_target(""), file, std::filesystem::path(PELM_SOURCE_DIR) / "createfile");
  {
    // The block closes this connection before the drop below, since PostgreSQL does not drop a
    // database with open sessions unless forced.
    auto c = db::open(server.system_target(file.database));
    pqxx::work tx(*c);
    EXPECT_EQ(tx.exec1("select co_name from super")[0].as<std::string>(), file.firm_name);
    EXPECT_EQ(tx.exec1("select package1 from super")[0].as<int>(), 11);
    // One row here also shows that the DROP TABLE text in the firm name was not run.
    EXPECT_EQ(tx.exec1("select count(*) from users")[0].as<int>(), 1);
  }
  EXPECT_THROW(create_data_file(server.system_target(""), file, std::filesystem::path(PELM_SOURCE_DIR) / "createfile"),
               db::DbError)
      << "the same name twice";
  test::drop_database(file.database);

  // Each case starts again from the valid file, so only the one changed field can cause the
  // refusal.
  NewDataFile bad = file;
  bad.database = "x\"; drop";
  EXPECT_THROW(validate(bad), std::invalid_argument);
  bad = file;
  bad.package1 = 2;
  EXPECT_THROW(validate(bad), std::invalid_argument);
  bad = file;
  // One day before fy_start, 2026-04-01.
  bad.fy_end = "2026-03-31";
  EXPECT_THROW(validate(bad), std::invalid_argument);
}

}  // namespace
}  // namespace pelm::schema
