// Registers the ledger windows with the main window by their names.
#include "account_reports/ledgers/ledger_windows.h"

namespace pelm::ledgers {

// Ties each ledger window's name to a function that builds the window, so that it can be opened by
// name without knowledge of its class. The functions are wrapped by on_session and receive the
// connection the window works on. Two classes appear under two names each and differ only in the
// flag passed to the constructor. Registration has to come before any of these names is looked up.
void register_ledger_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  WindowRegistry::register_window("ledger", on_session([](pqxx::connection& c) { return new LedgerWindow(c); }));
  WindowRegistry::register_window("ledger_prt",
                                  on_session([](pqxx::connection& c) { return new LedgerPrintWindow(c); }));
  WindowRegistry::register_window("daybok", on_session([](pqxx::connection& c) { return new CashBookWindow(c); }));
  WindowRegistry::register_window("bill_to_bill",
                                  on_session([](pqxx::connection& c) { return new BillToBillWindow(c); }));
  WindowRegistry::register_window("outstanding",
                                  on_session([](pqxx::connection& c) { return new OpeningBillsWindow(c); }));
  WindowRegistry::register_window("payables",
                                  on_session([](pqxx::connection& c) { return new PayablesWindow(c, false); }));
  // The same class as for payables: true adds the days box and the finer groupings, and sends
  // show_report through receivables_run.
  WindowRegistry::register_window("receivables",
                                  on_session([](pqxx::connection& c) { return new PayablesWindow(c, true); }));
  WindowRegistry::register_window("CN_Adj_List",
                                  on_session([](pqxx::connection& c) { return new AdjustmentListWindow(c, false); }));
  WindowRegistry::register_window("INV_Adj_List",
                                  on_session([](pqxx::connection& c) { return new AdjustmentListWindow(c, true); }));
  WindowRegistry::register_window("mis_bill",
                                  on_session([](pqxx::connection& c) { return new MissingItemsWindow(c); }));
}

}  // namespace pelm::ledgers
