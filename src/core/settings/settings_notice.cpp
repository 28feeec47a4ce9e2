#include "core/settings/settings_notice.h"

#include <map>
#include <string>

#include "core/mainwindow/menu_rights.h"

namespace pelm::core::settings {

bool may_use_item(pqxx::transaction_base& tx, int user_id, std::string_view item_name) {
  if (user_id == 1) return true;
  std::map<std::string, bool> rows;
  for (const auto& row : tx.exec_params("select mnu_name, permit from protect where user_id = $1", user_id))
    rows[row[0].as<std::string>()] = row[1].as<int>() == -1;
  return menu_permissions_from_rows(rows).item_allowed(item_name);
}

Notice permission_denied() {
  return {"Pelm : PERMISSION DENIED.", "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.", NoticeIcon::Critical,
          {}, {}};
}

}  // namespace pelm::core::settings
