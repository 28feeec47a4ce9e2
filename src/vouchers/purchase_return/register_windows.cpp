// Registers the purchase-return voucher window with the main window.
#include "vouchers/purchase_return/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "vouchers/purchase_return/purchase_return_window.h"

namespace pelm::vouchers::purchase_return {

void register_windows() {
  core::WindowRegistry::register_window("debit_note_vat", []() -> QWidget* {
    auto* conn = core::session_connection();
    return conn ? new PurchaseReturnWindow(*conn) : nullptr;
  });
}

}  // namespace pelm::vouchers::purchase_return
