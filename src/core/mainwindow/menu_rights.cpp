#include "core/mainwindow/menu_rights.h"

#include <algorithm>
#include <array>
#include <mutex>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/startup/logon_state.h"
#include "core/mainwindow/main_menu.h"
#include "platform/db/retry.h"

namespace pelm::core {

namespace {

constexpr std::array<std::string_view, 14> kRightItems = {
    "mnu_sale_mod",    "mnu_del_note_mod", "mnu_cr_note_mod", "mnu_debit_note_mod", "mnu_pur_mod",
    "mnu_vouc_mod",    "mnu_adv_stk",      "mnu_op_mod",      "mnu_CA_sale_mod",    "mnu_CA_pur_mod",
    "mnu_CA_cr_mod",   "mnu_lock_dis",     "mnu_lock_sdis",   "mnu_rate"};

std::mutex g_mutex;
std::set<std::string> g_granted;

bool is_rights_item(std::string_view name) {
  return std::find(kRightItems.begin(), kRightItems.end(), name) != kRightItems.end();
}

}  // namespace

std::string_view right_item_name(Right right) { return kRightItems[static_cast<std::size_t>(right)]; }

bool make_rights_rows(pqxx::connection& conn, int user_id) {
  try {
    // One call with every item; the server function writes the rows (the
    // group of the data file may only read `protect`).
    QJsonArray rows;
    const auto& items = main_menu_items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      rows.append(QJsonObject{{"n", QString::fromUtf8(item.name.data(), item.name.size())},
                              {"c", QString::fromUtf8(item.caption.data(), item.caption.size())},
                              {"o", static_cast<int>(i)},
                              {"l", item.level}});
    }
    const std::string json = QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
    // At the log-on too: the user's rows, which another workstation's
    // transaction may hold, are waited for no longer than a save waits.
    db::with_retry(conn, {5, "THE RIGHTS COULD NOT BE WRITTEN."}, [&](pqxx::work& tx) {
      tx.exec_params("select pelm_make_rights_rows($1, $2::json)", user_id, json);
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::map<std::string, bool> read_rights_rows(pqxx::connection& conn, int user_id) {
  db::BoundedRead tx(conn);
  return read_rights_rows(tx, user_id);
}

std::map<std::string, bool> read_rights_rows(pqxx::transaction_base& tx, int user_id) {
  std::map<std::string, bool> rows;
  for (const auto& row : tx.exec_params("select mnu_name, permit from protect where user_id = $1", user_id))
    rows[row[0].as<std::string>()] = row[1].as<int>() == -1;
  return rows;
}

bool MenuPermissions::item_allowed(std::string_view name) const {
  return admin || allowed.count(std::string(name)) > 0;
}

MenuPermissions menu_permissions_from_rows(const std::map<std::string, bool>& rows) {
  MenuPermissions p;
  auto own = [&](std::string_view name) {
    auto it = rows.find(std::string(name));
    return it != rows.end() && it->second;
  };
  // Parents stand before their items, so one pass in menu order suffices.
  // A rights item is the user's right by its own mark alone: its menu,
  // "Secured Operations", is hidden for every user, so its row says nothing.
  // The windows read the mark (holds_right) and the operations ask
  // item_allowed: one rule on both sides.
  for (const auto& item : main_menu_items()) {
    const bool parent_ok = item.kind == MenuItemDef::Kind::Right || item.parent.empty() ||
                           p.allowed.count(std::string(item.parent)) > 0;
    if (own(item.name) && parent_ok) p.allowed.insert(std::string(item.name));
    if (item.kind == MenuItemDef::Kind::Right && own(item.name)) p.rights.insert(std::string(item.name));
  }
  return p;
}

MenuPermissions load_menu_permissions(pqxx::connection& conn, int user_id) {
  if (user_id == 1) {
    MenuPermissions p;
    p.admin = true;
    return p;
  }
  make_rights_rows(conn, user_id);  // a failure leaves missing rows, read as denied
  try {
    return menu_permissions_from_rows(read_rights_rows(conn, user_id));
  } catch (const std::exception& e) {
    // Another workstation holding the rows past a save's bound is no
    // answer: the caller tells it.
    if (db::is_lock_held(e)) throw;
    return {};  // nothing readable: nothing allowed
  }
}

void set_current_rights(const std::set<std::string>& granted_items) {
  std::lock_guard lock(g_mutex);
  g_granted = granted_items;
}

bool holds_right(Right right) { return holds_right(right_item_name(right)); }

bool holds_right(std::string_view item_name) {
  if (!is_rights_item(item_name)) return false;
  if (logon_state().is_admin()) return true;
  std::lock_guard lock(g_mutex);
  return g_granted.count(std::string(item_name)) > 0;
}

}  // namespace pelm::core
