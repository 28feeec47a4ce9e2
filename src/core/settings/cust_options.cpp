#include "core/settings/cust_options.h"

#include <functional>
#include <map>
#include <mutex>

#include "platform/money/money_sql.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "schema/firm_rows.h"

namespace pelm::core {

namespace {

std::mutex g_listeners_mutex;
std::map<int, std::function<void()>> g_listeners;
int g_next_listener = 1;

void notify_listeners() {
  std::map<int, std::function<void()>> copy;
  {
    std::lock_guard lock(g_listeners_mutex);
    copy = g_listeners;
  }
  for (auto& [id, f] : copy) f();
}

}  // namespace

CustOptions& cust_opt() {
  static CustOptions options;
  return options;
}

bool load_cust_options(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  return load_cust_options(tx);
}

bool load_cust_options(pqxx::transaction_base& tx) {
  auto r = tx.exec(
      "select taxation_type, cr_inv_copies, ca_inv_copies, dc_copies, db_no_copies, cash_printer, cr_printer, "
      "db_printer, dc_printer, inkjet_printer, cash_paper, cr_paper, db_paper, dc_paper, ask_paper_bef_print, "
      "bill_format, dc_format, db_format, disp_pre_sale_rate, ret_typ_inv, disp_low_profit_msg, sort_batch, conv_qty, "
      "low_profit, auto_back, back_int, no_accounts, tot_ban, p_inv, d_inv, inc_width, lock_bill, auto_batch "
      "from cust_options limit 1");
  CustOptions o;
  if (r.empty()) {
    cust_opt() = o;
    return false;
  }
  const auto& row = r[0];
  auto i = [&](int c) { return row[c].as<int>(0); };
  o.opt_taxation_type = i(0);
  o.cr_inv_copies = i(1);
  o.ca_inv_copies = i(2);
  o.dc_copies = i(3);
  o.db_no_copies = i(4);
  o.cash_printer = qtext(row[5]);
  o.cr_printer = qtext(row[6]);
  o.db_printer = qtext(row[7]);
  o.dc_printer = qtext(row[8]);
  o.inkjet_printer = qtext(row[9]);
  o.cash_paper = qtext(row[10]).trimmed();
  o.cr_paper = qtext(row[11]).trimmed();
  o.db_paper = qtext(row[12]).trimmed();
  o.dc_paper = qtext(row[13]).trimmed();
  o.ask_paper = i(14) == 0 ? 1 : 0;
  o.bill_format = i(15);
  o.dc_format = i(16);
  o.db_format = i(17);
  o.disp_pre_sale_rate = i(18);
  o.ret_typ_inv = i(19);
  o.disp_low_profit_msg = i(20);
  o.sort_batch = i(21);
  o.conv_qty = i(22);
  o.low_profit = row[23].as<Percent>(Percent());
  o.opt_auto_back = qtext(row[24]);
  o.opt_back_int = row[25].as<double>(0);
  o.opt_no_accounts = i(26);
  o.opt_tot_ban = i(27);
  o.opt_p_inv = i(28);
  o.opt_d_inv = i(29);
  o.opt_inc_width = i(30);
  o.opt_lock_bill = i(31);
  o.opt_auto_batch = i(32);
  cust_opt() = o;
  return true;
}

int add_options_listener(std::function<void()> listener) {
  std::lock_guard lock(g_listeners_mutex);
  const int id = g_next_listener++;
  g_listeners[id] = std::move(listener);
  return id;
}

void remove_options_listener(int id) {
  std::lock_guard lock(g_listeners_mutex);
  g_listeners.erase(id);
}

}  // namespace pelm::core

namespace pelm::core::settings {

namespace {

// The row to write into: made with its defaults when the data file has none.
// Only then is a row offered: the server refuses a user's second row before
// any conflict is looked for.
void ensure_row(pqxx::transaction_base& tx) {
  tx.exec("do $$ begin if not exists (select 1 from public.cust_options) then "
          "insert into public.cust_options default values on conflict do nothing; end if; end $$");
  tx.exec("select 1 from cust_options for update");
}

Notice save_failed(const db::DbError& e) {
  return {"Pelm : CRITICAL ERROR", qtext(e.user_text()), NoticeIcon::Critical, {}, qtext(e.details())};
}

// After a save: the memory copy follows the row, and whoever listens is told.
void refresh_memory(pqxx::connection& conn) {
  try {
    load_cust_options(conn);
  } catch (const std::exception&) {
    // The row was saved; a failed re-read leaves the earlier copy.
  }
  notify_listeners();
}

// A save of the options row: the user's right, the row made where there is
// none and locked, `write`, in the retry pattern's transaction. A lock
// another workstation holds is waited for no longer than a save waits,
// then refused in a save's words with nothing written; any other failure
// is "OPTIONS NOT SAVED. TRY AGAIN.". The memory copy follows a save.
Outcome save_options(pqxx::connection& conn, int actor, const char* item,
                     const std::function<void(pqxx::work&)>& write) {
  try {
    const bool allowed = db::with_retry(conn, {5, "OPTIONS NOT SAVED. TRY AGAIN."}, [&](pqxx::work& tx) {
      if (!may_use_item(tx, actor, item)) return false;
      ensure_row(tx);
      write(tx);
      return true;
    });
    if (!allowed) return Outcome::refused(permission_denied());
  } catch (const db::DbError& e) {
    return Outcome::refused(save_failed(e));
  }
  refresh_memory(conn);
  return Outcome::success();
}

// "INVALID DATA" at the first box whose number the server would refuse
// for its column, the box named by its caption: the clerk may have moved on
// from it, and a wrong copies box is not to be found by eye.
std::optional<Notice> check_print_options(const PrintOptions& o) {
  const auto holds = [](const char* column, double value) {
    const auto bounds = schema::firm_rows_bounds("cust_options", column);
    return !bounds || bounds->holds(value);
  };
  const auto refused = [](const char* box, const char* caption) {
    return Notice{"Pelm : INVALID DATA", QString("INVALID DATA IN ") + caption + ".", NoticeIcon::Information, box,
                  {}};
  };
  struct Copies {
    const char* box;
    const char* caption;
    const char* column;
    int value;
  };
  for (const Copies& c : {Copies{"Text1", "Credit Invoice Copies / Print", "cr_inv_copies", o.cr_inv_copies},
                          Copies{"Text3", "Cash Invoice Copies / Print", "ca_inv_copies", o.ca_inv_copies},
                          Copies{"Text2", "Delivery Note Copies / Print", "dc_copies", o.dc_copies},
                          Copies{"Text4", "Debit Note Copies / Print", "db_no_copies", o.db_no_copies}})
    if (!holds(c.column, c.value)) return refused(c.box, c.caption);
  // The column keeps three decimals, rounded as the server rounds them.
  const double margin = static_cast<double>(o.low_profit.rounded(3).raw()) / Percent::kScale;
  if (o.disp_low_profit_msg && !holds("low_profit", margin)) return refused("Text5", "Low Profit Margin %");
  return std::nullopt;
}

}  // namespace

std::optional<PrintOptions> load_print_options(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  auto r = tx.exec(
      "select cr_inv_copies, ca_inv_copies, dc_copies, db_no_copies, cash_printer, cr_printer, dc_printer, "
      "db_printer, inkjet_printer, cash_paper, cr_paper, dc_paper, db_paper, ask_paper_bef_print, bill_format, "
      "dc_format, db_format, disp_pre_sale_rate, ret_typ_inv, disp_low_profit_msg, low_profit, sort_batch, conv_qty, "
      "no_accounts, tot_ban, lock_bill, auto_batch, p_inv, d_inv from cust_options limit 1");
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  auto i = [&](int c) { return row[c].as<int>(0); };
  auto b = [&](int c) { return row[c].as<int>(0) != 0; };
  PrintOptions o;
  o.cr_inv_copies = i(0);
  o.ca_inv_copies = i(1);
  o.dc_copies = i(2);
  o.db_no_copies = i(3);
  o.cash_printer = qtext(row[4]);
  o.cr_printer = qtext(row[5]);
  o.dc_printer = qtext(row[6]);
  o.db_printer = qtext(row[7]);
  o.inkjet_printer = qtext(row[8]);
  o.cash_paper = qtext(row[9]).trimmed();
  o.cr_paper = qtext(row[10]).trimmed();
  o.dc_paper = qtext(row[11]).trimmed();
  o.db_paper = qtext(row[12]).trimmed();
  o.ask_paper = i(13) == 0;
  o.bill_format = i(14);
  o.dc_format = i(15);
  o.db_format = i(16);
  o.disp_pre_sale_rate = i(17) == 1;
  o.ret_typ_inv = i(18) == 1;
  o.disp_low_profit_msg = i(19) == 1;
  o.low_profit = row[20].as<Percent>(Percent());
  o.sort_batch = i(21) == 1;
  o.conv_qty = b(22);
  o.no_accounts = b(23);
  o.tot_ban = b(24);
  o.lock_bill = b(25);
  o.auto_batch = b(26);
  o.p_inv = b(27);
  o.d_inv = b(28);
  return o;
}

Outcome save_print_options(pqxx::connection& conn, int actor, const PrintOptions& o) {
  if (auto n = check_print_options(o)) return Outcome::refused(*n);
  return save_options(conn, actor, "mnu_cust_prt_opt", [&](pqxx::work& tx) {
    tx.exec_params(
        "update cust_options set cr_inv_copies = $1, ca_inv_copies = $2, dc_copies = $3, db_no_copies = $4, "
        "cash_printer = $5, cr_printer = $6, dc_printer = $7, db_printer = $8, "
        "ask_paper_bef_print = $9, disp_pre_sale_rate = $10, ret_typ_inv = $11, disp_low_profit_msg = $12, "
        "low_profit = $13, sort_batch = $14, inkjet_printer = $15, conv_qty = $16, no_accounts = $17, "
        "lock_bill = $18, auto_batch = $19, p_inv = $20, d_inv = $21",
        o.cr_inv_copies, o.ca_inv_copies, o.dc_copies, o.db_no_copies, std_text(o.cash_printer.trimmed()),
        std_text(o.cr_printer.trimmed()), std_text(o.dc_printer.trimmed()), std_text(o.db_printer.trimmed()), o.ask_paper ? 0 : 1,
        o.disp_pre_sale_rate ? 1 : 0, o.ret_typ_inv ? 1 : 0, o.disp_low_profit_msg ? 1 : 0,
        o.disp_low_profit_msg ? o.low_profit : Percent(), o.sort_batch ? 1 : 0, std_text(o.inkjet_printer.trimmed()),
        o.conv_qty ? 1 : 0, o.no_accounts ? 1 : 0, o.lock_bill ? 1 : 0, o.auto_batch ? 1 : 0, o.p_inv ? 1 : 0,
        o.d_inv ? 1 : 0);
    if (actor == 1) tx.exec_params("update cust_options set tot_ban = $1", o.tot_ban ? 1 : 0);
    // A list without a selection leaves its column as it is. Column names
    // come from this table, never from input.
    const std::pair<const char*, const std::optional<QString>*> papers[] = {
        {"cash_paper", &o.cash_paper}, {"cr_paper", &o.cr_paper}, {"dc_paper", &o.dc_paper}, {"db_paper", &o.db_paper}};
    for (const auto& [column, value] : papers)
      if (*value && !(*value)->isEmpty())
        tx.exec_params(std::string("update cust_options set ") + column + " = $1", std_text(**value));
    const std::pair<const char*, const std::optional<int>*> formats[] = {
        {"bill_format", &o.bill_format}, {"dc_format", &o.dc_format}, {"db_format", &o.db_format}};
    for (const auto& [column, value] : formats)
      if (*value && **value >= 1 && **value <= 4)
        tx.exec_params(std::string("update cust_options set ") + column + " = $1", **value);
  });
}

std::optional<BackupOptions> load_backup_options(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  auto r = tx.exec("select auto_back, back_int from cust_options limit 1");
  if (r.empty()) return std::nullopt;
  return BackupOptions{qtext(r[0][0]), r[0][1].as<double>(0)};
}

Outcome save_backup_options(pqxx::connection& conn, int actor, const QString& folder, double interval_minutes) {
  const QString trimmed = folder.trimmed();
  const QString auto_back = trimmed.isEmpty() ? QString("-") : trimmed;
  const double back_int = trimmed.isEmpty() ? 1.0 : interval_minutes;
  return save_options(conn, actor, "mnu_conf", [&](pqxx::work& tx) {
    tx.exec_params("update cust_options set auto_back = $1, back_int = $2", std_text(auto_back), back_int);
  });
}

int load_taxation_type(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  auto r = tx.exec("select taxation_type from cust_options limit 1");
  return r.empty() ? 0 : r[0][0].as<int>(0);
}

bool taxation_code_accepted(const std::string& typed, const sys::Secrets& secrets) {
  // The default lives with the other codes' defaults; a code blanked in the
  // settings opens nothing, like the other access codes.
  const std::string stored = secrets.get(kTaxationCodeKey);
  if (stored.empty()) return false;
  return sys::codes_equal(typed, stored);
}

Outcome save_taxation_type(pqxx::connection& conn, int actor, int taxation_type, const std::string& typed_code,
                           const sys::Secrets& secrets) {
  if (!taxation_code_accepted(typed_code, secrets)) return Outcome::refused({});
  if (taxation_type < 1 || taxation_type > 5) return Outcome::refused({});
  return save_options(conn, actor, "mnu_cust_tax_opt", [&](pqxx::work& tx) {
    tx.exec_params("update cust_options set taxation_type = $1", taxation_type);
  });
}

}  // namespace pelm::core::settings
