// The rights editor's rows and how the rest of the program reads them.
#include <gtest/gtest.h>

#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/menu_rights.h"
#include "core/settings/firm_details.h"
#include "core/settings/month_lock.h"
#include "core/settings/permissions.h"
#include "core/settings/users.h"
#include "settings_fixture.h"

namespace pelm::core::settings {
namespace {

class PermissionsTest : public SettingsTest {
 protected:
  void SetUp() override {
    name_ = unique_name("clerk");
    const Outcome added = add_user(admin(), 1, name_, "pw");
    ASSERT_TRUE(added.ok) << (added.notice ? (added.notice->text + " " + added.notice->details).toStdString() : "");
    id_ = user_id_of(name_);
  }
  std::vector<PermissionLine> lines(int actor = 1) {
    std::vector<PermissionLine> l;
    EXPECT_TRUE(permission_lines(admin(), actor, id_, l).ok);
    return l;
  }
  void allow(std::initializer_list<const char*> items) {
    for (const auto& l : lines())
      for (const char* item : items)
        if (l.mnu_name == item) ASSERT_TRUE(set_permission(admin(), 1, id_, l.code, true).ok);
  }
  QString name_;
  int id_ = 0;
};

TEST_F(PermissionsTest, NewUserGetsEveryItemDeniedInMenuOrder) {
  const auto l = lines();
  ASSERT_EQ(l.size(), main_menu_items().size());
  for (std::size_t i = 0; i < l.size(); ++i) {
    EXPECT_EQ(l[i].mnu_name.toStdString(), main_menu_items()[i].name);
    EXPECT_FALSE(l[i].allowed);
  }
  // Asking again makes no second row.
  EXPECT_EQ(lines().size(), l.size());
  // The administrator has no rows and is not offered.
  for (const auto& u : users_for_permissions(admin())) EXPECT_NE(u.id, 1);
  std::vector<PermissionLine> none;
  EXPECT_FALSE(permission_lines(admin(), 1, 1, none).ok);
}

TEST_F(PermissionsTest, RightsSetHereAreReadByTheMenuAndByHoldsRight) {
  allow({"mnu_sale_mod", "mnu_rate", "mnu_sec_op"});
  // The main window's start-up reads the rows and hands the rights to every subsystem.
  const MenuPermissions p = load_menu_permissions(admin(), id_);
  EXPECT_TRUE(p.rights.count("mnu_sale_mod"));
  EXPECT_TRUE(p.rights.count("mnu_rate"));
  EXPECT_FALSE(p.rights.count("mnu_pur_mod"));
  logon_state().cur_user_id = id_;
  set_current_rights(p.rights);
  EXPECT_TRUE(holds_right(Right::SaleModification));
  EXPECT_TRUE(holds_right(Right::RateChanges));
  EXPECT_FALSE(holds_right(Right::PurchaseModification));
  logon_state().cur_user_id = 1;
  EXPECT_TRUE(holds_right(Right::PurchaseModification));
  set_current_rights({});
}

TEST_F(PermissionsTest, SwitchingTwiceRestoresAndOnlyTheUsersOwnRowsChange) {
  const auto l = lines();
  ASSERT_TRUE(set_permission(admin(), 1, id_, l[3].code, true).ok);
  EXPECT_TRUE(lines()[3].allowed);
  ASSERT_TRUE(set_permission(admin(), 1, id_, l[3].code, false).ok);
  EXPECT_FALSE(lines()[3].allowed);
  // A row of another user addressed through this user changes nothing.
  EXPECT_FALSE(set_permission(admin(), 1, id_ + 100, l[3].code, true).ok);
  EXPECT_FALSE(lines()[3].allowed);
}

TEST_F(PermissionsTest, RemoveAllLeavesEveryItemDenied) {
  allow({"mfile", "mmsec"});
  const Outcome out = remove_all_permissions(admin(), 1, id_);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.notice->text, "PERMISSIONS REMOVED.");
  for (const auto& l : lines()) EXPECT_FALSE(l.allowed);
}

TEST_F(PermissionsTest, OperationsCheckTheRightsThemselves) {
  // Denied items: the operations refuse, whatever the menu shows.
  EXPECT_FALSE(lock_month(admin(), id_, 4).ok);
  EXPECT_EQ(value<int>("select count(*) from datalock"), 0);
  std::vector<PermissionLine> l;
  EXPECT_FALSE(permission_lines(admin(), id_, id_, l).ok);
  EXPECT_FALSE(remove_all_permissions(admin(), id_, id_).ok);
  FirmDetails d{.co_name = "X"};
  EXPECT_FALSE(save_firm_details(admin(), id_, d).ok);

  // An item allowed under a denied parent is still out of reach.
  allow({"mnu_m_lock"});
  EXPECT_FALSE(lock_month(admin(), id_, 4).ok);
  allow({"mfile"});
  EXPECT_TRUE(lock_month(admin(), id_, 4).ok);
  // "Security Center" lets a user edit rights, his own included, never the administrator's.
  allow({"mmsec"});
  EXPECT_TRUE(permission_lines(admin(), id_, id_, l).ok);
  EXPECT_FALSE(permission_lines(admin(), id_, 1, l).ok);
}

}  // namespace
}  // namespace pelm::core::settings
