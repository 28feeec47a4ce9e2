// The one row writer on the test server: a row goes in and is changed with
// every value bound (quotes and nulls arrive as typed), and a column outside
// the table's list, or a name that is no plain identifier, is refused before
// any SQL is sent.
#include <gtest/gtest.h>

#include "platform/db/row_writer.h"
#include "support/test_server.h"

namespace pelm::db {
namespace {

class RowWriterTest : public test::DataFileTest {
 protected:
  RowWriterTest() {
    exec("create table probe (code serial primary key, name text, city text, n int)");
    share_with_users("probe");
  }
  const Table probe{"probe", "code", {"name", "city", "n"}};
};

TEST_F(RowWriterTest, InsertsAndUpdatesWithBoundValues) {
  pqxx::work tx(conn());
  const auto code = insert_row(tx, probe, Row().set("name", "O'BRIEN; drop table probe").set("n", 4), "code");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(update_row(tx, probe, *code, Row().set("city", std::nullopt).set("n", 5)), 1u);
  EXPECT_EQ(update_row(tx, probe, "999", Row().set("n", 1)), 0u);
  const auto r = tx.exec1("select name, city is null, n from probe");
  EXPECT_EQ(r[0].as<std::string>(), "O'BRIEN; drop table probe");
  EXPECT_TRUE(r[1].as<bool>());
  EXPECT_EQ(r[2].as<int>(), 5);
}

TEST_F(RowWriterTest, ColumnsOutsideTheListAreRefusedBeforeAnySql) {
  pqxx::work tx(conn());
  EXPECT_THROW(insert_row(tx, probe, Row().set("name", "A").set("code) values (1); --", "1")), BadColumn);
  EXPECT_THROW(update_row(tx, probe, "1", Row().set("password", "x")), BadColumn);
  EXPECT_THROW(insert_row(tx, probe, Row()), BadColumn);
  EXPECT_THROW(Table("probe", "code", {"Name"}), BadColumn);
  EXPECT_THROW(Table("probe; drop", "code", {"name"}), BadColumn);
  EXPECT_EQ(tx.exec1("select count(*) from probe")[0].as<int>(), 0);
}

}  // namespace
}  // namespace pelm::db
