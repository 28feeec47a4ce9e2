// Registers this area's windows with the main window.
#include "core/startup/logon.h"
#include "core/mainwindow/window_registry.h"
#include "masters/register_windows.h"
#include "masters/session_factory.h"
#include "masters/salesforce/salesforce_windows.h"

namespace pelm::masters {
namespace {

using core::WindowRegistry;
using salesforce::Mode;


}  // namespace

// Ties each window name of this area to a factory for that window. What is registered is a lambda
// and not a window: the connection is handed in when the lambda runs. Salesmen, representatives
// and doctors have one class each for adding and modifying, told apart by Mode, and the two
// allotment windows differ in their Force.
void register_salesforce_windows() {
  using namespace salesforce;
  WindowRegistry::register_window("salesman", on_session([](pqxx::connection& c) { return new SalesmanWindow(c, Mode::Add); }));
  WindowRegistry::register_window("salesman_mod",
                                  on_session([](pqxx::connection& c) { return new SalesmanWindow(c, Mode::Modify); }));
  WindowRegistry::register_window("mr_addnew", on_session([](pqxx::connection& c) { return new RepWindow(c, Mode::Add); }));
  WindowRegistry::register_window("mr_mod", on_session([](pqxx::connection& c) { return new RepWindow(c, Mode::Modify); }));
  // The two delivery-boy windows are the shared small-master ones, so each gets a config of its
  // own instead of a mode.
  WindowRegistry::register_window("del_boy",
                                  on_session([](pqxx::connection& c) { return new SimpleAddWindow(c, del_boy_config()); }));
  WindowRegistry::register_window("del_boy_mod",
                                  on_session([](pqxx::connection& c) { return new SimpleModifyWindow(c, del_boy_mod_config()); }));
  WindowRegistry::register_window("doctors", on_session([](pqxx::connection& c) { return new DoctorWindow(c, Mode::Add); }));
  WindowRegistry::register_window("doctors_mod",
                                  on_session([](pqxx::connection& c) { return new DoctorWindow(c, Mode::Modify); }));
  // det_get hands areas between salesmen and del_get between delivery boys; a swapped Force would
  // write the wrong column of ledger_acts.
  WindowRegistry::register_window("det_get",
                                  on_session([](pqxx::connection& c) { return new AllotmentWindow(c, Force::Salesmen); }));
  WindowRegistry::register_window("del_get",
                                  on_session([](pqxx::connection& c) { return new AllotmentWindow(c, Force::DeliveryBoys); }));
}

}  // namespace pelm::masters
