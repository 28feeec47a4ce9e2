// Registration of the delivery-note windows with the main window.
#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "delivery_notes/convert_windows.h"
#include "delivery_notes/delivery_window.h"

namespace pelm::delivery {

void register_windows() {
  // Without a logged-on session the main window shows its "not available" window.
  core::WindowRegistry::register_instance_window("delivery", [](int instance) -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new DeliveryWindow(*conn, instance) : nullptr;
  });
  core::WindowRegistry::register_window("convert_dnotes", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new ConvertNotesWindow(*conn) : nullptr;
  });
  core::WindowRegistry::register_window("convert_single", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new ConvertSingleWindow(*conn) : nullptr;
  });
}

}  // namespace pelm::delivery
