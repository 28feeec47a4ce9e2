// pelm: the program. Starts the embedded database server when no server is
// configured, then shows the start-up window.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <optional>

#include "account_reports/report_windows.h"
#include "core/shared/messages.h"
#include "core/print/print_windows.h"
#include "core/settings/settings_windows.h"
#include "core/startup/welcome_window.h"
#include "embedded_server.h"
#include "maintenance/register_windows.h"
#include "maintenance/service_register.h"
#include "masters/register_windows.h"
#include "account_reports/ledgers/ledger_windows.h"
#include "purchase/register_windows.h"
#include "opening_stock/register_windows.h"
#include "stock_reports/stock_windows.h"
#include "stock_reports/grid_windows.h"
#include "stock_reports/ims_window.h"
#include "stock_reports/sales_windows.h"
#include "credit_notes/register_windows.h"
#include "debit_notes/debit_note_window.h"
#include "platform/system/app_paths.h"
#include "vouchers/register_windows.h"
#include "vat_reports/register_windows.h"
#include "sale_invoice/invoice_window.h"
#include "delivery_notes/delivery_window.h"
#include "vouchers/journal/register_windows.h"
#include "vouchers/purchase_return/register_windows.h"
#include "vouchers/sale_voucher/register_windows.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pelm");
  const auto settings_dir = pelm::sys::beside_program("8.3txt");

  // The windows each subsystem offers to the main window's menu.
  pelm::core::register_settings_windows();
  pelm::core::register_print_windows();
  pelm::masters::register_windows();
  pelm::maintenance::register_windows();
  pelm::maintenance::register_service_windows();
  pelm::vouchers::register_windows();
  pelm::account_reports::register_windows();
  pelm::ledgers::register_ledger_windows();
  pelm::vat_reports::register_windows();
  pelm::purchase::register_windows();
  pelm::sale::register_windows();
  pelm::delivery::register_windows();
  pelm::vouchers::journal::register_windows();
  pelm::vouchers::sale_voucher::register_windows();
  pelm::vouchers::purchase_return::register_windows();
  pelm::opening_stock::register_windows();
  pelm::stock_reports::register_windows();
  pelm::stock_reports::register_grid_windows();
  pelm::stock_reports::register_file_windows();
  pelm::stock_reports::register_sales_windows();
  pelm::credit_notes::register_windows();
  pelm::debit::register_windows();

  int data_folders = 0;
  std::optional<pelm::app::EmbeddedServer> embedded;
  if (pelm::app::embedded_mode(settings_dir)) {
    try {
      embedded = pelm::app::start_embedded_server(settings_dir,
                                                  [](const std::string& line) { std::cout << line << std::endl; });
      data_folders = 1;
    } catch (const std::exception& e) {
      pelm::core::fail("Pelm : CRITICAL ERROR", "THE DATABASE SERVER OF THIS WORKSTATION COULD NOT BE STARTED.",
                       QString::fromStdString(e.what()));
    }
  } else {
    std::error_code ec;
    data_folders = std::filesystem::exists(pelm::app::default_data_dir(), ec) ? 1 : 0;
  }

  pelm::core::WelcomeWindow welcome(settings_dir, pelm::sys::Secrets::load(settings_dir), data_folders);
  welcome.show();
  const int code = app.exec();
  if (embedded && pelm::app::stop_embedded_server_if_idle(*embedded))
    std::cout << "Stopped the database server of this workstation." << std::endl;
  return code;
}
