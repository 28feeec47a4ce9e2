// The print buttons of an invoice window: "&Print Preview" (cmd_print),
// "Print (F12)" (cmd_print1, also the window's F12), "Re&tail Print"
// (cmd_r_prt) and "&ITP" (Command5), and the two printer lists "CASH BILL
// PRINTER" (combo_printer_cash) and "CREDIT BILL PRINTER"
// (combo_printer_credit). The window makes one after building its
// buttons and tells it each bill it saves; the buttons act on that bill.
// The central-sales-tax and agent windows' buttons are always enabled and
// print without the half-page question.
#pragma once

#include <QObject>
#include <filesystem>
#include <pqxx/pqxx>

#include "sale_invoice/invoice_print.h"

class QBoxLayout;
class QComboBox;
class QPushButton;

namespace pelm::sale {

class InvoicePrintButtons : public QObject {
  Q_OBJECT
 public:
  // Finds the buttons among `window`'s children, adds the printer lists,
  // each after its caption, to `lists_row` and connects both.
  // The central-sales-tax invoice's retail print is `mmd_r_print` "Ret&ial
  // Print"; the agent invoice has none, and neither has the transfer file.
  InvoicePrintButtons(QWidget* window, pqxx::connection& conn, QBoxLayout* lists_row,
                      InvoiceKind kind = InvoiceKind::Vat);

  // After a SAVE committed: the bill the buttons act on from now on.
  void bill_saved(const PrintState& state);
  const PrintState& state() const { return state_; }

  // The buttons' actions.
  void print(InvoiceOutput output);
  void write_transfer();

  // Tests: where jobs go (default: the preview, or the printer), the
  // printers, the report files and the transfer folder.
  void set_sink(InvoiceSink sink) { sink_ = std::move(sink); }
  void set_printers(PrinterList printers);
  void set_reports_dir(std::filesystem::path dir) { reports_dir_ = std::move(dir); }
  void set_transfer_folder(std::filesystem::path folder) { transfer_folder_ = std::move(folder); }

 private:
  void add_printer_lists(QBoxLayout* row);
  void fill_printer_lists();
  void show(const core::Outcome& outcome);
  void focus_accounts();

  QWidget* window_;
  pqxx::connection& conn_;
  InvoiceKind kind_;
  PrintState state_;
  InvoiceSink sink_;
  PrinterList printers_;
  bool system_printers_ = true;
  std::filesystem::path reports_dir_;
  std::filesystem::path transfer_folder_;
  QPushButton *cmd_print_ = nullptr, *cmd_print1_ = nullptr, *cmd_r_prt_ = nullptr, *command5_ = nullptr;
  QComboBox *combo_printer_cash_ = nullptr, *combo_printer_credit_ = nullptr;
};

}  // namespace pelm::sale
