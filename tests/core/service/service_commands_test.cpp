// The service operations against a real data file: the 4 % to 5 % tax change
// (inclusive and exclusive lots, other classes, all or nothing, run twice, the
// right of its menu item asked of a clerk), the reset of users and the access
// codes.
#include <gtest/gtest.h>

#include "core/mainwindow/service_commands.h"
#include "platform/db/connection.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

struct Lot {
  int code;
  int incl;
  const char* tax_rate;
  const char* mrp_in;
  const char* mrp;
  const char* s_rate1;
};

struct LotAfter {
  std::string tax_rate, mrp_in, mrp, s_rate1;
  bool operator==(const LotAfter&) const = default;
};

void PrintTo(const LotAfter& l, std::ostream* os) {
  *os << "{tax " << l.tax_rate << ", mrp_in " << l.mrp_in << ", mrp " << l.mrp << ", s_rate1 " << l.s_rate1 << "}";
}

class TaxChangeTest : public test::DataFileTest {
 protected:
  void add(const Lot& lot) {
    pqxx::work tx(conn());
    tx.exec_params(
        "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, "
        "tax_rate, tax_act, sale_act, stk_status) values ($1, 7, 2, 100, 0, 'B1', '2027-06-01', 60, $2::numeric, "
        "$3::numeric, $4::numeric, $5, $6::numeric, 12, 2, 1)",
        lot.code, lot.s_rate1, lot.mrp, lot.mrp_in, lot.incl, lot.tax_rate);
    tx.commit();
  }
  LotAfter lot(int code) {
    pqxx::work tx(conn());
    auto r = tx.exec_params1(
        "select tax_rate::numeric(7,2)::text, mrp_in::text, mrp::text, s_rate1::text from inventory where code = $1",
        code);
    return {r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::string>(), r[3].as<std::string>()};
  }

  // Inclusive and exclusive lots of the 4 % class and lots of other classes.
  const std::vector<std::pair<Lot, LotAfter>> cases{
      // MRP with tax 105 entered inclusive: MRP before tax becomes 100.
      {{1, 1, "4", "105.00", "100.96", "100.00"}, {"5.00", "105.00", "100.00", "99.03"}},
      // Entered exclusive: its MRP has no tax in it and stays.
      {{2, 0, "4", "105.00", "105.00", "100.00"}, {"5.00", "105.00", "105.00", "99.03"}},
      // Rounding of the sale rate and of the MRP to the columns' 2 places.
      {{3, 1, "4", "33.33", "32.05", "27.77"}, {"5.00", "33.33", "31.74", "27.50"}},
      {{4, 1, "4.000", "0.00", "0.00", "0.00"}, {"5.00", "0.00", "0.00", "0.00"}},
      // Other classes are not touched.
      {{5, 1, "5", "105.00", "100.00", "100.00"}, {"5.00", "105.00", "100.00", "100.00"}},
      {{6, 1, "12.5", "112.50", "100.00", "90.00"}, {"12.50", "112.50", "100.00", "90.00"}},
      {{7, 0, "0", "50.00", "50.00", "40.00"}, {"0.00", "50.00", "50.00", "40.00"}},
  };
};

TEST_F(TaxChangeTest, ChangesOnlyTheFourPercentClassAndDividesOnlyInclusiveMrp) {
  for (const auto& [before, after] : cases) add(before);
  const auto result = change_tax_four_to_five(conn());
  ASSERT_TRUE(result.ok) << result.details;
  EXPECT_EQ(result.lots, 4);
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before.code);
    EXPECT_EQ(lot(before.code), after);
  }
  // A second run finds no 4 % lot and changes nothing.
  const auto again = change_tax_four_to_five(conn());
  ASSERT_TRUE(again.ok) << again.details;
  EXPECT_EQ(again.lots, 0);
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before.code);
    EXPECT_EQ(lot(before.code), after);
  }
}

TEST_F(TaxChangeTest, ALotThatCannotChangeLeavesEveryLotAsItWas) {
  for (const auto& [before, after] : cases) add(before);
  // The server refuses the new class for lot 3 only (after lots 1 and 2 are done).
  exec("alter table inventory add constraint refuse_lot_three check (code <> 3 or tax_rate <> 5)");
  const auto result = change_tax_four_to_five(conn());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.details.find("refuse_lot_three"), std::string::npos) << result.details;
  EXPECT_EQ(value("select count(*) from inventory where tax_rate = 4"), 4);
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before.code);
    const LotAfter unchanged = lot(before.code);
    EXPECT_EQ(unchanged.mrp, before.mrp);
    EXPECT_EQ(unchanged.s_rate1, before.s_rate1);
  }
}

// The change asks its menu item's right itself: a clerk without "Change
// Tax from 4 to 5" was let change every 4 % lot of the file, the access code
// being the menu's only gate. On his own log-on he is refused and nothing
// changes; given the item (and the menu above it) the change goes through.
TEST_F(TaxChangeTest, AClerkNeedsTheRightOfItsMenuItemOnHisOwnConnection) {
  add(cases[0].first);
  test::SecondUser clerk_user(conn(), file);
  auto clerk = clerk_user.connect();
  const auto refused = change_tax_four_to_five(*clerk);
  EXPECT_FALSE(refused.ok);
  ASSERT_TRUE(refused.refusal.has_value());
  EXPECT_EQ(refused.refusal->text, "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.");
  EXPECT_EQ(lot(1), LotAfter({"4.00", "105.00", "100.96", "100.00"}));

  clerk_user.allow({"mfile", kTaxChangeItem});
  const auto result = change_tax_four_to_five(*clerk);
  ASSERT_TRUE(result.ok) << result.details;
  EXPECT_FALSE(result.refusal.has_value());
  EXPECT_EQ(lot(1), cases[0].second);
}

class ResetUsersTest : public test::DataFileTest {};

TEST_F(ResetUsersTest, OnlyTheAdministratorClearsEveryMark) {
  exec("insert into users (userid, user1, logged) values (2, 'clerk', 1), (3, 'store', 1)");
  exec("update users set logged = 1 where userid = 1");
  EXPECT_FALSE(reset_all_users(conn(), 2));
  EXPECT_EQ(value("select count(*) from users where logged = 1"), 3);
  EXPECT_FALSE(reset_all_users(conn(), 0));
  EXPECT_EQ(value("select count(*) from users where logged = 1"), 3);
  EXPECT_TRUE(reset_all_users(conn(), 1));
  EXPECT_EQ(value("select count(*) from users where logged <> 0"), 0);
}

TEST(AccessCodes, ComparedExactlyWithTheSettingOrItsDefault) {
  sys::Secrets defaults;
  struct Case {
    AccessCode code;
    std::optional<QString> typed;
    bool accepted;
  };
  const std::vector<Case> table{
      {AccessCode::MakersMenu, QString("vurat"), true},   {AccessCode::MakersMenu, QString("VURAT"), false},
      {AccessCode::MakersMenu, QString("-"), false},      {AccessCode::MakersMenu, QString("vurat "), false},
      {AccessCode::TaxChange, QString("kelp"), true},     {AccessCode::TaxChange, QString("Kelp"), false},
      {AccessCode::TaxChange, QString("kel"), false},     {AccessCode::TaxChange, QString(""), false},
      {AccessCode::TaxChange, std::nullopt, false},       {AccessCode::TaxChange, QString("tolam"), false},
      {AccessCode::RateChange, QString("tolam"), true},   {AccessCode::RateChange, QString("tolamx"), false},
      {AccessCode::RateChange, QString("kelp"), false},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(std::string(access_code_key(c.code)) + " / " + (c.typed ? c.typed->toStdString() : "<cancelled>"));
    EXPECT_EQ(access_code_accepted(defaults, c.code, c.typed), c.accepted);
  }

  sys::Secrets site;
  site.set("code.tax_change", "new-code");
  EXPECT_FALSE(access_code_accepted(site, AccessCode::TaxChange, QString("kelp")));
  EXPECT_TRUE(access_code_accepted(site, AccessCode::TaxChange, QString("new-code")));
  site.set("code.rate_change", "");
  EXPECT_FALSE(access_code_accepted(site, AccessCode::RateChange, QString("")));
}

}  // namespace
}  // namespace pelm::core
