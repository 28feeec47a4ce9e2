// PRINT of the purchase windows; see purchase_print_ui.h.
#include "purchase/purchase_print_ui.h"

#include "core/print/print_windows.h"
#include "core/shared/messages.h"
#include "platform/report/preview_window.h"
#include "purchase/purchase_print.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::purchase {

bool print_purchase(pqxx::connection& conn, int vno, bool landscape, QWidget* parent) {
  // The paper goes with the layout; the printer is chosen in the preview,
  // so a workstation without one is not told of it here.
  try {
    report::ReportData data;
    {
      db::BoundedRead tx(conn);
      data = prepare_purchase_print(tx, vno, landscape).fetch(tx);
    }
    report::ReportPreview::show_report(std::move(data), 114);
    return true;
  } catch (const report::ReportError& e) {
    core::fail("Pelm", QString::fromStdString(e.what()), {}, parent);
  } catch (const std::exception& e) {
    core::show_read_failure(parent, "Pelm", "THE PURCHASE BILL COULD NOT BE READ.", e);
  }
  return false;
}

}  // namespace pelm::purchase
