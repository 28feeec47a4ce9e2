// Menu rights against the server: rows made for a new user, the menu state
// read back, failing closed, and the rights other windows ask for.
#include <gtest/gtest.h>

#include "core/startup/logon_state.h"
#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/menu_rights.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

class MenuRightsTest : public test::DataFileTest {
 protected:
  void SetUp() override { exec("insert into users (userid, user1) values (2, 'clerk'), (3, 'other')"); }
  void TearDown() override {
    logon_state() = LogOnState{};
    set_current_rights({});
  }
  void allow(int user, std::initializer_list<const char*> items) {
    pqxx::work tx(system());
    for (auto name : items)
      tx.exec_params("update protect set permit = -1 where user_id = $1 and mnu_name = $2", user, name);
    tx.commit();
  }
};

TEST_F(MenuRightsTest, NewUserGetsADeniedRowForEveryItemAndSeesNothing) {
  const auto p = load_menu_permissions(conn(), 2);
  EXPECT_EQ(value("select count(*) from protect where user_id = 2"), static_cast<long>(main_menu_items().size()));
  EXPECT_EQ(value("select count(*) from protect where user_id = 2 and permit <> 0"), 0);
  EXPECT_EQ(value("select count(*) from protect where user_id <> 2"), 0);
  EXPECT_FALSE(p.admin);
  EXPECT_TRUE(p.allowed.empty());
  EXPECT_TRUE(p.rights.empty());
  // Rows follow the menu: caption with "&", level, control numbers rising in menu order.
  EXPECT_EQ(value<std::string>("select mnu_caption from protect where user_id = 2 and mnu_name = 'mfile'"), "S&ystem");
  EXPECT_EQ(value("select level from protect where user_id = 2 and mnu_name = 'ocd_imp'"), 0);
  EXPECT_EQ(value("select level from protect where user_id = 2 and mnu_name = 'mnu_led_prt'"), 3);
  EXPECT_EQ(value("select count(*) from (select mnu_name, control_num, row_number() over (order by control_num) - 1 "
                  "as pos from protect where user_id = 2) t where control_num <> pos"),
            0);
}

TEST_F(MenuRightsTest, ADeniedParentHidesItsAllowedItems) {
  load_menu_permissions(conn(), 2);
  // Stock Manager and Stock Out allowed, Sale Invoice not; Delivery Note allowed.
  allow(2, {"mmpur", "stkoutmm", "mnu_del", "mnu_dnote"});
  // Vouchers' Receipt allowed but not the top menu.
  allow(2, {"mmul_rv", "mnu_cus_opt", "mmaster"});
  const auto p = load_menu_permissions(conn(), 2);
  EXPECT_TRUE(p.item_allowed("mmpur"));
  EXPECT_TRUE(p.item_allowed("stkoutmm"));
  EXPECT_TRUE(p.item_allowed("mnu_del"));
  EXPECT_FALSE(p.item_allowed("mnu_sale"));
  EXPECT_FALSE(p.item_allowed("mmul_rv"));
  EXPECT_FALSE(p.item_allowed("mnu_cus_opt"));
  EXPECT_FALSE(p.item_allowed("mmaster"));  // two levels below a denied top menu
  EXPECT_FALSE(p.item_allowed("mnu_pur"));  // its submenu was not allowed
  EXPECT_EQ(p.allowed.size(), 4u);
}

TEST_F(MenuRightsTest, StartUpNeverUndoesTheAdministratorsEdit) {
  load_menu_permissions(conn(), 2);
  allow(2, {"mnu_misc", "mnu_qv"});
  exec("update protect set mnu_caption = 'old', level = 9, control_num = 500 where user_id = 2 and mnu_name = 'mnu_qv'");
  exec("delete from protect where user_id = 2 and mnu_name = 'mmlock'");
  const auto p = load_menu_permissions(conn(), 2);
  EXPECT_TRUE(p.item_allowed("mnu_qv"));
  EXPECT_EQ(value<std::string>("select mnu_caption || level || ':' || permit from protect "
                               "where user_id = 2 and mnu_name = 'mnu_qv'"),
            "Quick View1:-1");
  EXPECT_EQ(value("select permit from protect where user_id = 2 and mnu_name = 'mmlock'"), 0);
  EXPECT_EQ(value("select count(*) from protect where user_id = 2"), static_cast<long>(main_menu_items().size()));
}

TEST_F(MenuRightsTest, AdministratorIsExemptAndHoldsEveryRight) {
  const auto p = load_menu_permissions(conn(), 1);
  EXPECT_TRUE(p.admin);
  EXPECT_TRUE(p.item_allowed("mnu_sale"));
  EXPECT_EQ(value("select count(*) from protect"), 0);

  logon_state().cur_user_id = 1;
  set_current_rights({});
  for (int r = 0; r < 14; ++r) EXPECT_TRUE(holds_right(static_cast<Right>(r)));
  EXPECT_FALSE(holds_right("mnu_sale"));  // not a rights item
}

TEST_F(MenuRightsTest, RightsComeFromTheItemsOwnRowEvenUnderTheHiddenMenu) {
  load_menu_permissions(conn(), 2);
  allow(2, {"mnu_rate", "mnu_lock_dis"});  // mnu_sec_op itself stays denied
  const auto p = load_menu_permissions(conn(), 2);
  EXPECT_EQ(p.rights, (std::set<std::string>{"mnu_rate", "mnu_lock_dis"}));

  logon_state().cur_user_id = 2;
  set_current_rights(p.rights);
  EXPECT_TRUE(holds_right(Right::RateChanges));
  EXPECT_TRUE(holds_right(Right::DiscountInStockOut));
  EXPECT_FALSE(holds_right(Right::SaleModification));
  EXPECT_FALSE(holds_right(Right::SchemeDiscount));
  EXPECT_EQ(right_item_name(Right::AgentCreditNoteModification), "mnu_CA_cr_mod");
}

TEST_F(MenuRightsTest, FailsClosedWhenRightsCannotBeReadOrWritten) {
  load_menu_permissions(conn(), 2);
  allow(2, {"mmpur", "stkoutmm", "mnu_sale", "mnu_rate"});
  // Rows that cannot be read at all: nothing is allowed.
  exec("alter table protect rename to protect_away");
  const auto p = load_menu_permissions(conn(), 2);
  EXPECT_TRUE(p.allowed.empty());
  EXPECT_TRUE(p.rights.empty());
  exec("alter table protect_away rename to protect");

  // A user whose rows could not be made (they do not exist) sees nothing.
  exec("alter table protect add constraint no_new_rows check (user_id <> 3) not valid");
  EXPECT_FALSE(make_rights_rows(conn(), 3));
  EXPECT_TRUE(load_menu_permissions(conn(), 3).allowed.empty());
  EXPECT_EQ(value("select count(*) from protect where user_id = 3"), 0);
}

TEST(MenuPermissionsFromRows, MissingRowsAreDenied) {
  const auto p = menu_permissions_from_rows({{"mmpur", true}, {"stkoutmm", true}, {"mnu_del", false}});
  EXPECT_TRUE(p.item_allowed("stkoutmm"));
  EXPECT_FALSE(p.item_allowed("mnu_del"));
  EXPECT_FALSE(p.item_allowed("mnu_sale"));  // no row
}

// Exit is a right like the others: shown only where its row and its menu's
// allow it.
TEST(MenuPermissionsFromRows, ExitIsARightLikeTheOthers) {
  struct Case {
    std::map<std::string, bool> rows;
    bool exit;
  };
  for (const Case& c : {Case{{}, false}, Case{{{"mfile", false}, {"mexit", true}}, false},
                        Case{{{"mfile", true}, {"mexit", false}, {"mnu_backup", true}}, false},
                        Case{{{"mfile", true}, {"mexit", true}}, true}}) {
    const auto p = menu_permissions_from_rows(c.rows);
    EXPECT_EQ(p.item_allowed("mexit"), c.exit) << c.rows.size();
    EXPECT_EQ(p.item_allowed("mnu_backup"), c.rows.count("mnu_backup") > 0);
  }
}

}  // namespace
}  // namespace pelm::core
