// Registration of the opening stock windows; see register_windows.h.
#include "opening_stock/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "opening_stock/opening_window.h"

namespace pelm::opening_stock {

void register_windows() {
  // Without a logged-on session the main window shows its "not available" window.
  for (StockKind kind : {StockKind::Own, StockKind::Agent})
    core::WindowRegistry::register_window(kind == StockKind::Own ? "opening" : "opening_CA",
                                          [kind]() -> QWidget* {
                                            pqxx::connection* conn = core::session_connection();
                                            return conn ? new OpeningStockWindow(*conn, kind) : nullptr;
                                          });
}

}  // namespace pelm::opening_stock
