// The menu table against the menu tree as the users know it: names,
// captions, keys and levels of every top menu and every item with a key,
// the size of the tree, and the rules every item keeps.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/mainwindow/main_menu.h"

namespace pelm::core {
namespace {

struct Expected {
  const char* name;
  const char* caption;
  const char* key;
  int level;
};

// Every top menu and every item with a shortcut key, in menu order.
const Expected kExpected[] = {
    {"mfile", "S&ystem", "", 0},
    {"mledac", "&Account Masters", "", 0},
    {"mnu_mas", "&Inventory Masters", "", 0},
    {"mdaybok", "&Vouchers", "", 0},
    {"mmul_rv", "Receipt", "Ctrl+R", 1},
    {"mmul_pv", "Payment", "Ctrl+P", 1},
    {"mmul_ce", "Contra", "Ctrl+E", 1},
    {"mmul_jv", "Journal", "Ctrl+J", 1},
    {"mmul_cn", "Credit Note", "Ctrl+N", 1},
    {"mmul_dn", "Debit Note", "Ctrl+D", 1},
    {"mnu_sr", "Sales", "Ctrl+T", 1},
    {"mmul_pr", "Purchase", "Ctrl+I", 1},
    {"mmpur", "&Stock Manager", "", 0},
    {"mnu_pur", "Purchase Invoice", "F5", 2},
    {"mnu_cn_note", "Credit Note", "F6", 2},
    {"mnu_openeing", "Opening Stock", "F7", 2},
    {"mnu_sale", "Sale Invoice", "F1", 2},
    {"mnu_del", "Delivery Note", "F3", 2},
    {"mnu_dnote", "Debit Note", "F2", 2},
    {"mnu_dcconvert", "Convert D.C", "F9", 1},
    {"mreport", "&Reports", "", 0},
    {"mnu_misc", "Misc", "", 0},
    {"mmmenu", "Menu", "Ctrl+B", 1},
    {"mmlock", "Lock Package", "Shift+Del", 1},
    {"mnu_qv", "Quick View", "Ctrl+Q", 1},
    {"mnu_ca", "For C. Agent", "", 0},
    {"mnu_sec_op", "Secured Operations", "", 0},
    {"mnu_logoff", "BRASK ONLY", "", 0},
};

TEST(MainMenuTable, TopMenusAndShortcutItemsMatchTheTree) {
  std::vector<std::string> seen;
  for (const auto& item : main_menu_items())
    if (item.depth == 0 || !item.shortcut.empty()) seen.emplace_back(item.name);
  ASSERT_EQ(seen.size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    const auto& e = kExpected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(seen[i], e.name);
    const MenuItemDef* item = find_menu_item(e.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, e.caption);
    EXPECT_EQ(item->shortcut, e.key);
    EXPECT_EQ(item->level, e.level);
  }
}

TEST(MainMenuTable, SizeOrderAndShapeOfTheTree) {
  const auto& items = main_menu_items();
  EXPECT_EQ(items.size(), 224u);
  std::set<std::string_view> names;
  int tops = 0;
  for (const auto& item : items) {
    SCOPED_TRACE(std::string(item.name));
    EXPECT_TRUE(names.insert(item.name).second) << "duplicate name";
    EXPECT_EQ(item.caption.find('\''), std::string_view::npos) << "captions carry no apostrophe";
    if (item.depth == 0) {
      ++tops;
      EXPECT_TRUE(item.parent.empty());
      EXPECT_EQ(item.kind, MenuItemDef::Kind::Submenu);
      continue;
    }
    // The parent stands before the item, one level of nesting up, and is a submenu.
    ASSERT_TRUE(names.count(item.parent)) << "parent after its item";
    const MenuItemDef* parent = find_menu_item(item.parent);
    EXPECT_EQ(parent->depth, item.depth - 1);
    EXPECT_EQ(parent->kind, MenuItemDef::Kind::Submenu);
    EXPECT_GT(control_number(item.name), control_number(item.parent));
  }
  EXPECT_EQ(tops, 10);
  EXPECT_EQ(items.front().name, "mfile");
  EXPECT_EQ(items.back().name, "mnu_ser");
}

TEST(MainMenuTable, LevelIsDepthExceptForTheSixLevelZeroItems) {
  const std::set<std::string_view> level_zero = {"mnu_m_lock", "ocd_imp", "mnu_sal_salesman", "mnu_sal_mr",
                                                 "mnu_mr_g1_sales", "prod_led_ca"};
  for (const auto& item : main_menu_items()) {
    SCOPED_TRACE(std::string(item.name));
    EXPECT_EQ(item.level, level_zero.count(item.name) ? 0 : item.depth);
  }
}

TEST(MainMenuTable, OffAtStartRightsAndSpecialItems) {
  std::set<std::string_view> off;
  for (const auto& item : main_menu_items())
    if (item.off_at_start) off.insert(item.name);
  EXPECT_EQ(off, (std::set<std::string_view>{"mnu_fy", "mnu_rest", "mnu_tax", "mnu_sr_list", "mnu_tarsal", "mdn",
                                             "mmunpur", "mnu_pri", "mmmenu"}));

  const auto& rights = rights_item_names();
  ASSERT_EQ(rights.size(), 14u);
  for (auto name : rights) EXPECT_EQ(find_menu_item(name)->parent, "mnu_sec_op");
  EXPECT_EQ(find_menu_item("mnu_sec_op")->caption, "Secured Operations");
  EXPECT_EQ(find_menu_item("mnu_logoff")->caption, "BRASK ONLY");

  using K = MenuItemDef::Kind;
  const struct {
    const char* name;
    K kind;
    const char* target;
  } cases[] = {
      {"mnu_sale", K::Instance, "Invoice"},         {"mnu_cst", K::Instance, "Invoice_cform"},
      {"mnu_CA_bill", K::Instance, "Invoice_CA"},   {"mnu_del", K::Instance, "delivery"},
      {"mnu_dnote", K::Instance, "debit_note"},     {"mnu_debit_note_CA", K::Instance, "debit_note_CA"},
      {"mmul_pr", K::Nothing, ""},                  {"mmmenu", K::Nothing, ""},
      {"mmaster", K::ShowModal, "master"},          {"mmgrp", K::ShowAtTopLeft, "man_grp"},
      {"mnu_dcconvert", K::ShowNormalSize, "convert_dnotes"}, {"mnu_conf", K::ShowBehind, "conf"},
      {"mmx", K::NoLongerRequired, ""},             {"mmlock", K::Lock, ""},
      {"mexit", K::Exit, ""},                       {"mmcas", K::Cascade, ""},
      {"mnu_qv", K::Show, "QuickView"},             {"mnu_backup", K::Show, "backup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuItemDef* item = find_menu_item(c.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    EXPECT_EQ(item->target, c.target);
  }
}

// The items of a drop-down menu had no access letter ("Add New", "Modify"):
// each gets one that no other item of its menu has, the first letters of
// its words first, and the caption reads as before.
TEST(MainMenu, EveryItemOfADropDownGetsALetterOfItsOwn) {
  const struct {
    QStringList captions, shown;
  } cases[] = {
      {{"Add New", "Modify", "Listing", "Group Manufactures"}, {"&Add New", "&Modify", "&Listing", "&Group Manufactures"}},
      {{"Add New", "Add New For Homeo / Generic", "Addnew"}, {"&Add New", "Add &New For Homeo / Generic", "A&ddnew"}},
      {{"Exchange", "E&xit", "Back Up"}, {"&Exchange", "E&xit", "&Back Up"}},
      {{"Transfer to P && L Act", "Trial"}, {"&Transfer to P && L Act", "T&rial"}},
      {{"Cash / Bank  Book", "CN List ( Adjustments )"}, {"&Cash / Bank  Book", "CN &List ( Adjustments )"}},
      {{"A", "a"}, {"&A", "a"}},  // no letter left: the caption stays as it is
  };
  for (const auto& c : cases) {
    const QStringList shown = with_access_letters(c.captions);
    EXPECT_EQ(shown.join(" | ").toStdString(), c.shown.join(" | ").toStdString());
    // Only the marks differ: the text shown is the same.
    auto plain = [](QString caption) { return caption.replace("&&", "\x01").remove('&').replace("\x01", "&"); };
    for (qsizetype i = 0; i < shown.size(); ++i) EXPECT_EQ(plain(shown[i]), plain(c.captions[i]));
  }
}

}  // namespace
}  // namespace pelm::core
