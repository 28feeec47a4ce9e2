// The site's program options: the single row of `cust_options`, copied into
// memory at log-on (cust_opt()) and read from there by every window. The
// three option windows (Print / Display Options, Configuration Settings,
// Taxation Options) save their part of the row and refresh the memory copy
// at once, so the change holds on this workstation without a new log-on;
// a save on a data file without the row makes it first.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "core/settings/settings_notice.h"
#include "platform/money/money.h"
#include "platform/system/server_settings.h"

namespace pelm::core {

// The memory copy. The first group is the options record of the billing and
// print windows; the opt_ fields are the separate option globals.
struct CustOptions {
  int cr_inv_copies = 0, ca_inv_copies = 0, dc_copies = 0, db_no_copies = 0;
  int disp_pre_sale_rate = 0, ret_typ_inv = 0, disp_low_profit_msg = 0;
  Percent low_profit;
  QString cash_printer, cr_printer, db_printer, dc_printer;
  QString cash_paper, cr_paper, db_paper, dc_paper;
  int bill_format = 0, db_format = 0, dc_format = 0;
  int ask_paper = 0;  // 1: ask "HALF PAGE PRINTING?" (the row's ask_paper_bef_print is 0)
  int sort_batch = 0;
  QString inkjet_printer;
  int conv_qty = 0;

  int opt_taxation_type = 0, opt_no_accounts = 0, opt_tot_ban = 0, opt_lock_bill = 0, opt_auto_batch = 0;
  int opt_p_inv = 0, opt_d_inv = 0, opt_inc_width = 0;
  QString opt_auto_back;
  double opt_back_int = 0;
};

// The options of the logged-on user's workstation.
CustOptions& cust_opt();

// Reads the row into cust_opt(). With no row the copy is reset to its zero
// and empty values and false is returned. Throws on a database error. In a
// read of its own that waits for a lock no longer than a save does, or in
// the caller's transaction.
bool load_cust_options(pqxx::connection& conn);
bool load_cust_options(pqxx::transaction_base& tx);

// Called after every save of the options on this workstation (the main
// window re-reads its backup schedule, for instance). Returns an id for
// remove_options_listener.
int add_options_listener(std::function<void()> listener);
void remove_options_listener(int id);

}  // namespace pelm::core

namespace pelm::core::settings {

// What the window `cust_prt_opt` shows and saves. A paper or format left
// empty means "no selection": the column keeps its value.
struct PrintOptions {
  int cr_inv_copies = 0, ca_inv_copies = 0, dc_copies = 0, db_no_copies = 0;
  QString cash_printer, cr_printer, dc_printer, db_printer, inkjet_printer;
  std::optional<QString> cash_paper, cr_paper, dc_paper, db_paper;
  bool ask_paper = false;  // Check1: ask before printing (stored as ask_paper_bef_print 0)
  std::optional<int> bill_format, dc_format, db_format;
  bool disp_pre_sale_rate = false, ret_typ_inv = false, disp_low_profit_msg = false, sort_batch = false;
  Percent low_profit;
  bool conv_qty = false, no_accounts = false, tot_ban = false, lock_bill = false, auto_batch = false;
  bool p_inv = false, d_inv = false;
};

// The row as the window shows it, or nothing when there is no row.
std::optional<PrintOptions> load_print_options(pqxx::connection& conn);

// Saves the window's values (making the row when there is none) and
// refreshes cust_opt(). A number the server would refuse for its column
// (schema::firm_rows_bounds: copies 0 to 9999; the low-profit margin, as
// its column keeps it, -9999.999 to 9999.999 while its warning is on) is
// refused at its box (Text1, Text3, Text2, Text4, Text5) with "INVALID DATA
// IN <its caption>.", nothing written. Only the administrator changes tot_ban ("View mode for
// Modify"); for anyone else it keeps its stored value.
Outcome save_print_options(pqxx::connection& conn, int actor, const PrintOptions& options);

// Configuration Settings: the backup folder and interval.
struct BackupOptions {
  QString auto_back;  // "-": none
  double back_int = 0;
};
std::optional<BackupOptions> load_backup_options(pqxx::connection& conn);
// An empty or blank folder stores "-" and an interval of 1 minute.
Outcome save_backup_options(pqxx::connection& conn, int actor, const QString& folder, double interval_minutes);

// Taxation Options: the basis 1..5, saved only after the access code.
int load_taxation_type(pqxx::connection& conn);  // 0 when there is no row
inline constexpr const char* kTaxationCodeKey = "code.taxation_options";  // default in sys::Secrets
// False for a blank typed text and whenever the stored code is blank.
bool taxation_code_accepted(const std::string& typed, const sys::Secrets& secrets);
// A wrong code saves nothing and says nothing (refused without a notice).
Outcome save_taxation_type(pqxx::connection& conn, int actor, int taxation_type, const std::string& typed_code,
                           const sys::Secrets& secrets);

}  // namespace pelm::core::settings
