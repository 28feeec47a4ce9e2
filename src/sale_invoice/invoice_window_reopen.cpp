// The invoice window's saved bills: "Pre. Bills ( &1 )" lists the chosen
// customer's bills, Enter in `combo_bills` reopens one (its lines become
// this window's unsaved lines, its postings and adjusted credits are read
// back), "Delete" deletes the reopened bill, "Customer ( &5 )" lets the
// customer be chosen again, and a reopened bill left unsaved comes back at
// start-up with the same parts. The operations are in invoice_reopen.h.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/read_failure.h"
#include "core/shared/db_failure.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "posting/posting_error.h"
#include "sale_invoice/invoice_print_buttons.h"
#include "sale_invoice/invoice_window.h"
#include "sale_invoice/side_grid_width.h"
#include "stock_out/line_panel.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

namespace {

void choose_by_data(QComboBox* combo, int code) { combo->setCurrentIndex(code != 0 ? combo->findData(code) : -1); }

}  // namespace

void InvoiceWindow::connect_reopen() {
  connect(cmd_bills_, &QPushButton::clicked, this, [this] { list_previous_bills(); });
  connect(cmd_delete_, &QPushButton::clicked, this, [this] { delete_bill(); });
  combo_bills_->installEventFilter(this);
  cmd_bills_->installEventFilter(this);
  if (auto* customer = findChild<QLabel*>("Label113")) {
    customer->setCursor(Qt::PointingHandCursor);
    customer->setBuddy(combo_accounts_);  // the 5 underlined; Alt+5 does what a click does
    customer->installEventFilter(this);
  }
}

bool InvoiceWindow::reopen_event(QObject* watched, QEvent* event) {
  if (watched == combo_bills_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (combo_bills_->currentIndex() >= 0) open(document::OpenMode::Reopen, combo_bills_->currentData().toInt());
      return true;
    }
  }
  if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Shortcut) &&
      watched->objectName() == "Label113") {
    change_customer();
    return true;
  }
  if (watched == cmd_bills_ && event->type() == QEvent::FocusOut) panel_->lbl_msg->clear();
  return false;
}

void InvoiceWindow::list_previous_bills() {
  if (!lines_.empty()) {
    panel_->lbl_msg->setText(kModificationNotPossibleText);
    return;
  }
  combo_bills_->clear();
  const int customer = chosen_party(combo_accounts_, panel_->lbl_msg);
  if (customer <= 0) return;
  const bool cash = opt_cash_->isChecked();
  const auto found = core::read(this, conn_, "THE PREVIOUS BILLS",
                                [&](auto& tx) { return previous_bills(tx, kind_, customer, cash); });
  if (!found) return;
  const std::vector<PreviousBill>& bills = *found;
  if (bills.empty()) {
    panel_->lbl_msg->setText(kNoBillsFoundText);
    return;
  }
  for (const auto& b : bills) combo_bills_->addItem(QString::number(b.bill_no), b.vno);
  combo_bills_->setEnabled(true);
  combo_bills_->setFocus();
}

bool InvoiceWindow::open_document(document::OpenMode mode, int id) {
  switch (mode) {
    case document::OpenMode::New:
      if (!lines_.empty()) return false;  // the lines held are saved or deleted first
      set_invoice();
      return true;
    case document::OpenMode::Recover: return recover_lines();
    case document::OpenMode::Reopen: return reopen_bill(id, false);
    case document::OpenMode::View: return reopen_bill(id, true);
  }
  return false;
}

// The bill is claimed for this window in both modes (nobody changes it
// while it is shown); viewing keeps lines from being added or deleted.
bool InvoiceWindow::reopen_bill(int vno, bool view) {
  g5_->setRowCount(0);
  g4_->setRowCount(0);
  credits_.clear();
  if (vno <= 0 || !lines_.empty()) return false;
  ReopenedBill bill = reopen_sale_invoice(conn_, kind_, owner(), vno);
  if (!bill.outcome.ok) {
    if (!bill.outcome.notice->text.isEmpty()) show_notice(*bill.outcome.notice);
    return false;
  }
  bill.view_mode = bill.view_mode || view;
  show_saved_bill(bill, true);
  set_state(document::DocumentState::Modification);
  return true;
}

bool InvoiceWindow::release_document() {
  if (bill_vno_ <= 0) return false;
  try {
    release_bill_lines(conn_, kind_, owner(), bill_vno_);
  } catch (const std::exception& e) {
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return false;
  }
  // Nothing was written: the window goes back to a blank bill.
  lines_.clear();
  lines_grid()->setRowCount(0);
  leave_saved_bill();
  return true;
}

void InvoiceWindow::leave_saved_bill() {
  editing_saved_invoice_ = false;
  opt_cash_->setEnabled(true);
  opt_credit_->setEnabled(true);
  set_invoice();
  panel_->cmd_add->setEnabled(true);
  combo_bills_->setEnabled(true);
}

void InvoiceWindow::watch_bill_edits() {
  // What is typed into the bill's head and foot, and every line written,
  // changes it; the line entry boxes change nothing until ADD.
  const std::vector<QWidget*> entry = {panel_->txt_product, panel_->txt_packing, panel_->txt_batch,
                                       panel_->txt_sqty,    panel_->txt_fqty,    panel_->txt_rate,
                                       panel_->txt_dis1,    panel_->txt_dis2,    txt_password_};
  for (QLineEdit* b : findChildren<QLineEdit*>()) {
    if (std::find(entry.begin(), entry.end(), b) != entry.end() || qobject_cast<QComboBox*>(b->parentWidget())) continue;
    connect(b, &QLineEdit::textEdited, this, [this] { mark_changed(); });
  }
  for (QComboBox* c : {combo_accounts_, combo_srep_, combo_mrep_, combo_del_boy_, combo_debit_, combo_credit_})
    connect(c, qOverload<int>(&QComboBox::activated), this, [this] { mark_changed(); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chk_account_, opt_cash_, opt_credit_})
    connect(b, &QAbstractButton::clicked, this, [this] { mark_changed(); });
}

void InvoiceWindow::show_saved_bill(const ReopenedBill& bill, bool with_lines) {
  const SavedHead& h = bill.head;
  bill_vno_ = h.vno;
  txt_vno_->setText(QString::number(h.vno));
  chk_dealer_->setChecked(h.dealer_rate);
  chk_dealer_->setEnabled(false);
  txt_bill_no_->setText(QString::number(h.bill_no));
  if (h.invoice_date.isValid()) tex_->setText(document::date_text(h.invoice_date));
  txt_lrno_->setText(h.lr_no);
  if (h.lr_date.isValid()) tex_lrdate_->setText(document::date_text(h.lr_date));
  txt_transporter_->setText(h.transporter);
  choose_by_data(combo_srep_, h.srep);
  choose_by_data(combo_mrep_, h.mrep);
  choose_by_data(combo_del_boy_, h.del_boy);
  // The bill keeps its kind: the other option is closed while it is open.
  opt_cash_->setChecked(h.cash());
  opt_credit_->setChecked(!h.cash());
  opt_cash_->setEnabled(h.cash());
  opt_credit_->setEnabled(!h.cash());
  paint_kind();

  if (with_lines) {
    lines_.clear();
    lines_grid()->setRowCount(0);
    take_bill_lines(bill.lines);
  }

  // The postings read back: each row's code is kept for SAVE; the foot note,
  // due date and "No Accounts" come from them.
  posted_ = bill.posted;
  for (const auto& [head, row] : posted_) {
    if (row.due_dt.isValid()) tex1_->setText(document::date_text(row.due_dt));
    chk_account_->setChecked(row.no_accounts);
    if (!row.narration.isEmpty() && row.narration != "-") txt_tag_->setText(row.narration);
  }
  if (auto d = posted_.find(SaleHead::OtherDebit); d != posted_.end()) {
    if (const int i = combo_debit_->findData(d->second.account); i >= 0) {
      combo_debit_->setCurrentIndex(i);
      txt_debit_->setText(core::money_text(d->second.amount));
    }
  }
  if (auto c = posted_.find(SaleHead::OtherCredit); c != posted_.end()) {
    if (const int i = combo_credit_->findData(c->second.account); i >= 0) {
      combo_credit_->setCurrentIndex(i);
      txt_credit_->setText(core::money_text(c->second.amount));
    }
  }
  const QString difference = accounted_difference(posted_, totals_);
  if (!difference.isEmpty()) panel_->lbl_msg->setText(difference);

  credits_ = bill.credits;
  saved_customer_ = h.customer;
  saved_credits_ = bill.credits;
  show_open_credits(false);
  update_receivable();

  // A bill of a locked month is shown for viewing; view mode keeps lines
  // from being added and the bill from being deleted.
  const bool editable = !bill.month_locked;
  for (QWidget* w : std::initializer_list<QWidget*>{cmd_delete_, lines_grid(), frame3_, panel_->cmd_add})
    w->setEnabled(editable);
  if (bill.view_mode) {
    panel_->cmd_add->setEnabled(false);
    cmd_delete_->setEnabled(false);
  }
  editing_saved_invoice_ = true;
  if (with_lines) saved_line_count_ = static_cast<int>(lines_.size());
  combo_bills_->setEnabled(false);
  combo_accounts_->setEnabled(false);
  g5_width_->collapse();
  panel_->g->hide();
  panel_->txt_product->setFocus();
}

void InvoiceWindow::recover_saved_parts() {
  std::optional<ReopenedBill> parts;
  try {
    parts = recovered_saved_parts(conn_, kind_, owner());
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE SAVED BILL COULD NOT BE READ.", e);
    return;
  }
  if (parts) show_saved_bill(*parts, false);
}

void InvoiceWindow::delete_bill() {
  if (bill_vno_ <= 0 || !editing_saved_invoice_) return;
  try {
    if (adjustments_against(conn_, bill_vno_) > 0) {
      core::show_message({"Pelm", posting::kAdjustmentsFoundText, core::Icon::Critical, core::Buttons::Ok, {}}, this);
      return;
    }
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE ADJUSTMENTS COULD NOT BE READ.", e);
    return;
  }
  if (core::show_message({"Pelm", kDeleteInvoiceQuestion, core::Icon::Question, core::Buttons::YesNo, {}}, this) !=
      core::Answer::Yes)
    return;
  // The operation checks the adjustments again, with the bill locked.
  const core::Outcome done = delete_sale_invoice(conn_, kind_, owner(), bill_vno_);
  if (!done.ok) {
    show_notice(*done.notice);
    return;
  }
  // The print buttons no longer act on a bill that is gone.
  if (auto* print = findChild<InvoicePrintButtons*>(); print && print->state().vno == bill_vno_) print->bill_saved({});
  leave_saved_bill();
}

void InvoiceWindow::change_customer() {
  if (!lines_grid()->isEnabled()) return;
  if (!editing_saved_invoice_ || sale_mod_right_ || core::logon_state().is_admin()) {
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus(Qt::ShortcutFocusReason);  // entered as by its key: the list drops down
  }
}

}  // namespace pelm::sale
