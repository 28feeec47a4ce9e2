// Registration of the credit-note windows; see register_windows.h.
#include "credit_notes/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "credit_notes/credit_note_window.h"

namespace pelm::credit_notes {

void register_windows() {
  // Without a logged-on session the main window shows its "not available" window.
  for (Trade trade : {Trade::Own, Trade::Agent})
    core::WindowRegistry::register_window(window_name(trade), [trade]() -> QWidget* {
      pqxx::connection* conn = core::session_connection();
      return conn ? new CreditNoteWindow(*conn, trade) : nullptr;
    });
}

}  // namespace pelm::credit_notes
