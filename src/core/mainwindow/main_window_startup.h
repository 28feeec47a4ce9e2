// The data work of the main window's start: the site scripts, the options
// the main window needs, the title; and all of it together as the log-on
// does it before it opens the main window (start_reads).
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/unsaved_recovery.h"
#include "core/startup/logon_state.h"

namespace pelm::core {

// The options row as the main window uses it.
struct StartOptions {
  int lock_bill = 0;
  int auto_batch = 0;
  double back_int = 120;
  QString auto_back = "-";
};

// opt_lock_bill and opt_auto_batch, read at every start of the main window.
struct BillingOptions {
  int lock_bill = 0;
  int auto_batch = 0;
};
BillingOptions& billing_options();

// The options row, or nothing when `cust_options` has no row. Throws on a
// database error. In a read of its own that waits for a lock no longer than
// a save does, or in the caller's transaction.
std::optional<StartOptions> read_start_options(pqxx::connection& conn);
std::optional<StartOptions> read_start_options(pqxx::transaction_base& tx);

// Runs the site scripts 1.TXT .. 9.TXT of `folder` in turn, each whole file
// as one statement in its own transaction. A missing file is skipped; a
// failing script is rolled back and the next one runs. Returns the numbers
// of the scripts that ran.
std::vector<int> run_site_scripts(pqxx::connection& conn, const std::filesystem::path& folder);

// What the main window starts with, made by the log-on before it opens it,
// so that a main window never opens half read: the site scripts have run,
// and the options (cust_opt() too), the user's unsaved documents and his
// rights are read, in one read that waits for a lock no longer than a save
// does.
struct StartReads {
  // False: a read failed (another workstation's lock aside); the main
  // window reads each part again and tells what it meets.
  bool read = false;
  std::optional<StartOptions> options;  // nothing: the file has no options row
  std::vector<ReopenTarget> reopen;     // read only where the options are
  MenuPermissions permissions;          // user 1: the menu as designed
};

// Runs the site scripts of `site_folder`, then reads the above for user
// `user_id` (his rights rows made first). What another workstation holds
// past a save's bound is thrown (db::is_lock_held): the log-on tells it and
// may be tried again.
StartReads start_reads(pqxx::connection& conn, int user_id, const std::filesystem::path& site_folder);

// The opening balance of ledger account 5 is 0 at every start.
void clear_account_five_opening(pqxx::connection& conn);

// "Pelm Running for running for <firm> FINANCIAL YEAR dd/MM/yy - dd/MM/yy"
QString main_window_title(const LogOnState& state);

}  // namespace pelm::core
