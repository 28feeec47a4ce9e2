// Makes the settings windows known to the main window's registry, each on
// the logged-on user's connection.
#include "core/startup/logon.h"
#include "core/settings/settings_windows.h"
#include "core/mainwindow/window_registry.h"
#include "platform/system/app_paths.h"

#include <QDialog>

namespace pelm::core {

// Only stores a maker under each window's name; no window is built and no connection is needed
// yet.
void register_settings_windows() {
  using namespace settings;
  // Wraps a maker so that the connection is fetched when the window is opened, not when it is
  // registered. Without a session the result is nullptr instead of a window, so `make` can rely on
  // a valid reference. It is captured by copy because the stored maker outlives this call.
  auto on_session = [](auto make) {
    return [make]() -> QWidget* {
      pqxx::connection* conn = session_connection();
      return conn ? make(*conn) : nullptr;
    };
  };
  WindowRegistry::register_window("user", on_session([](pqxx::connection& c) { return make_user_window(c); }));
  WindowRegistry::register_window("usr_mod", on_session([](pqxx::connection& c) { return make_usr_mod_window(c); }));
  WindowRegistry::register_window("permissions",
                                  on_session([](pqxx::connection& c) { return make_permissions_window(c); }));
  // make_firm_details_window() returns a QDialog*, and the stated return type converts it to
  // QWidget*. That conversion needs the full QDialog class, hence its include.
  WindowRegistry::register_window(
      "master", on_session([](pqxx::connection& c) -> QWidget* { return make_firm_details_window(c); }));
  WindowRegistry::register_window("max_inv",
                                  on_session([](pqxx::connection& c) { return make_start_numbers_window(c); }));
  WindowRegistry::register_window("month_lock",
                                  on_session([](pqxx::connection& c) { return make_month_lock_window(c); }));
  WindowRegistry::register_window("vouc_def", on_session([](pqxx::connection& c) { return make_narrations_window(c); }));
  WindowRegistry::register_window("cust_prt_opt",
                                  on_session([](pqxx::connection& c) { return make_print_options_window(c); }));
  WindowRegistry::register_window("conf", on_session([](pqxx::connection& c) { return make_conf_window(c); }));
  // The secrets are loaded inside the maker, so the file is read each time this window is opened
  // and not at registration.
  WindowRegistry::register_window("cust_tax_opt", on_session([](pqxx::connection& c) {
                                    return make_tax_options_window(c, sys::Secrets::load(sys::beside_program("8.3txt")));
                                  }));
}

}  // namespace pelm::core
