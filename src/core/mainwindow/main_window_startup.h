// The data work of the main window's start: the site scripts, the options
// the main window needs, the title.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <pqxx/pqxx>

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
// database error.
std::optional<StartOptions> read_start_options(pqxx::connection& conn);

// Runs the site scripts 1.TXT .. 9.TXT of `folder` in turn, each whole file
// as one statement in its own transaction. A missing file is skipped; a
// failing script is rolled back and the next one runs. Returns the numbers
// of the scripts that ran.
std::vector<int> run_site_scripts(pqxx::connection& conn, const std::filesystem::path& folder);

// The opening balance of ledger account 5 is 0 at every start.
void clear_account_five_opening(pqxx::connection& conn);

// "Pelm Running for running for <firm> FINANCIAL YEAR dd/MM/yy - dd/MM/yy"
QString main_window_title(const LogOnState& state);

}  // namespace pelm::core
