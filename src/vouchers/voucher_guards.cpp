/*
 * Turns the shared voucher checks into notices, where nullopt means the operation may go on. The
 * first three are asked before a write; the grant and the SQLSTATE translation deal with refusals
 * by the server, and give the same notices.
 */
#include "vouchers/voucher_guards.h"

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "platform/db/db_error.h"

namespace pelm::vouchers {

std::optional<core::Notice> refuse_date(const Period& year, const QDate& date, const QString& focus) {
  if (year.holds(date)) return std::nullopt;
  return core::Notice{"Pelm INVALID DATA", "INVALID DATE", core::NoticeIcon::Critical, focus, {}};
}

std::optional<core::Notice> refuse_without_modification_right(pqxx::transaction_base& tx) {
  if (core::settings::connection_may_use_item(tx, kVoucherModificationItem)) return std::nullopt;
  return core::settings::permission_denied();
}

std::optional<core::Notice> refuse_locked_month(pqxx::transaction_base& tx, const QDate& date) {
  // An invalid date passes as not locked, so callers must test validity themselves. The lock is
  // looked up by month number alone, 5 for a day in May.
  if (!date.isValid() || !core::settings::month_locked(tx, date.month())) return std::nullopt;
  return core::Notice{kMonthLockedTitle, kMonthLockedText, core::NoticeIcon::Critical, {}, {}};
}

void take_voucher_grant(pqxx::transaction_base& tx, const std::string& v_type, const std::vector<std::int32_t>& vnos,
                        posting::How how) {
  try {
    // Only a privilege error becomes Refused; other database errors pass through to the caller's
    // handlers.
    posting::take_grant(tx, posting::voucher_doc(v_type), 0, std::vector<int>(vnos.begin(), vnos.end()), how);
  } catch (const pqxx::insufficient_privilege&) {
    throw Refused(core::settings::permission_denied());
  }
}

std::optional<core::Notice> refusal_of_state(const std::string& state) {
  if (state == db::kMonthLockedState)
    return core::Notice{kMonthLockedTitle, kMonthLockedText, core::NoticeIcon::Critical, {}, {}};
  if (state == db::kNotAllowedState) return core::settings::permission_denied();
  return std::nullopt;
}

}  // namespace pelm::vouchers
