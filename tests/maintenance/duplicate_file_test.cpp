// Duplicating a data file into "newfile": every table equal to the
// original; refused while "newfile" exists (and that file kept), and behind
// a clerk's lock; the administrator only. "newfile" is one name on the server, so the tests of
// every test program take turns on it.
#include <gtest/gtest.h>

#include <chrono>

#include "maintenance/duplicate_ops.h"
#include "maintenance/table_contents.h"
#include "maintenance/year_fixture.h"
#include "platform/db/db_error.h"
#include "support/held_lock.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {

class DuplicateFileTest : public test::DataFileTest {
 protected:
  DuplicateFileTest() : server_(db::open(test::TestServer::get().system_target(db::kServerDatabase))) {
    pqxx::nontransaction tx(*server_);
    tx.exec("set lock_timeout = 0");  // a turn may take a while
    tx.exec("select pg_advisory_lock(774412)");
    test::drop_database(kDuplicateFileName);
  }
  ~DuplicateFileTest() override {
    test::drop_database(kDuplicateFileName);
    try {
      pqxx::nontransaction tx(*server_);
      tx.exec("select pg_advisory_unlock(774412)");
    } catch (const std::exception&) {
    }
  }
  DuplicateRequest request() const {
    return {.user = file.target(), .owner = test::TestServer::get().system_target(db::kServerDatabase),
            .data_file = file.name()};
  }
  std::unique_ptr<pqxx::connection> server_;
};

TEST_F(DuplicateFileTest, EveryTableOfTheCopyEqualsTheOriginal) {
  exec("insert into city (name, std) values ('KOCHI', '0484')");
  exec("insert into ledger_acts (code, name, type, opbal, op_dt) values (101, 'JOSE MEDICALS', 24, 250, '2026-04-01')");
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, p_rate, mrp, mrp_in, incl, tax_rate, ca_sale) "
       "values (1, 7, 2, 100, 10, 'B12', 80, 100, 105, 1, 5, 1)");
  exec("insert into bills (code, invt_ref, sqty, fqty, rate, unsaved, modify, instance, ca_sale) "
       "values (1, 1, 6, 1, 100, 4, 1, 2, 1)");
  exec("insert into outstandings (vno, v_type, party_act, ori_dr_amt, ca_sale) values (9, 'SR', 101, 700, 1)");
  exec("insert into daybok (vno, vdate, recact, payact, amount) values (9, '2026-05-01', 101, 2, 700)");
  exec("update super set package1 = 111");
  std::vector<QString> steps;
  const auto out = make_duplicate_file(request(), [&](const QString& s) { steps.push_back(s); });
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(out.message.toStdString(), "NEW FILE CREATED. EXIT FROM SOFTWARE.");
  EXPECT_EQ(steps.back().toStdString(), "VERIFICATION PROCESS STARTED");

  const auto original = test::table_contents(system());
  auto copy_conn = db::open(test::TestServer::get().system_target(kDuplicateFileName));
  const auto copy = test::table_contents(*copy_conn);
  ASSERT_EQ(copy.size(), original.size());
  for (const auto& [table, contents] : original) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(copy.count(table));
    EXPECT_EQ(copy.at(table), contents);
  }
  // Its own group of users, not the source file's, and its users' own
  // roles: the administrator logs on to it with his password as its user.
  pqxx::work tx(*copy_conn);
  EXPECT_NE(schema::file_group_role(tx), file.group());
  const db::Target copy_admin = test::TestServer::get().admin_target(kDuplicateFileName);
  EXPECT_NE(copy_admin.role, file.admin_role());
  EXPECT_NO_THROW(db::open(copy_admin));
  db::Target source_role = copy_admin;
  source_role.role = file.admin_role();
  EXPECT_THROW(db::open(source_role), std::exception) << "the source file's role gets nothing of the copy";
}

TEST_F(DuplicateFileTest, RefusedWhileNewfileExistsAndThatFileIsKept) {
  {
    pqxx::nontransaction tx(*server_);
    tx.exec0("create database newfile");
  }
  {
    auto c = db::open(test::TestServer::get().system_target(kDuplicateFileName));
    pqxx::work tx(*c);
    tx.exec("create table kept (x integer)");
    tx.commit();
  }
  const auto out = make_duplicate_file(request());
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.message.contains("ALREADY EXISTS")) << out.message.toStdString();
  auto c = db::open(test::TestServer::get().system_target(kDuplicateFileName));
  pqxx::work tx(*c);
  EXPECT_EQ(tx.exec1("select count(*) from pg_tables where tablename = 'kept'")[0].as<int>(), 1);
}

// A role the copy's administrator needs is taken on the server while the
// copy is made: the message names that role and says no duplicate was made.
TEST_F(DuplicateFileTest, ACopyWhoseUsersRoleIsTakenSaysSo) {
  std::string taken;
  const auto out = make_duplicate_file(request(), [&](const QString& step) {
    if (step != "DATABASE CREATED SUCCUSFULLY") return;
    pqxx::nontransaction tx(*server_);
    taken = tx.exec1("select 'pelm_' || oid || '.admin' from pg_database where datname = 'newfile'")[0].as<std::string>();
    tx.exec0("create role " + tx.quote_name(taken) + " createdb");
  });
  {
    pqxx::nontransaction tx(*server_);
    if (!taken.empty()) tx.exec0("drop role if exists " + tx.quote_name(taken));
  }
  ASSERT_FALSE(taken.empty());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "THE NAME " + taken +
                                           " OF THE ROLE OF A USER OF DATA FILE newfile IS TAKEN BY ANOTHER ROLE ON "
                                           "THE SERVER. NO DUPLICATE WAS MADE.");
  pqxx::nontransaction tx(*server_);
  EXPECT_TRUE(tx.exec("select 1 from pg_database where datname = 'newfile'").empty());
}

// A clerk who may post a journal holds the day book from his SQL client,
// in an open transaction: the copy waits for it no longer than a save
// would, says so in the save's words, and no "newfile" is made.
TEST_F(DuplicateFileTest, BehindAClerksLockOnTheDayBookSaysSoAndMakesNoFile) {
  const pelm::test::ShortLockWait short_wait;
  pelm::test::SecondUser clerk(conn(), file);
  clerk.allow({"mmul_jv"});  // the journal's window writes the day book
  auto holder = clerk.connect();
  const auto held =
      pelm::test::hold_at_most(*holder, "lock table daybok in access exclusive mode", std::chrono::seconds(5));
  const auto out = make_duplicate_file(request());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), db::kDumpHeldText) << out.details.toStdString();
  pqxx::nontransaction tx(*server_);
  EXPECT_TRUE(tx.exec("select 1 from pg_database where datname = 'newfile'").empty());
}

TEST_F(DuplicateFileTest, AClerkIsRefused) {
  pelm::test::SecondUser clerk(conn(), file);
  auto r = request();
  r.user = clerk.target();
  const auto out = make_duplicate_file(r);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "ONLY THE ADMINISTRATOR MAY MAKE A DUPLICATE FILE.");
  pqxx::nontransaction tx(*server_);
  EXPECT_TRUE(tx.exec("select 1 from pg_database where datname = 'newfile'").empty());
}

}  // namespace
}  // namespace pelm::maintenance
