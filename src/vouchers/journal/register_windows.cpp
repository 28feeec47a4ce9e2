// Registers the journal windows with the main window.
#include "vouchers/journal/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "vouchers/journal/journal_window.h"
#include "vouchers/journal/jv_list_window.h"

namespace pelm::vouchers::journal {

void register_windows() {
  using core::WindowRegistry;
  // Without a logged-on session the main window shows its "not available" window.
  WindowRegistry::register_window("Journal", []() -> QWidget* {
    auto* conn = core::session_connection();
    return conn ? new JournalWindow(*conn) : nullptr;
  });
  WindowRegistry::register_window("jv_list", []() -> QWidget* {
    auto* conn = core::session_connection();
    return conn ? new JvListWindow(*conn) : nullptr;
  });
}

}  // namespace pelm::vouchers::journal
