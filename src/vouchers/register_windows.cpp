/*
 * Enters a factory in the main window's registry for each of the five voucher kinds, and one for
 * continuous printing. Registration opens nothing: a factory builds its window when called, and
 * gives null while the session has no connection.
 */
#include "vouchers/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "vouchers/continuous_print_window.h"
#include "vouchers/voucher_window.h"

namespace pelm::vouchers {
namespace {

core::WindowRegistry::Factory voucher(VoucherKind kind) {
  return [kind]() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    if (!conn) return nullptr;
    // Read when the window is built, so the year is the one then in force.
    const auto& state = core::logon_state();
    return new VoucherWindow(*conn, kind, {state.fy_start, state.fy_end});
  };
}

}  // namespace

void register_windows() {
  for (auto kind : {VoucherKind::Receipt, VoucherKind::Payment, VoucherKind::Contra, VoucherKind::CreditNote,
                    VoucherKind::DebitNote})
    core::WindowRegistry::register_window(rules_of(kind).window, voucher(kind));
  core::WindowRegistry::register_window("v_print", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new ContinuousPrintWindow(*conn) : nullptr;
  });
}

}  // namespace pelm::vouchers
