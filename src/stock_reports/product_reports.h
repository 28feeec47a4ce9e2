// The product reports: the product list of their windows, the product-wise
// input details (every lot of a product, for a grid on screen) and the
// product ledger (lots in and lines out of one product in a period, bill-wise
// or day-wise, in this session's `prod_led`).
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/pick_lists.h"
#include "report_window/report_period.h"
#include "report_window/report_run.h"
#include "stock_reports/stock_reports.h"

namespace pelm::stock_reports {

// Every product by name: "NAME >> PACKING" in capitals, data the mcode.
core::PickList product_list(pqxx::transaction_base& tx);

// One lot of the product-wise input grid, as the grid shows it.
struct InputLine {
  QString supplier, kind;  // kind "O.S.", "Pur" or "C.N."
  long long p_sqty = 0, p_fqty = 0;
  QString batch;
  QDate expiry;
  long long a_sqty = 0, a_fqty = 0;
  QString bill_no;  // the purchase bill, or the credit note of a return
  QDate bill_date, input_date;
};
// Every lot of the product in the trade whatever its status, by purchase
// bill date then supplier (a lot without a supplier account is left out).
std::vector<InputLine> product_inputs(pqxx::transaction_base& tx, int mcode, Trade trade);

enum class LedgerView { Billwise, Daywise };
// `pro_led` / `pro_led_CA`: own stock of every own status, or agent salable
// stock (13). Sums are 64-bit.
report_window::ReportRequest product_ledger_request(int mcode, Trade trade, LedgerView view,
                                                    const report_window::Period& period, const QString& from_text,
                                                    const QString& to_text, bool laser);

}  // namespace pelm::stock_reports
