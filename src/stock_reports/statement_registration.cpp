// The windows of the stock statement, the purchase orders and the minimum
// stock in the window registry: `stk_stmt_man`, `stk_stmt_man_CA`,
// `ord_place` (opened by "Prepare Order" only) and `min_stk`.
#include "core/mainwindow/window_registry.h"
#include "stock_reports/min_stock_window.h"
#include "stock_reports/order_window.h"
#include "stock_reports/statement_window.h"
#include "stock_reports/stock_windows.h"

namespace pelm::stock_reports {

void register_statement_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  WindowRegistry::register_window("stk_stmt_man", on_session([](pqxx::connection& c) {
                                    return new StatementWindow(c, Trade::Own);
                                  }));
  WindowRegistry::register_window("stk_stmt_man_CA", on_session([](pqxx::connection& c) {
                                    return new StatementWindow(c, Trade::Agent);
                                  }));
  WindowRegistry::register_window("ord_place", on_session([](pqxx::connection& c) { return new OrderWindow(c); }));
  WindowRegistry::register_window("min_stk", on_session([](pqxx::connection& c) { return new MinStockWindow(c); }));
}

}  // namespace pelm::stock_reports
