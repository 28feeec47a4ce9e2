// The print buttons of an invoice window; see invoice_print_buttons.h.
#include "sale_invoice/invoice_print_buttons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "platform/system/app_paths.h"
#include "sale_invoice/invoice_transfer.h"
#include "sale_invoice/sale_bill_print.h"

namespace pelm::sale {

namespace {

// The sink used until set_sink replaces it. Retail jobs go to the preview as well, because only
// the Printer output is sent to a printer.
void to_preview_or_printer(report::ReportData data, InvoiceOutput output, const QString& printer) {
  if (output == InvoiceOutput::Printer) report::print_report(data, printer, 1);
  else report::ReportPreview::show_report(std::move(data), 114);
}

// A help-line notice does not get this far, as show() handles it first; whatever is not named here
// becomes Information.
core::Icon icon_of(core::NoticeIcon icon) {
  switch (icon) {
    case core::NoticeIcon::Critical: return core::Icon::Critical;
    case core::NoticeIcon::None: return core::Icon::None;
    default: return core::Icon::Information;
  }
}

}  // namespace

// The window is the QObject parent and so deletes this object with itself; the connection is kept
// by reference and must outlive it. The buttons are looked up by object name, so they must exist
// before this runs.
InvoicePrintButtons::InvoicePrintButtons(QWidget* window, pqxx::connection& conn, QBoxLayout* lists_row,
                                         InvoiceKind kind)
    : QObject(window), window_(window), conn_(conn), kind_(kind), sink_(to_preview_or_printer),
      printers_{print::printer_names(), print::default_printer_name()},
      reports_dir_(report::default_reports_dir()),
      transfer_folder_(transfer_folder(sys::Secrets::load(sys::beside_program("8.3txt")))) {
  setObjectName("invoice_print");
  cmd_print_ = window->findChild<QPushButton*>("cmd_print");
  cmd_print1_ = window->findChild<QPushButton*>("cmd_print1");
  // The VAT invoice's retail print, or the central-sales-tax invoice's; the
  // transfer file is the VAT invoice's alone.
  cmd_r_prt_ = window->findChild<QPushButton*>(kind == InvoiceKind::Vat ? "cmd_r_prt" : "mmd_r_print");
  command5_ = window->findChild<QPushButton*>("Command5");
  // These two are connected without a null test, so each window must have cmd_print and
  // cmd_print1. The retail and transfer buttons may be missing and are tested first.
  connect(cmd_print_, &QPushButton::clicked, this, [this] { print(InvoiceOutput::Preview); });
  connect(cmd_print1_, &QPushButton::clicked, this, [this] { print(InvoiceOutput::Printer); });
  if (cmd_r_prt_) connect(cmd_r_prt_, &QPushButton::clicked, this, [this] { print(InvoiceOutput::Retail); });
  if (command5_) connect(command5_, &QPushButton::clicked, this, [this] { write_transfer(); });
  // F12 presses "Print (F12)", except in the lines grid.
  auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  // The shortcut presses the button instead of calling print(), so it follows the button's enabled
  // state.
  connect(f12, &QShortcut::activated, this, [this] {
    QWidget* focus = window_->focusWidget();
    if (focus && focus->objectName() == "g1") return;
    if (cmd_print1_->isEnabled()) cmd_print1_->click();
  });
  add_printer_lists(lists_row);
}

void InvoicePrintButtons::add_printer_lists(QBoxLayout* row) {
  QWidget* parent = row->parentWidget() ? row->parentWidget() : window_;
  auto list = [&](const char* label_name, const char* caption, const char* name) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(label_name);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // The width follows a minimum of 16 characters and not the longest printer name, so a long
    // name does not stretch the row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    row->addWidget(label);
    row->addWidget(combo);
    return combo;
  };
  combo_printer_cash_ = list("Label27", "CASH BILL PRINTER", "combo_printer_cash");
  combo_printer_credit_ = list("Label34", "CREDIT BILL PRINTER", "combo_printer_credit");
  row->addStretch();
  // The lists are filled from the options before the choices are connected. The activated signal
  // comes from the user's choice and not from setCurrentIndex, so a later refill does not write to
  // the options either.
  fill_printer_lists();
  // The choice holds for every window until the options are loaded again.
  connect(combo_printer_cash_, &QComboBox::activated, this,
          [this] { core::cust_opt().cash_printer = combo_printer_cash_->currentText(); });
  connect(combo_printer_credit_, &QComboBox::activated, this,
          [this] { core::cust_opt().cr_printer = combo_printer_credit_->currentText(); });
}

void InvoicePrintButtons::fill_printer_lists() {
  auto fill = [this](QComboBox* combo, const QString& stored) {
    // Clearing first lets the lists be filled again without doubling their entries.
    combo->clear();
    combo->addItems(printers_.installed);
    // A stored printer that is not installed is not shown.
    combo->setCurrentIndex(combo->findText(stored));
  };
  fill(combo_printer_cash_, core::cust_opt().cash_printer);
  fill(combo_printer_credit_, core::cust_opt().cr_printer);
}

void InvoicePrintButtons::set_printers(PrinterList printers) {
  printers_ = std::move(printers);
  // Without this, print() would replace the given list with the system's at the next job.
  system_printers_ = false;
  fill_printer_lists();
}

void InvoicePrintButtons::bill_saved(const PrintState& state) {
  state_ = state;
  // The other kinds' buttons stay enabled whatever was saved.
  if (kind_ != InvoiceKind::Vat) return;
  // The VAT window must have all of these buttons and cmd_r_prt, since none is tested for null
  // here. An empty state disables them again.
  for (QPushButton* b : {cmd_print_, cmd_print1_, command5_}) b->setEnabled(!state_.empty());
  // The retail print also needs the option ret_typ_inv at 1, read at the time of the save.
  cmd_r_prt_->setEnabled(!state_.empty() && core::cust_opt().ret_typ_inv == 1);
}

void InvoicePrintButtons::print(InvoiceOutput output) {
  // Needed because the other kinds' buttons are enabled before any bill is saved.
  if (state_.empty()) return;
  // Only the VAT invoice asks for the paper; the others print on the paper their options or layout name.
  if (kind_ == InvoiceKind::Vat && output != InvoiceOutput::Retail && core::cust_opt().ask_paper == 1) {
    core::Message question{"Pelm", kHalfPageQuestion, core::Icon::Question, core::Buttons::YesNo, {}};
    question.yes_default = true;
    // The answer must be in the shared options before print_invoice reads them below. It stays
    // there for later jobs until the question is answered again or the options are reloaded.
    apply_half_page_answer(core::cust_opt(), core::show_message(question, window_) == core::Answer::Yes);
  }
  // Refreshed on every print: a printer may have been added since the window opened.
  if (system_printers_) printers_ = {print::printer_names(), print::default_printer_name()};
  // The notice is shown before the focus moves, so the cursor ends in the accounts list once the
  // message is closed.
  show(print_invoice(conn_, state_, output, core::cust_opt(), sink_, printers_, reports_dir_));
  focus_accounts();
}

void InvoicePrintButtons::write_transfer() {
  show(write_invoice_transfer(conn_, state_.vno, transfer_folder_));
  focus_accounts();
}

void InvoicePrintButtons::show(const core::Outcome& outcome) {
  // The test is on the notice and not on success, so a successful outcome that carries a notice is
  // shown too.
  if (!outcome.notice) return;
  const core::Notice& n = *outcome.notice;
  // Help-line text replaces the window's own message line without a box to close. An empty text
  // clears the line, and a window without lbl_msg shows nothing.
  if (n.icon == core::NoticeIcon::HelpLine) {
    if (auto* help = window_->findChild<QLabel*>("lbl_msg")) help->setText(n.text);
    return;
  }
  core::show_message({n.title, n.text, icon_of(n.icon), core::Buttons::Ok, n.details}, window_);
}

void InvoicePrintButtons::focus_accounts() {
  if (auto* accounts = window_->findChild<QWidget*>("combo_accounts"); accounts && accounts->isEnabled())
    accounts->setFocus();
}

}  // namespace pelm::sale
