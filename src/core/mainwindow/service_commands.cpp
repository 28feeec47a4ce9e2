/*
 * Does the database work behind the service commands and checks their access codes, without any
 * dialog. The tax change and the log-on reset each run their SQL through db::with_retry. The tax
 * change turns a refusal or an error into fields of its result, while the reset lets errors reach
 * its caller.
 */
#include "core/mainwindow/service_commands.h"

#include "core/settings/settings_notice.h"
#include "platform/db/retry.h"

namespace pelm::core {

const char* access_code_key(AccessCode code) {
  switch (code) {
    case AccessCode::MakersMenu: return "code.makers_menu";
    case AccessCode::TaxChange: return "code.tax_change";
    case AccessCode::RateChange: return "code.rate_change";
    case AccessCode::ServiceTools: return "code.service_tools";
  }
  return "";
}

bool access_code_accepted(const sys::Secrets& secrets, AccessCode code, const std::optional<QString>& typed) {
  if (!typed) return false;
  const std::string stored = secrets.get(access_code_key(code));
  if (stored.empty()) return false;  // a code blanked in the settings opens nothing
  return sys::codes_equal(typed->toStdString(), stored);
}

TaxChangeResult change_tax_four_to_five(pqxx::connection& conn) {
  TaxChangeResult out;
  try {
    // Other workstations may be selling from these lots: a deadlock or a lock
    // timeout rolls the whole change back, and it is tried again.
    out.lots = db::with_retry(conn, {.attempts = 5, .failure_text = "ERROR. CHANGES NOT DONE"}, [](pqxx::work& tx) {
      // Asked inside the transaction, ahead of the update, so a refusal leaves with nothing
      // written. It is caught apart from database errors and reaches the user as a notice.
      if (!settings::connection_may_use_item(tx, kTaxChangeItem)) throw Refused(settings::permission_denied());
      // An inclusive lot with s_rate1 100 and mrp_in 105 is given 99.03315 and an mrp of 100.00.
      // Changed lots no longer have tax_rate 4, so running the command again does not reduce them
      // twice.
      const auto r = tx.exec_params(
          "update inventory set s_rate1 = s_rate1 * $1::numeric, tax_rate = $2::numeric, "
          "mrp = case when incl = 1 then round(mrp_in / $3::numeric, 2) else mrp end "
          "where tax_rate = $4::numeric",
          "0.9903315", 5, "1.05", 4);
      return static_cast<long>(r.affected_rows());
    });
    out.ok = true;
  } catch (const Refused& r) {
    out.refusal = r.notice();
  } catch (const db::DbError& e) {
    out.details = e.details();
  } catch (const std::exception& e) {
    out.details = e.what();
  }
  return out;
}

bool reset_all_users(pqxx::connection& conn, int cur_user_id) {
  if (cur_user_id != 1) return false;
  db::with_retry(conn, {5, "THE USERS COULD NOT BE RESET."}, [](pqxx::work& tx) { tx.exec("select pelm_reset_logged()"); });
  return true;
}

}  // namespace pelm::core
