// Registers this area's windows with the main window.
#include "core/logon.h"
#include "core/window_registry.h"
#include "masters/accounts/ledger_windows.h"
#include "masters/register_windows.h"

namespace pelm::masters {
namespace {

using core::WindowRegistry;

// A factory that builds the window on the session connection; without a
// logged-on session the main window shows its "not available" window.
template <typename Make>
WindowRegistry::Factory on_session(Make make) {
  return [make]() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? make(*conn) : nullptr;
  };
}

}  // namespace

void register_accounts_windows() {
  using namespace accounts;
  WindowRegistry::register_window("led_grps_add", on_session([](pqxx::connection& c) {
                                    return new LedgerGroupWindow(c, LedgerGroupWindow::Mode::Add);
                                  }));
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
  WindowRegistry::register_window("opbal_list", on_session([](pqxx::connection& c) {
                                    return new AccountListWindow(c, AccountListWindow::Kind::OpeningBalance);
                                  }));
}

}  // namespace pelm::masters
