#include <gtest/gtest.h>

#include <algorithm>

#include "core/startup/data_file_list.h"
#include "core/startup/logon.h"
#include "startup_fixture.h"

namespace pelm::test {
namespace {

// A database made for one test and dropped after it.
struct ExtraDatabase {
  std::string name;
  ExtraDatabase(std::string n, const std::string& template_db) : name(std::move(n)) {
    auto c = db::open(TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    tx.exec0("create database " + tx.quote_name(name) +
             (template_db.empty() ? std::string() : " template " + tx.quote_name(template_db)));
  }
  ~ExtraDatabase() {
    try {
      auto c = db::open(TestServer::get().system_target(db::kServerDatabase));
      pqxx::nontransaction tx(*c);
      tx.exec0("drop database if exists " + tx.quote_name(name));
    } catch (...) {
    }
  }
};

const core::DataFileRow* find_row(const core::DataFileListing& l, const std::string& name) {
  auto it = std::find_if(l.rows.begin(), l.rows.end(),
                         [&](const auto& r) { return r.database == QString::fromStdString(name); });
  return it == l.rows.end() ? nullptr : &*it;
}

using DataFileListTest = StartupTest;

TEST_F(DataFileListTest, ListsOnlyFirmsOfThisProgramWithNameAndYear) {
  exec("update super set co_name = 'Lotus Pharma', dt1 = '2024-04-01', dt2 = '2025-03-31', package1 = 11");

  DataFile other_kind;  // a firm header of another program
  {
    auto c = other_kind.connect_system();
    pqxx::work tx(*c);
    tx.exec0("update super set package1 = 5");
    tx.commit();
  }
  DataFile no_package;  // super without a readable package1 row
  {
    auto c = no_package.connect_system();
    pqxx::work tx(*c);
    tx.exec0("set local session_replication_role = replica");  // past the rule that keeps the firm's row
    tx.exec0("delete from super");
    tx.commit();
  }
  ExtraDatabase plain("plain_" + file.name(), "");                   // no super at all
  ExtraDatabase named("x_template_" + file.name(), template_database());  // a firm, but a template's name

  const auto listing = core::list_data_files(test_address(), secrets);

  const auto* row = find_row(listing, file.name());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->company, "LOTUS PHARMA");
  EXPECT_EQ(row->financial_year(), "01/04/24 TO 31/03/25");
  EXPECT_EQ(row->package1, 11);
  for (const auto& excluded : {other_kind.name(), no_package.name(), plain.name, named.name})
    EXPECT_EQ(find_row(listing, excluded), nullptr) << excluded;

  // data_files is filled before the firm filter, templates and the
  // server's own database left out.
  if (listing.data_files.size() < core::kMaxDataFiles) {
    EXPECT_TRUE(listing.data_files.contains(QString::fromStdString(other_kind.name())));
    EXPECT_TRUE(listing.data_files.contains(QString::fromStdString(plain.name)));
  }
  EXPECT_FALSE(listing.data_files.contains(QString::fromStdString(named.name)));
  EXPECT_FALSE(listing.data_files.contains("postgres"));
  EXPECT_FALSE(listing.data_files.contains(template_database()));
  EXPECT_LE(listing.data_files.size(), core::kMaxDataFiles);
}

// The fault: a data file that kept its regime in the older column `package`
// was silently left out of the list, so it could not be logged on to.
TEST_F(DataFileListTest, AnOlderHeadersPackageColumnBecomesPackage1WithItsRegime) {
  DataFile older;  // regime 2 in the older column
  {
    auto c = older.connect_system();
    pqxx::work tx(*c);
    tx.exec0("alter table super rename column package1 to package");
    tx.exec0("update super set package = 111, co_name = 'Older Pharma'");
    tx.commit();
  }
  DataFile both;  // the older column beside the new one: the new one holds the regime
  {
    auto c = both.connect_system();
    pqxx::work tx(*c);
    tx.exec0("alter table super add column package smallint default 5");
    tx.exec0("update super set package1 = 1111");
    tx.commit();
  }
  const auto columns = [](DataFile& f) {
    auto c = f.connect();
    pqxx::read_transaction tx(*c);
    return tx.exec1("select string_agg(column_name, ',' order by column_name) from information_schema.columns "
                    "where table_name = 'super' and column_name like 'package%'")[0]
        .as<std::string>();
  };

  // (Whether a listing over the network leaves the files as they stand is
  // not asked here: any test listing the server's files meanwhile, as the
  // tests beside this one do, brings the older file up to date first.)
  const auto listing = core::list_data_files(test_address(), secrets);
  const auto* row = find_row(listing, older.name());
  ASSERT_NE(row, nullptr) << "the older file is listed";
  EXPECT_EQ(row->package1, 111);
  EXPECT_EQ(row->company, "OLDER PHARMA");
  EXPECT_EQ(columns(older), "package1");
  const core::LogOnWindowData logon = core::load_log_on(test_address(), secrets, QString::fromStdString(older.name()));
  EXPECT_TRUE(logon.ok) << logon.notice.text.toStdString();
  EXPECT_EQ(logon.vat_regime, 2);

  const auto* kept = find_row(listing, both.name());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->package1, 1111);
  EXPECT_EQ(columns(both), "package1");
}

TEST(DataFileCandidates, ServerDatabasesAndTemplatesAreNeverDataFiles) {
  struct Case {
    const char* name;
    bool candidate;
  } cases[] = {{"edb", false},       {"mgmtsvr", false},   {"postgres", false}, {"template1", false},
               {"pelm_template", false}, {"Template9", true}, {"pharma2425", true}, {"EDB", true}};
  for (const auto& c : cases) EXPECT_EQ(core::is_candidate_database(c.name), c.candidate) << c.name;
}

TEST(DataFileListing, UnreachableServerThrows) {
  sys::ServerAddress nowhere{"/nonexistent-socket-folder", 1};
  EXPECT_THROW(core::list_data_files(nowhere, sys::Secrets{}), std::exception);
}

}  // namespace
}  // namespace pelm::test
