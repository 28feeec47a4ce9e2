// One rule for a user's rights in the window and in the operation. A clerk
// allowed "Sale Invoice Modification" but not the hidden "Secured
// Operations" above it found both opening-stock windows enabled, and every
// ADD, MODIFY and DELETE refused by the server check, which asked the parent
// menu too. A rights item is the user's right by its own mark; any other
// item needs every menu above it. For every kind of caller the window (the
// mark it reads, or the menu item it is opened by) and the server check of
// its operation agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/menu_rights.h"
#include "core/settings/settings_notice.h"
#include "core/startup/logon_state.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::core::settings {
namespace {

class RightsAlikeTest : public test::DataFileTest {
 protected:
  ~RightsAlikeTest() override {
    set_current_rights({});
    logon_state() = LogOnState{};
  }

  // The item and every menu above it.
  static std::vector<std::string> with_parents(const std::string& item) {
    std::vector<std::string> out{item};
    for (bool more = true; more;) {
      more = false;
      for (const auto& m : main_menu_items())
        if (m.name == out.back() && !m.parent.empty()) {
          out.emplace_back(m.parent);
          more = true;
          break;
        }
    }
    return out;
  }

  static bool is_right(const std::string& item) {
    for (const auto& m : main_menu_items())
      if (m.name == item) return m.kind == MenuItemDef::Kind::Right;
    return false;
  }
};

TEST_F(RightsAlikeTest, TheWindowAndTheServerAgreeForEveryCaller) {
  test::SecondUser clerk_user(conn(), file);
  auto clerk = clerk_user.connect();
  logon_state().cur_user_id = clerk_user.id();
  const struct Caller {
    const char* who;
    const char* item;
  } callers[] = {
      {"sale-bill lines, sale invoice, opening stock", "mnu_sale_mod"},
      {"agent sale-bill lines and invoice", "mnu_CA_sale_mod"},
      {"delivery notes", "mnu_del_note_mod"},
      {"credit notes", "mnu_cr_note_mod"},
      {"agent credit notes", "mnu_CA_cr_mod"},
      {"debit notes", "mnu_debit_note_mod"},
      {"purchase bills", "mnu_pur_mod"},
      {"agent purchase bills", "mnu_CA_pur_mod"},
      {"vouchers", "mnu_vouc_mod"},
      {"journals", "mmul_jv"},
      {"sale vouchers", "mnu_sr"},
      {"purchase-return vouchers", "mnu_dr_vat"},
      {"opening bills", "mnu_bill_op_bal"},
      {"year-end transfer", "mnu_trapl"},
      {"minimum stock", "mnu_min"},
      {"IMS files", "mmims"},
  };
  for (const auto& c : callers) {
    const std::string item = c.item;
    for (bool parents_too : {false, true}) {
      SCOPED_TRACE(std::string(c.who) + " (" + item + (parents_too ? ", with its menus)" : " alone)"));
      clerk_user.forbid_all();
      {
        pqxx::work tx(system());
        for (const auto& name : parents_too ? with_parents(item) : std::vector<std::string>{item})
          tx.exec_params0("insert into protect (mnu_name, user_id, permit) values ($1, $2, -1)", name,
                          clerk_user.id());
        tx.commit();
      }
      clerk_user.log_on_again();  // the server asks the rights of his log-on
      const MenuPermissions menu = load_menu_permissions(*clerk, clerk_user.id());
      set_current_rights(menu.rights);
      // What the window goes by: the mark of a rights item, the menu item
      // that opens it otherwise.
      const bool window = is_right(item) ? holds_right(item) : menu.item_allowed(item);
      pqxx::work tx(*clerk);
      const bool server = connection_may_use_item(tx, item);
      EXPECT_EQ(window, server);
      EXPECT_EQ(server, is_right(item) || parents_too) << "a rights item by its own mark, a menu item with its menus";
    }
  }
}

}  // namespace
}  // namespace pelm::core::settings
