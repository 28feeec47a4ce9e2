/*
 * Ties window names to factories that build the purchase windows. A factory fetches the session's
 * connection when it runs, not at registration, so registering needs no connection yet; without
 * one it returns null and builds nothing.
 */
#include "purchase/register_windows.h"

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "purchase/purchase_window.h"
#include "purchase/aiocd_import_window.h"
#include "purchase/pur_unacc_window.h"

namespace pelm::purchase {

namespace {
// The kind is captured by value because the factory outlives this call; own and agent purchases
// share one window class.
core::WindowRegistry::Factory on_session(PurchaseKind kind) {
  return [kind]() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new PurchaseWindow(*conn, kind) : nullptr;
  };
}
}  // namespace

void register_windows() {
  core::WindowRegistry::register_window("purchase", on_session(PurchaseKind::Own));
  core::WindowRegistry::register_window("purchase_CA", on_session(PurchaseKind::Agent));
  core::WindowRegistry::register_window("aiocd_imp", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new AiocdImportWindow(*conn) : nullptr;
  });
  core::WindowRegistry::register_window("pur_unacc", []() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? new PendingPurchasesWindow(*conn) : nullptr;
  });
}

}  // namespace pelm::purchase
