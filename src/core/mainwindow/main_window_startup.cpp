#include "core/mainwindow/main_window_startup.h"

#include <fstream>
#include <sstream>

#include "core/settings/cust_options.h"
#include "platform/db/retry.h"

namespace pelm::core {

BillingOptions& billing_options() {
  static BillingOptions options;
  return options;
}

std::optional<StartOptions> read_start_options(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  return read_start_options(tx);
}

std::optional<StartOptions> read_start_options(pqxx::transaction_base& tx) {
  auto r = tx.exec("select lock_bill, auto_batch, back_int, auto_back from cust_options limit 1");
  if (r.empty()) return std::nullopt;
  StartOptions o;
  o.lock_bill = r[0][0].as<int>();
  o.auto_batch = r[0][1].as<int>();
  o.back_int = r[0][2].as<double>();
  o.auto_back = QString::fromStdString(r[0][3].as<std::string>());
  return o;
}

std::vector<int> run_site_scripts(pqxx::connection& conn, const std::filesystem::path& folder) {
  std::vector<int> ran;
  for (int n = 1; n <= 9; ++n) {
    std::ifstream in(folder / (std::to_string(n) + ".TXT"), std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    try {
      // What another workstation holds is waited for no longer than a save
      // waits: the log-on goes on without the script.
      db::BoundedTransaction tx(conn, {});
      tx.exec(text.str());
      tx.commit();
      ran.push_back(n);
    } catch (const std::exception&) {
      // A site script that fails has no effect; the next one runs.
    }
  }
  return ran;
}

StartReads start_reads(pqxx::connection& conn, int user_id, const std::filesystem::path& site_folder) {
  run_site_scripts(conn, site_folder);
  StartReads out;
  try {
    const bool admin = user_id == 1;
    if (!admin) make_rights_rows(conn, user_id);  // a failure leaves missing rows, read as denied
    db::BoundedRead tx(conn);
    // The options row once: the main window's part of it comes from the copy.
    if (load_cust_options(tx)) {
      const CustOptions& o = cust_opt();
      out.options = StartOptions{o.opt_lock_bill, o.opt_auto_batch, o.opt_back_int, o.opt_auto_back};
    }
    if (out.options) out.reopen = windows_to_reopen(tx, user_id);
    if (admin) out.permissions.admin = true;
    else out.permissions = menu_permissions_from_rows(read_rights_rows(tx, user_id));
    tx.commit();
    out.read = true;
  } catch (const std::exception& e) {
    if (db::is_lock_held(e)) throw;
    return StartReads{};
  }
  return out;
}

void clear_account_five_opening(pqxx::connection& conn) {
  // At every log-on: an account row or `ledger_acts` held by another
  // workstation is waited for no longer than a save waits.
  db::with_retry(conn, {5, "THE OPENING BALANCE OF ACCOUNT 5 COULD NOT BE CLEARED."},
                 [](pqxx::transaction_base& tx) {
                   // Written only when there is something to clear: no row lock at an ordinary log-on.
                   tx.exec("select public.pelm_clear_account_five_opening()");
                 });
}

QString main_window_title(const LogOnState& state) {
  return QString("Pelm Running for") + " running for " + state.firm_name + " FINANCIAL YEAR " +
         state.fy_start.toString("dd/MM/yy") + " - " + state.fy_end.toString("dd/MM/yy");
}

}  // namespace pelm::core
