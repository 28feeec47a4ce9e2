// Registers the VAT reports window on the logged-on user's connection.
#include "vat_reports/register_windows.h"

#include "vat_reports/agent_vat_window.h"
#include "vat_reports/vat_reports_window.h"

namespace pelm::vat_reports {

void register_windows() {
  core::WindowRegistry::register_window(
      "sal_reg", report_window::on_session([](pqxx::connection& conn) { return new VatReportsWindow(conn); }));
  core::WindowRegistry::register_window(
      "sal_reg_CA", report_window::on_session([](pqxx::connection& conn) { return new AgentVatWindow(conn); }));
}

}  // namespace pelm::vat_reports
