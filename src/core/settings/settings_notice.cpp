/*
 * Decides whether a user may change settings and turns failed changes into notices for the
 * windows. One check judges a given user id from its `protect` rows; the other sends an item and
 * the menus above it to the server, which judges the connected role.
 */
#include "core/settings/settings_notice.h"

#include <map>
#include <string>

#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/menu_rights.h"
#include "platform/db/retry.h"

namespace pelm::core::settings {

bool may_use_item(pqxx::transaction_base& tx, int user_id, std::string_view item_name) {
  if (user_id == 1) return true;
  std::map<std::string, bool> rows;
  // A permit of -1 means allowed; any other number counts as refused.
  for (const auto& row : tx.exec_params("select mnu_name, permit from protect where user_id = $1", user_id))
    rows[row[0].as<std::string>()] = row[1].as<int>() == -1;
  return menu_permissions_from_rows(rows).item_allowed(item_name);
}

bool connection_may_use_item(pqxx::transaction_base& tx, std::string_view item_name) {
  std::string items = "{";  // an array literal of the item and the menus above it
  // Climbs from the item to its top menu, stopping at an empty parent, an unknown name or a rights
  // item.
  for (std::string name(item_name); !name.empty();) {
    items.append(items.size() > 1 ? ",\"" : "\"").append(name).append("\"");
    const MenuItemDef* def = find_menu_item(name);
    if (!def || def->kind == MenuItemDef::Kind::Right) break;
    name = std::string(def->parent);
  }
  items += "}";
  // bool_and() over no rows is null, which coalesce turns into a refusal.
  return tx.exec_params1("select coalesce(bool_and(public.pelm_caller_may(i)), false) from unnest($1::text[]) i", items)[0]
      .as<bool>();
}

Notice permission_denied() {
  return {kNotAllowedTitle, db::kNotAllowedText, NoticeIcon::Critical, {}, {}};
}

Outcome change_settings(pqxx::connection& conn, int attempts, const Notice& failed,
                        const std::function<Outcome(pqxx::work&)>& change) {
  try {
    return db::with_retry(conn, {attempts, failed.text.toStdString()}, change);
  } catch (const db::DbError& e) {
    // The caller's title and icon stay; only the words are replaced.
    Notice n = failed;
    n.text = QString::fromStdString(e.user_text());
    n.details = QString::fromStdString(e.details());
    return Outcome::refused(n);
  }
}

}  // namespace pelm::core::settings
