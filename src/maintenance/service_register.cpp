// Registration of the service tools window and of the service-call and
// enquiry windows with the main window's registry (menu items "Brask
// Service Tools", "Service Calls" and "Enquiry Registration").
#include "maintenance/service_register.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include <QAbstractButton>
#include <QPointer>

#include "maintenance/duplicate_action.h"
#include "maintenance/ser_calls_window.h"
#include "maintenance/service_window.h"

namespace pelm::maintenance {

void register_service_windows() {
  // "MAKE DUPLICATE FILE": its steps show as the caption of "CHECK STOCK
  // VARIATIONS" while it runs, and the caption comes back at the end.
  ServiceWindow::add_tool("Command14", [](ServiceWindow& w) {
    auto* status = w.findChild<QAbstractButton*>("Command2");
    const QString caption = status ? status->text() : QString();
    run_duplicate_file(&w, status, duplicate_request(), [status = QPointer<QAbstractButton>(status), caption](bool) {
      if (status) status->setText(caption);
    });
  });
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
