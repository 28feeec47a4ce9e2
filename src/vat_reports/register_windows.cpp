// Registers the VAT reports window on the logged-on user's connection.
#include "vat_reports/register_windows.h"

#include "vat_reports/vat_reports_window.h"

namespace pelm::vat_reports {

void register_windows() {
  core::WindowRegistry::register_window(
      "sal_reg", report_window::on_session([](pqxx::connection& conn) { return new VatReportsWindow(conn); }));
}

}  // namespace pelm::vat_reports
