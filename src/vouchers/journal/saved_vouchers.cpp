// What the journal and the purchase-return operations share; see saved_vouchers.h.
#include "vouchers/journal/saved_vouchers.h"

#include "core/shared/text_helpers.h"
#include "vouchers/voucher_guards.h"

namespace pelm::vouchers::journal {

core::Notice focus_on(const char* control) { return {{}, {}, core::NoticeIcon::None, control, {}}; }

core::Notice system_error(const std::string& details) {
  return {kSystemErrorTitle, kUnknownError, core::NoticeIcon::Critical, {}, QString::fromStdString(details)};
}

// Existence comes first because the month lock needs the voucher's date, taken from the first
// column of the first row. Each failed check throws, so a returned date means all three passed;
// the checks run in the caller's transaction, and `first_date` must take exactly one parameter.
QDate check_saved(pqxx::transaction_base& tx, int vno, const char* first_date) {
  auto r = tx.exec_params(first_date, vno);
  if (r.empty()) throw core::Refused(core::Notice{"Pelm", kNoVoucher, core::NoticeIcon::Critical, "txt_vno", {}});
  const QDate vdate = core::date_of(r[0][0]);
  if (auto n = refuse_without_modification_right(tx)) throw core::Refused(*n);
  if (auto n = refuse_locked_month(tx, vdate)) throw core::Refused(*n);
  return vdate;
}

}  // namespace pelm::vouchers::journal
