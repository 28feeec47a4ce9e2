// The table maintenance: sparse indexes are rebuilt, compact ones are left
// alone, half-built leftovers of an interrupted rebuild are dropped, and a
// run can be stopped between statements.
#include <gtest/gtest.h>

#include <atomic>

#include "core/startup/table_maintenance.h"
#include "support/test_server.h"

namespace pelm::test {
namespace {

class TableMaintenanceTest : public DataFileTest {
 protected:
  TableMaintenanceTest() {
    // Two tables of 60,000 rows; in `sparse_rows` nine rows in ten go, which
    // leaves every leaf page of its indexes a tenth full.
    exec("create table sparse_rows (id integer primary key, v integer not null);"
         "create index sparse_rows_v on sparse_rows (v);"
         "insert into sparse_rows select g, g from generate_series(1, 60000) g;"
         "delete from sparse_rows where id % 10 <> 0;"
         "create table compact_rows (id integer primary key, v integer not null);"
         "insert into compact_rows select g, g from generate_series(1, 60000) g;");
    pqxx::nontransaction(system()).exec0("vacuum sparse_rows");
  }
  long filenode(const std::string& index) {
    return value("select pg_relation_filenode(" + conn().quote(index) + "::regclass)");
  }
  double density(const std::string& index) {
    return value<double>("select avg_leaf_density from pgstatindex(" + conn().quote(index) + "::regclass)");
  }
};

TEST_F(TableMaintenanceTest, RebuildsTheSparseIndexesAndLeavesCompactOnesAlone) {
  auto system = file.connect_system();
  const auto before = core::index_densities(*system, "sparse_rows");
  ASSERT_EQ(before.size(), 2u);
  for (const auto& d : before) EXPECT_TRUE(d.sparse()) << d.index << " " << d.leaf_density;
  ASSERT_FALSE(core::index_densities(*system, "compact_rows").front().sparse());

  const long sparse_pk = filenode("sparse_rows_pkey"), compact_pk = filenode("compact_rows_pkey");
  const auto report = core::maintain_tables(*system);
  EXPECT_TRUE(report.ok()) << (report.failures.empty() ? "" : report.failures.front().toStdString());
  EXPECT_EQ(report.reindexed, (std::vector<std::string>{"sparse_rows_pkey", "sparse_rows_v"}));
  EXPECT_NE(filenode("sparse_rows_pkey"), sparse_pk);
  EXPECT_GT(density("sparse_rows_pkey"), 80.0);
  EXPECT_GT(density("sparse_rows_v"), 80.0);
  EXPECT_EQ(filenode("compact_rows_pkey"), compact_pk);

  // A second run finds nothing left to rebuild.
  EXPECT_TRUE(core::maintain_tables(*system).reindexed.empty());

  // The compacting of a data file rebuilds every index.
  const auto every = core::maintain_tables(*system, {.reindex = core::Reindex::Every});
  EXPECT_TRUE(every.ok());
  EXPECT_NE(filenode("compact_rows_pkey"), compact_pk);
}

TEST_F(TableMaintenanceTest, DropsWhatAnInterruptedRebuildLeftBehind) {
  // A concurrent build that fails leaves an invalid index, as an interrupted
  // REINDEX CONCURRENTLY does with its ..._ccnew copy.
  exec("insert into compact_rows values (60001, 1)");
  try {
    pqxx::nontransaction(system()).exec0("create unique index concurrently compact_rows_v_ccnew on compact_rows (v)");
    FAIL() << "the unique build should have failed";
  } catch (const pqxx::sql_error&) {
  }
  ASSERT_EQ(value("select count(*) from pg_class where relname = 'compact_rows_v_ccnew'"), 1);

  auto system = file.connect_system();
  const auto report = core::maintain_tables(*system);
  EXPECT_TRUE(report.ok()) << (report.failures.empty() ? "" : report.failures.front().toStdString());
  EXPECT_EQ(value("select count(*) from pg_class where relname = 'compact_rows_v_ccnew'"), 0);
}

TEST_F(TableMaintenanceTest, StopsBetweenTablesWhenAsked) {
  auto system = file.connect_system();
  std::atomic<bool> stop{false};
  int told = 0, count = 0;
  core::MaintenanceOptions options;
  options.stop = &stop;
  options.progress = [&](const std::string&, int number, int all) {
    told = number;
    count = all;
    if (number == 3) stop = true;
  };
  const auto report = core::maintain_tables(*system, options);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(told, 3);
  EXPECT_EQ(report.tables, 3);
  EXPECT_GT(count, 3);
  // The lock is given back: the next run is not skipped.
  EXPECT_FALSE(core::maintain_tables(*system).skipped);
}

}  // namespace
}  // namespace pelm::test
