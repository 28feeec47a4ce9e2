// Registration of the master windows; see register_windows.h.
#include "masters/register_windows.h"
#include "masters/session_factory.h"

#include "core/startup/logon.h"
#include "core/mainwindow/window_registry.h"
#include "masters/manufacturer_windows.h"
#include "masters/simple_master_windows.h"
#include "masters/tax_category_window.h"

namespace pelm::masters {
namespace {

using core::WindowRegistry;


// Registers the master windows by name, each with a factory that builds its window on the
// session's connection. Simple masters come in pairs of an add and a modify window described by
// config functions. Such a function is called once at registration for the window's name and again
// at each opening, so every window gets a fresh config and the name must be the same on each call.
void add_pair(AddWindowConfig (*add)(), ModifyWindowConfig (*modify)()) {
  WindowRegistry::register_window(add().object_name,
                                  on_session([add](pqxx::connection& c) { return new SimpleAddWindow(c, add()); }));
  WindowRegistry::register_window(modify().object_name, on_session([modify](pqxx::connection& c) {
                                    return new SimpleModifyWindow(c, modify());
                                  }));
}

}  // namespace

// Single entry point for the registrations: it handles the simple pairs and the windows with
// classes of their own, then calls the functions of the other groups.
void register_windows() {
  add_pair(rak_config, rak_mod_config);
  add_pair(city_config, city_mod_config);
  add_pair(area_config, area_mod_config);
  add_pair(cre_pack_config, mod_pak_config);
  add_pair(cat_config, cat_mod_config);
  WindowRegistry::register_window("mod_cat",
                                  on_session([](pqxx::connection& c) { return new TaxCategoryWindow(c); }));
  // One class serves both manufacturer windows; the mode passed here makes the difference between
  // adding and modifying.
  WindowRegistry::register_window("manf", on_session([](pqxx::connection& c) {
                                    return new ManufacturerWindow(c, ManufacturerWindow::Mode::Add);
                                  }));
  WindowRegistry::register_window("manf_mod", on_session([](pqxx::connection& c) {
                                    return new ManufacturerWindow(c, ManufacturerWindow::Mode::Modify);
                                  }));
  WindowRegistry::register_window("man_grp",
                                  on_session([](pqxx::connection& c) { return new ManufacturerGroupWindow(c); }));
  register_products_windows();
  register_accounts_windows();
  register_salesforce_windows();
}

}  // namespace pelm::masters
