// Registers the product windows with the main window.
#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "masters/products/product_windows.h"
#include "masters/register_windows.h"
#include "masters/session_factory.h"

namespace pelm::masters {

// Ties the window names of the product group to factories that build a window on the session's
// connection. The add window is registered twice, with a flag that tells the homeo variant from
// the plain one. The rate change factory differs from the rest in that it can decline to build a
// window.
void register_products_windows() {
  using core::WindowRegistry;
  WindowRegistry::register_window("prod", on_session([](pqxx::connection& c) { return new ProductAddWindow(c, false); }));
  WindowRegistry::register_window("prod_homeo",
                                  on_session([](pqxx::connection& c) { return new ProductAddWindow(c, true); }));
  WindowRegistry::register_window("Prod_mod", on_session([](pqxx::connection& c) { return new ProductModifyWindow(c); }));
  WindowRegistry::register_window("prod_list", on_session([](pqxx::connection& c) { return new ProductListWindow(c); }));
  WindowRegistry::register_window("QuickView", on_session([](pqxx::connection& c) { return new QuickViewWindow(c); }));
  // The main window asks for the access code first; the right is tested here.
  WindowRegistry::register_window("rate_change", on_session([](pqxx::connection& c) -> QWidget* {
                                    // This check only decides whether the window opens. The
                                    // functions in rate_change.cpp call require_right again inside
                                    // their own transactions.
                                    if (!core::holds_right(core::Right::RateChanges)) {
                                      core::show_message({"Pelm : REGRET", "YOU ARE NOT AUTHORISED FOR RATE CHANGES.",
                                                          core::Icon::Information, core::Buttons::Ok, {}});
                                      // Null stands for no window. Since it and the window pointer
                                      // differ in type, the lambda has to state QWidget* as its
                                      // return type.
                                      return nullptr;
                                    }
                                    return new RateChangeWindow(c);
                                  }));
}

}  // namespace pelm::masters
