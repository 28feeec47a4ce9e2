#include "vouchers/voucher_guards.h"

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"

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
  if (!date.isValid() || !core::settings::month_locked(tx, date.month())) return std::nullopt;
  return core::Notice{kMonthLockedTitle, kMonthLockedText, core::NoticeIcon::Critical, {}, {}};
}

}  // namespace pelm::vouchers
