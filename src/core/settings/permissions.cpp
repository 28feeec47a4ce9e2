/*
 * Lists and changes one user's rows of `protect` on behalf of an acting user, whose right is
 * checked before rows are made, listed, changed or removed. Reads run in a BoundedRead, while
 * changes run in with_retry and call the server's functions. A database error during a change
 * becomes a refusal carrying its text and details; one during a read goes on to the caller.
 */
#include "core/settings/permissions.h"

#include "core/mainwindow/menu_rights.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"

namespace pelm::core::settings {

namespace {
constexpr const char* kRightsItem = "mmsec";

// A change that failed (a lock another workstation held past a save's
// bound, a lost connection, the server's refusal), in the retry pattern's
// words, with the server's behind "details".
Notice failed(const db::DbError& e) {
  return {"Pelm", qtext(e.user_text()), NoticeIcon::Critical, {}, qtext(e.details())};
}
}  // namespace

std::vector<UserEntry> users_for_permissions(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<UserEntry> users;
  for (const auto& row : tx.exec("select userid, user1 from users where userid <> 1 order by user1"))
    users.push_back({row[0].as<int>(), qtext(row[1].as<std::string>())});
  return users;
}

Outcome permission_lines(pqxx::connection& conn, int actor, int user_id, std::vector<PermissionLine>& lines) {
  // Emptied before the checks, so a refusal never leaves the caller with another user's lines.
  lines.clear();
  if (user_id == 1) return Outcome::refused(permission_denied());
  {
    // The block ends this read before make_rights_rows() uses the connection, as pqxx allows one
    // open transaction on a connection at a time.
    db::BoundedRead tx(conn);
    if (!may_use_item(tx, actor, kRightsItem)) return Outcome::refused(permission_denied());
  }
  make_rights_rows(conn, user_id);  // a failure leaves the rows as they are; they are listed all the same
  db::BoundedRead tx(conn);
  for (const auto& row : tx.exec_params(
           "select code, mnu_name, mnu_caption, level, permit from protect where user_id = $1 "
           "order by control_num, code",
           user_id)) {
    // Any permit but 0 counts as allowed: -1 gives true, 0 gives false.
    lines.push_back({row[0].as<int>(), qtext(row[1].as<std::string>()), qtext(row[2].as<std::string>()),
                     row[3].as<int>(), row[4].as<int>() != 0});
  }
  return Outcome::success();
}

Outcome set_permission(pqxx::connection& conn, int actor, int user_id, int code, bool allowed) {
  try {
    const bool changed = db::with_retry(conn, {5, "PERMISSION NOT CHANGED. TRY AGAIN"}, [&](pqxx::work& tx) {
      // Without the right, && stops before the server function is called, so a missing right and
      // an unchanged row give the same false.
      return may_use_item(tx, actor, kRightsItem) &&
             tx.exec_params1("select pelm_set_permission($1, $2, $3)", user_id, code, allowed)[0].as<bool>();
    });
    return changed ? Outcome::success() : Outcome{false, std::nullopt};
  } catch (const db::DbError& e) {
    return Outcome::refused(failed(e));
  }
}

Outcome remove_all_permissions(pqxx::connection& conn, int actor, int user_id) {
  try {
    const bool removed = db::with_retry(conn, {5, "PERMISSIONS NOT REMOVED. TRY AGAIN"}, [&](pqxx::work& tx) {
      if (!may_use_item(tx, actor, kRightsItem)) return false;
      // The function's result is not looked at; false from this step stands for the missing right
      // alone.
      tx.exec_params("select pelm_remove_permissions($1)", user_id);
      return true;
    });
    if (!removed) return Outcome::refused(permission_denied());
  } catch (const db::DbError& e) {
    return Outcome::refused(failed(e));
  }
  return Outcome::success(Notice{"Brask Pelm", "PERMISSIONS REMOVED.", NoticeIcon::None, {}, {}});
}

}  // namespace pelm::core::settings
