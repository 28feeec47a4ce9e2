// Registration of the service tools window and of the service-call and
// enquiry windows with the main window's registry (menu items "Brask
// Service Tools", "Service Calls" and "Enquiry Registration").
#include "maintenance/service_register.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "maintenance/ser_calls_window.h"
#include "maintenance/service_window.h"

namespace pelm::maintenance {

void register_service_windows() {
  core::WindowRegistry::register_window("service", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new ServiceWindow(*conn, core::logon_state().data_files) : nullptr;
  });
  core::WindowRegistry::register_window("ser_calls", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new RegisterWindow(*conn, RegisterWindow::Kind::ServiceCalls) : nullptr;
  });
  core::WindowRegistry::register_window("enq", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new RegisterWindow(*conn, RegisterWindow::Kind::Enquiries) : nullptr;
  });
}

}  // namespace pelm::maintenance
