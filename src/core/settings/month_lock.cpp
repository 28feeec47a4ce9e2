/*
 * Turns list entries into calendar months and keeps the locked ones as rows of `datalock`. Locking
 * and unlocking check the month's range, then hand change_settings a step that checks the actor's
 * right before it touches the table.
 */
#include "core/settings/month_lock.h"

#include <functional>

#include "core/shared/text_helpers.h"
#include "platform/db/advisory.h"
#include "platform/db/retry.h"

namespace pelm::core::settings {

namespace {
constexpr const char* kRightsItem = "mnu_m_lock";

Notice failed(const char* text) { return {"Pelm : CRITICAL ERROR", text, NoticeIcon::Critical, {}, {}}; }

}  // namespace

int month_of_list_index(int index) {
  if (index < 0 || index > 11) return 0;
  // Index 0 gives 4 (April) and 8 gives 12; from 9 on the year wraps, so 9 gives 1 and 11 gives 3.
  return index <= 8 ? index + 4 : index - 8;
}

bool month_locked(pqxx::transaction_base& tx, int month) {
  return !tx.exec_params("select 1 from datalock where month = $1", month).empty();
}

Outcome lock_month(pqxx::connection& conn, int actor, int month) {
  if (month < 1 || month > 12) return Outcome::refused({});
  return change_settings(conn, 5, failed("MONTH NOT LOCKED. TRY AGAIN."), [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, kRightsItem)) return Outcome::refused(permission_denied());
    // Taken before the look at the table: two workstations locking one month could otherwise both
    // find no row and both insert one.
    tx.exec_params(db::kNamedXactLock, "pelm.month_lock", 0);
    if (month_locked(tx, month))
      return Outcome::refused({"Pelm : INFORMATION", "ALREADY IN LOCKED STATUS", NoticeIcon::Information, {}, {}});
    tx.exec_params("insert into datalock (month) values ($1)", month);
    return Outcome::success(Notice{"Brask Pelm", "LOCKED", NoticeIcon::None, {}, {}});
  });
}

Outcome unlock_month(pqxx::connection& conn, int actor, int month) {
  if (month < 1 || month > 12) return Outcome::refused({});
  return change_settings(conn, 5, failed("MONTH NOT UNLOCKED. TRY AGAIN."), [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, kRightsItem)) return Outcome::refused(permission_denied());
    // Needs no look first: deleting a row that is not there changes nothing.
    tx.exec_params("delete from datalock where month = $1", month);
    return Outcome::success(Notice{"Pelm : CONFIRMATION", "UNLOCKED", NoticeIcon::None, {}, {}});
  });
}

}  // namespace pelm::core::settings
