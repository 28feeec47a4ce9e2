// Allotment of areas to salesmen and delivery boys against a fresh data file.
#include "masters/salesforce/allotment.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <set>

#include "platform/db/db_error.h"

#include "support/test_server.h"

namespace pelm::masters::salesforce {
namespace {

class AllotmentTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    exec("insert into salesman (code, name) values (1, 'ARUN'), (2, 'BALA')");
    exec("insert into deliveryboy (code, name) values (1, 'DEV')");
    exec("insert into area (code, name) values (10, 'NORTH'), (11, 'SOUTH'), (12, 'EAST')");
    // A customer group under Sundry Debtors (parent 24) and a supplier group.
    exec("insert into ledger_grps (code, name, parent) values (900, 'Town Debtors', 24), (901, 'Town Creditors', 23)");
    account(1001, 900, 10, 1, 1);
    account(1002, 900, 10, 2, 0);  // another salesman's customer in the same area
    account(1003, 901, 10, 2, 0);  // a supplier of the area
    account(1004, 900, 11, 1, 0);
    account(1005, 900, 0, 1, 0);   // no area
    account(1006, 900, 12, 0, 0);  // unallotted
    account(1007, 900, 13, 2, 0);  // an area code without an area row
  }
  void account(int code, int type, int area, int salesman, int boy) {
    exec_params("insert into ledger_acts (code, name, type, area, sales_man, del_boy) values ($1, $2, $3, $4, $5, $6)",
                code, "A" + std::to_string(code), type, area, salesman, boy);
  }
  static QStringList names(const std::vector<Entry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.name;
    return out;
  }
};

TEST_F(AllotmentTest, AreasOfEachSide) {
  EXPECT_EQ(names(persons(conn(), Force::Salesmen)), (QStringList{"ARUN", "BALA", "UNDEFINED"}));
  // Left side: area 0 included; right side: never.
  const auto left = areas_of(conn(), Force::Salesmen, 1, true);
  ASSERT_EQ(left.size(), 3u);
  std::set<int> codes;
  for (const auto& e : left) codes.insert(e.code);
  EXPECT_EQ(codes, (std::set<int>{0, 10, 11}));
  EXPECT_EQ(names(areas_of(conn(), Force::Salesmen, 1, false)), (QStringList{"NORTH", "SOUTH"}));
  EXPECT_EQ(names(areas_of(conn(), Force::Salesmen, 0, false)), QStringList{"EAST"});
  EXPECT_EQ(names(areas_of(conn(), Force::Salesmen, 2, false)), (QStringList{"AREA 13", "NORTH"}))
      << "suppliers do not count; an area without its row is shown by code";
  EXPECT_EQ(names(areas_of(conn(), Force::DeliveryBoys, 1, false)), QStringList{"NORTH"});
  EXPECT_TRUE(areas_of(conn(), Force::Salesmen, 7, true).empty());
}

TEST_F(AllotmentTest, MovingAnAreaRewritesEveryAccountOfIt) {
  MoveResult r = move_area(conn(), Force::Salesmen, 10, 1);
  ASSERT_FALSE(r.refusal);
  EXPECT_EQ(r.moved, 3);
  EXPECT_EQ(value("select count(*) from ledger_acts where area = 10 and sales_man = 1"), 3)
      << "other salesmen's customers and other groups' accounts move too";
  EXPECT_EQ(value("select sales_man from ledger_acts where code = 1004"), 1);
  // Sending to the unallotted side writes 0; delivery boys have their own column.
  ASSERT_FALSE(move_area(conn(), Force::Salesmen, 10, 0).refusal);
  EXPECT_EQ(value("select count(*) from ledger_acts where area = 10 and sales_man = 0"), 3);
  ASSERT_FALSE(move_area(conn(), Force::DeliveryBoys, 11, 1).refusal);
  EXPECT_EQ(value("select del_boy from ledger_acts where code = 1004"), 1);
  EXPECT_EQ(value("select sales_man from ledger_acts where code = 1004"), 1);

  MoveResult gone = move_area(conn(), Force::DeliveryBoys, 11, 5);
  ASSERT_TRUE(gone.refusal);
  EXPECT_EQ(gone.refusal->text, "THIS DELIVERY BOY NO LONGER EXISTS. NOTHING WAS MOVED.");
}

TEST_F(AllotmentTest, AMoveThatFailsHalfWayLeavesNothingMoved) {
  // The server refuses the change of one account of the area.
  exec(R"(create function refuse_1003() returns trigger language plpgsql as $$
          begin if new.code = 1003 then raise exception 'refused'; end if; return new; end $$)");
  exec("create trigger refuse_1003 before update on ledger_acts for each row execute function refuse_1003()");
  EXPECT_THROW(move_area(conn(), Force::Salesmen, 10, 1), db::DbError);
  EXPECT_EQ(value("select sales_man from ledger_acts where code = 1001"), 1);
  EXPECT_EQ(value("select sales_man from ledger_acts where code = 1002"), 2);
  EXPECT_EQ(value("select sales_man from ledger_acts where code = 1003"), 2);
}

}  // namespace
}  // namespace pelm::masters::salesforce
