// Registers this area's windows with the main window.
#include "core/startup/logon.h"
#include "core/mainwindow/window_registry.h"
#include "masters/accounts/ledger_windows.h"
#include "masters/register_windows.h"
#include "masters/session_factory.h"

namespace pelm::masters {
namespace {

using core::WindowRegistry;


}  // namespace

// Ties the names of the chart-of-accounts windows to factories that build them. Each factory is a
// lambda without captures, wrapped by on_session, that takes a connection and returns a new
// window. The group and account windows appear twice, once for each Mode, and the list window once
// for each Kind. No parent is passed, so the window's owner has to be settled by whoever receives
// it.
void register_accounts_windows() {
  using namespace accounts;
  WindowRegistry::register_window("led_grps_add", on_session([](pqxx::connection& c) {
                                    return new LedgerGroupWindow(c, LedgerGroupWindow::Mode::Add);
                                  }));
  // The same class as for led_grps_add; the Mode argument is all that separates the two entries.
  WindowRegistry::register_window("led_grps_mod", on_session([](pqxx::connection& c) {
                                    return new LedgerGroupWindow(c, LedgerGroupWindow::Mode::Modify);
                                  }));
  WindowRegistry::register_window("led_act", on_session([](pqxx::connection& c) {
                                    return new LedgerAccountWindow(c, LedgerAccountWindow::Mode::Add);
                                  }));
  WindowRegistry::register_window("led_act_mod", on_session([](pqxx::connection& c) {
                                    return new LedgerAccountWindow(c, LedgerAccountWindow::Mode::Modify);
                                  }));
  WindowRegistry::register_window("led_list", on_session([](pqxx::connection& c) {
                                    return new AccountListWindow(c, AccountListWindow::Kind::Ledger);
                                  }));
  // Name and Kind are paired only here, so a swapped Kind would still compile and open the other
  // list.
  WindowRegistry::register_window("opbal_list", on_session([](pqxx::connection& c) {
                                    return new AccountListWindow(c, AccountListWindow::Kind::OpeningBalance);
                                  }));
}

}  // namespace pelm::masters
