// The program's windows; see all_windows.h.
#include "all_windows.h"

#include "account_reports/ledgers/ledger_windows.h"
#include "account_reports/report_windows.h"
#include "core/print/print_windows.h"
#include "core/settings/settings_windows.h"
#include "credit_notes/register_windows.h"
#include "debit_notes/debit_note_window.h"
#include "delivery_notes/delivery_window.h"
#include "maintenance/register_windows.h"
#include "maintenance/service_register.h"
#include "masters/register_windows.h"
#include "opening_stock/register_windows.h"
#include "purchase/register_windows.h"
#include "sale_invoice/invoice_window.h"
#include "stock_reports/grid_windows.h"
#include "stock_reports/ims_window.h"
#include "stock_reports/sales_windows.h"
#include "stock_reports/stock_windows.h"
#include "vat_reports/register_windows.h"
#include "vouchers/journal/register_windows.h"
#include "vouchers/purchase_return/register_windows.h"
#include "vouchers/register_windows.h"
#include "vouchers/sale_voucher/register_windows.h"

namespace pelm::app {

// Lets the subsystems register their windows one after another: each call runs a function the
// subsystem itself declares, and nothing is kept or returned here. In main() this comes before
// start_program(), when the run has not yet started or chosen a database server, so a register
// function cannot count on a connection there. A new subsystem needs its header included above and
// its call added here, or main() does not register its windows.
void register_all_windows() {
  core::register_settings_windows();
  core::register_print_windows();
  masters::register_windows();
  maintenance::register_windows();
  maintenance::register_service_windows();
  vouchers::register_windows();
  account_reports::register_windows();
  ledgers::register_ledger_windows();
  vat_reports::register_windows();
  purchase::register_windows();
  sale::register_windows();
  delivery::register_windows();
  vouchers::journal::register_windows();
  vouchers::sale_voucher::register_windows();
  vouchers::purchase_return::register_windows();
  opening_stock::register_windows();
  // The registration of stock_reports is split over four functions, so a window added there may
  // belong to any of these calls.
  stock_reports::register_windows();
  stock_reports::register_grid_windows();
  stock_reports::register_file_windows();
  stock_reports::register_sales_windows();
  credit_notes::register_windows();
  debit::register_windows();
}

}  // namespace pelm::app
