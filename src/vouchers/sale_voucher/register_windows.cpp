// Registers the sale voucher window with the main window.
#include "vouchers/sale_voucher/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "vouchers/sale_voucher/sale_voucher_window.h"

namespace pelm::vouchers::sale_voucher {

void register_windows() {
  core::WindowRegistry::register_window("Sale_vouch", []() -> QWidget* {
    auto* conn = core::session_connection();
    return conn ? new SaleVoucherWindow(*conn) : nullptr;
  });
}

}  // namespace pelm::vouchers::sale_voucher
