// Registers the account reports' windows with the main window.
#include "account_reports/report_windows.h"

namespace pelm::account_reports {

// Ties the names of the account report windows to functions that build them. What is handed over
// is a function and not a window, so each window is made later, on the connection that on_session
// passes in. A name must be registered here before it can be opened.
void register_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  WindowRegistry::register_window("trial_bal", on_session([](pqxx::connection& c) { return new TrialBalanceWindow(c); }));
  WindowRegistry::register_window("bal_sheet", on_session([](pqxx::connection& c) { return new BalanceSheetWindow(c); }));
  WindowRegistry::register_window("trading", on_session([](pqxx::connection& c) { return new TradingWindow(c); }));
  WindowRegistry::register_window("mon_bal",
                                  on_session([](pqxx::connection& c) { return new MonthlyBalancesWindow(c); }));
  WindowRegistry::register_window("int_rpt", on_session([](pqxx::connection& c) { return new InterestWindow(c); }));
  WindowRegistry::register_window("tra_pl", on_session([](pqxx::connection& c) { return new TransferWindow(c); }));
}

}  // namespace pelm::account_reports
