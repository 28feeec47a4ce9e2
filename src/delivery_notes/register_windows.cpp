// Registration of the delivery-note windows with the main window.
#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "delivery_notes/convert_windows.h"
#include "delivery_notes/delivery_window.h"
#include "delivery_notes/check_print_windows.h"
#include "delivery_notes/qty_convert_window.h"
#include "delivery_notes/report_windows.h"
#include "report_window/report_window.h"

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
  register_note_tools();
}

// The lot conversion and its list, the check list, the listing and the continuous print.
void register_note_tools() {
  using report_window::on_session;
  core::WindowRegistry::register_window("qty_convert", on_session([](pqxx::connection& c) -> QWidget* { return new QtyConvertWindow(c); }));
  core::WindowRegistry::register_window("Qty_conv_list", on_session([](pqxx::connection& c) -> QWidget* { return new QtyConvListWindow(c); }));
  core::WindowRegistry::register_window("dn_check", on_session([](pqxx::connection& c) -> QWidget* { return new CheckListWindow(c); }));
  core::WindowRegistry::register_window("dnlist", on_session([](pqxx::connection& c) -> QWidget* { return new NoteListingWindow(c); }));
  core::WindowRegistry::register_window("Inv_prt_cont", on_session([](pqxx::connection& c) -> QWidget* { return new ContinuousPrintWindow(c); }));
}

}  // namespace pelm::delivery
