// The sale invoice window's frame: the start, rights, the focus colours of
// each kind, the instance switches, the Super User box, the lists (the
// customer list dropping down), the reset, the recovery of the instance's
// unsaved lines and the keys. The controls are made in
// invoice_window_build.cpp. See invoice_window.h.
#include "sale_invoice/invoice_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "charts/bar_chart.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/supervisor_prompt.h"
#include "core/mainwindow/window_registry.h"
#include "core/settings/cust_options.h"
#include "core/shared/read_failure.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/missing_masters.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/short_date.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "sale_invoice/invoice_print_buttons.h"
#include "stock_out/line_panel.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

namespace {

// The captions a double-click on which opens the invoice date again, as
// one on the bill number does.
constexpr const char* kDateOpeners[] = {"Label1_0", "Label1_1", "Label1_2", "Label1_5"};
// In the central-sales-tax and agent windows a click on these captions
// opens the customer list again, as one on "Customer ( 5 )" does.
constexpr const char* kCustomerOpeners[] = {"Label1_0", "Label1_1", "Label1_2", "Label1_4", "Label1_5", "Label1_12"};

// Shift, Ctrl, Alt or Meta pressed alone, before the key they go with.
bool modifier_key(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

template <std::size_t N>
bool named_one_of(const QObject* o, const char* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names), [o](const char* name) { return o->objectName() == name; });
}

}  // namespace

using namespace window_parts;

InvoiceWindow::InvoiceWindow(pqxx::connection& conn, const KindConfig& kind, int instance, QWidget* parent)
    : document::DocumentWindow(kind.window, kind.caption, instance, parent), conn_(conn), kind_(kind) {
  today_ = QDate::currentDate();
  password_check_ = [](const QString& password) { return core::administrator_password_check()(password); };
  set_close_refusal("SAVE BEFORE CLOSING.");
  core::maximise_on_activation(this);
  build();
  add_message_lines({panel_->lbl_msg, panel_->lbl_msg1});
  connect_controls();
  connect_reopen();
  new InvoicePrintButtons(this, conn_, printer_row_, kind_.kind);
  watch_bill_edits();
  for (QLineEdit* date : {tex_, tex_lrdate_}) date->installEventFilter(this);
  for (const char* name : kDateOpeners)
    if (auto* caption = findChild<QLabel*>(name)) caption->installEventFilter(this);
  if (kind_.kind != InvoiceKind::Vat)
    for (const char* name : kCustomerOpeners)
      if (auto* caption = findChild<QLabel*>(name)) caption->installEventFilter(this);
  add_escape_step(fg1_);
  add_escape_step(msc1_);
  add_escape_step(panel_->g2);
  add_escape_step(panel_->g);
  add_escape_step(panel_->g6);
  set_focus_colours();
  combo_accounts_->view()->installEventFilter(this);
  // The dropped list closes when the focus goes to another field or window.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    QWidget* list = combo_accounts_->view()->window();
    if (list->isVisible() && now && now != combo_accounts_ && now != list && !list->isAncestorOf(now))
      combo_accounts_->hidePopup();
  });

  // Load: rights, captions of the regime, tax type, lists, dates.
  if (!core::logon_state().is_admin()) apply_rights(true);
  const int regime = core::logon_state().vat_regime;
  set_class_captions(this, regime);
  set_kind_captions(this, kind_.kind, regime);
  combo_inv_type_->setCurrentIndex(cst() ? tax_type_index(kCstTaxType, true)
                                         : default_tax_type_index(core::cust_opt().opt_taxation_type));
  combo_inv_type_->setEnabled(!cst());
  clear_line_fields(true);
  refresh_lists();
  tex_->setText(document::date_text(today_));
  tex1_->setText(document::date_text(today_));
  lbl_active_->setText(QString::number(instance));
  cash_or_credit(true);
  // The agent trade bills at the dealer rate unless told otherwise.
  chk_dealer_->setChecked(kind_.kind == InvoiceKind::Agent);
  paint_back_all(kind_colours(kind_.kind).opening);
  set_invoice_totals_blank(this);
}

void InvoiceWindow::set_focus_colours() {
  const std::vector<QWidget*> grey_when_left = {combo_accounts_, combo_bills_, panel_->combo_man, combo_debit_,
                                                combo_credit_};
  switch (kind_.kind) {
    case InvoiceKind::Vat:
      keep_focus_colour(tex_lrdate_);
      never_colour(txt_tag_);  // the foot note only selects its text
      break;
    case InvoiceKind::CentralSalesTax:
      // A focused box only selects its text.
      colour_only({});
      return;
    case InvoiceKind::Agent: {
      std::vector<QWidget*> coloured = {panel_->txt_product, panel_->txt_packing, panel_->txt_batch, panel_->txt_rate,
                                        panel_->txt_sqty,    panel_->txt_dis1,    txt_bill_no_,       txt_vno_,
                                        txt_lrno_,           txt_transporter_,    txt_tag_,           txt_debit_,
                                        txt_credit_,         tex1_,               combo_srep_,        combo_mrep_,
                                        combo_del_boy_};
      const std::vector<QWidget*> kept = {panel_->txt_fqty, panel_->txt_dis2, tex_, tex_lrdate_};
      for (QWidget* w : kept) keep_focus_colour(w);
      coloured.insert(coloured.end(), kept.begin(), kept.end());
      coloured.insert(coloured.end(), grey_when_left.begin(), grey_when_left.end());
      colour_only(coloured);
      break;
    }
  }
  for (QWidget* w : grey_when_left) set_leave_colour(w, kLeftGrey);
}

bool InvoiceWindow::holds_modification_right() const {
  return core::holds_right(kind_.ca_sale == 1 ? core::Right::AgentSaleModification : core::Right::SaleModification);
}

void InvoiceWindow::show_cst_rate() {
  if (!txt_cst_) return;
  txt_cst_->setEnabled(lines_.empty());
  if (!lines_.empty()) txt_cst_->setText(core::percent_text(lines_.front().tax_rate));
}

int InvoiceWindow::instance_no() const {
  bool ok = false;
  const int n = lbl_active_->text().toInt(&ok);
  return ok ? n : 0;
}

LineOwner InvoiceWindow::owner() const { return {core::logon_state().cur_user_id, instance()}; }

QDate InvoiceWindow::invoice_date() const { return document::date_of(tex_->text()); }

void InvoiceWindow::apply_rights(bool with_delete) {
  check1_->setEnabled(core::holds_right(core::Right::RateChanges));
  panel_->txt_dis1->setEnabled(core::holds_right(core::Right::DiscountInStockOut));
  panel_->txt_dis2->setEnabled(core::holds_right(core::Right::SchemeDiscount));
  sale_mod_right_ = holds_modification_right();
  if (with_delete) cmd_delete_->setEnabled(sale_mod_right_);
  // The agent's saved bills are reached only with the right to modify them.
  if (kind_.kind == InvoiceKind::Agent) cmd_bills_->setEnabled(sale_mod_right_);
}

void InvoiceWindow::show_notice(const core::Notice& n) {
  if (n.icon == core::NoticeIcon::HelpLine) {
    if (!n.text.isEmpty()) panel_->lbl_msg->setText(n.text);
  } else {
    core::show_message({n.title, n.text,
                        n.icon == core::NoticeIcon::Critical ? core::Icon::Critical
                        : n.icon == core::NoticeIcon::None   ? core::Icon::None
                                                             : core::Icon::Information,
                        core::Buttons::Ok, n.details},
                       this);
  }
  focus_control(n.focus);
}

void InvoiceWindow::focus_control(const QString& name) {
  if (name.isEmpty()) return;
  if (auto* w = findChild<QWidget*>(name); w && w->isEnabled()) {
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  }
}

void InvoiceWindow::open_instance(int n) {
  // The central-sales-tax window's own label still gives it the labels' caption.
  if (n == instance() && !cst()) {
    raise();
    return;
  }
  // Past the kind's own instances (the agent window's 4 to 6) stand the VAT invoice's.
  window_parts::open_instance(this, n > kind_.instances ? kind_config(InvoiceKind::Vat).window : kind_.window, n);
}

void InvoiceWindow::mark_date_caption(bool focused) {
  // The central-sales-tax and agent windows show where the invoice date is typed.
  if (kind_.kind == InvoiceKind::Vat) return;
  QPalette p = date_caption_->palette();
  const QColor resting = QApplication::palette().color(QPalette::ButtonText);
  p.setColor(QPalette::WindowText, focused ? QColor(0x00, 0x00, 0xFF) : resting);
  date_caption_->setPalette(p);
}

void InvoiceWindow::super_user() {
  window_parts::check_supervisor_box(txt_password_, password_check_,
                                     {check1_, cmd_bills_, panel_->txt_dis1, panel_->txt_dis2}, "Pelm", this);
}

void InvoiceWindow::refresh_lists() {
  const int customer = combo_accounts_->currentIndex() >= 0 && isVisible() ? combo_accounts_->currentData().toInt() : 0;
  const int debit = isVisible() ? combo_debit_->currentData().toInt() : 0;
  const int credit = isVisible() ? combo_credit_->currentData().toInt() : 0;
  for (QComboBox* c : {combo_srep_, combo_mrep_, combo_del_boy_}) c->clear();
  txt_transporter_->clear();
  const auto lists = core::read(this, conn_, "THE LISTS", [](auto& tx) { return bill_lists(tx); });
  if (!lists) return;
  if (lists->customers.empty()) {
    core::fail("Pelm : MISSING DATA INFORMATION",
               core::with_missing("NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.", core::kMissingCustomer),
               {}, this);
    return;
  }
  fill_combo(combo_accounts_, lists->customers);
  if (lists->other_accounts.empty()) {
    core::fail("Pelm : MISSING DATA INFORMATION",
               core::with_missing("NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.", core::kMissingBillAccount),
               {}, this);
    return;
  }
  fill_combo(combo_debit_, lists->other_accounts);
  fill_combo(combo_credit_, lists->other_accounts);
  fill_people(combo_srep_, combo_mrep_, combo_del_boy_, lists->salesmen, lists->reps, lists->delivery_boys);
  if (!panel_->fill_makers(lists->manufacturers, "ALL PRODUCTS")) return;
  if (customer > 0) {
    combo_accounts_->setCurrentIndex(combo_accounts_->findData(customer));
    choose_customer();
  } else {
    combo_accounts_->setCurrentIndex(-1);
  }
  combo_debit_->setCurrentIndex(debit > 0 ? combo_debit_->findData(debit) : -1);
  combo_credit_->setCurrentIndex(credit > 0 ? combo_credit_->findData(credit) : -1);
}

void InvoiceWindow::set_invoice() {
  set_state(document::DocumentState::New);
  tex_->setEnabled(true);
  tex_->setText(document::date_text(today_));
  for (QLineEdit* b : {txt_bill_no_, txt_lrno_, txt_tag_, txt_vno_, txt_debit_, txt_credit_, txt_round_}) b->clear();
  // The credit days and due date were the last customer's: the next bill
  // starts as the window opens, due on its own date until its customer is
  // chosen. The central-sales-tax and agent windows keep them for the next
  // bill, as their L.R. date.
  if (kind_.kind == InvoiceKind::Vat) {
    txt_days_->clear();
    tex1_->setText(document::date_text(today_));
  }
  // The central-sales-tax invoice stores no transporter: the one typed stays for the next bill.
  if (!cst()) txt_transporter_->clear();
  lines_.clear();
  powers_.clear();
  lines_grid()->setRowCount(0);
  recompute_totals();
  // A blank bill shows its invoice value, credits, taxable values and
  // round-off empty; the class totals read 0.00.
  for (QLabel* l : {inv_value_, tot_credits_, tot_mrp_4_, tot_mrp_12_}) l->clear();
  txt_round_->clear();
  update_receivable();
  for (QComboBox* c : {combo_debit_, combo_credit_, combo_srep_, combo_mrep_, combo_del_boy_}) c->setCurrentIndex(-1);
  combo_accounts_->setCurrentIndex(-1);
  combo_accounts_->setEnabled(true);
  chk_account_->setChecked(false);
  chk_account_->setEnabled(true);
  chk_dealer_->setChecked(false);
  chk_dealer_->setEnabled(true);
  if (!cst()) combo_inv_type_->setCurrentIndex(default_tax_type_index(core::cust_opt().opt_taxation_type));
  sale_mod_right_ = holds_modification_right();
  cmd_delete_->setEnabled(sale_mod_right_);
  lines_grid()->setEnabled(true);
  frame3_->setEnabled(true);
  g5_->setRowCount(0);
  // The central-sales-tax and agent windows keep the last customer's credits
  // listed (the receivable counts none of them, and SAVE takes none, while
  // CREDITS is empty); the next customer chosen lists his own.
  if (kind_.kind == InvoiceKind::Vat) {
    credits_.clear();
    g4_->setRowCount(0);
  }
  saved_customer_ = 0;
  saved_credits_.clear();
  update_receivable();
  editing_saved_invoice_ = false;
  saved_line_count_ = 0;
  bill_vno_ = 0;
  posted_.clear();
}

bool InvoiceWindow::recover_lines() {
  std::optional<UnsavedBill> bill;
  try {
    bill = load_unsaved_bill(conn_, kind_, owner());
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE UNSAVED LINES COULD NOT BE READ.", e);
    return false;
  }
  if (!bill) return false;
  g5_->setRowCount(0);
  g4_->setRowCount(0);
  bill_vno_ = bill->vno;
  txt_vno_->setText(QString::number(bill->vno));
  editing_saved_invoice_ = bill->numbered;
  if (bill->invoice_date.isValid()) tex_->setText(document::date_text(bill->invoice_date));
  txt_bill_no_->setText(bill->numbered ? QString::number(bill->bill_no) : QString());
  chk_dealer_->setChecked(bill->dealer_rate);
  take_bill_lines(bill->lines);
  if (bill->customer > 0) {
    combo_accounts_->setCurrentIndex(combo_accounts_->findData(bill->customer));
    if (combo_accounts_->currentIndex() >= 0) choose_customer();
  }
  if (bill->numbered) recover_saved_parts();
  combo_accounts_->setEnabled(false);
  chk_dealer_->setEnabled(false);
  combo_bills_->setEnabled(false);
  panel_->g->hide();
  core::show_message({"", "UN SAVED BILL ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
  return true;
}

void InvoiceWindow::drop_customers_down(const QFocusEvent* event) {
  // The clerk entering the box (Tab, Enter, a click, its key) drops the list
  // down; the focus the window puts back (the window brought forward, the
  // list closed, a box that refused to be left) does not.
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason: break;
    default: return;
  }
  window_parts::drop_down_soon(combo_accounts_);
}

bool InvoiceWindow::customer_list_key(const QKeyEvent* key) {
  // Enter in the dropped list chooses the customer marked there and moves
  // on, as Enter does from the box.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    const QModelIndex marked = combo_accounts_->view()->currentIndex();
    combo_accounts_->hidePopup();
    if (marked.isValid() && marked.row() != combo_accounts_->currentIndex()) {
      combo_accounts_->setCurrentIndex(marked.row());
      choose_customer();
    }
    core::enter_moves_on(combo_accounts_);
    return true;
  }
  // The list's own keys move in it; any other closes it and goes to the
  // box: what is typed (the box completes the name), Tab, the window's keys.
  if (modifier_key(key->key())) return false;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
    case Qt::Key_F4: return false;
    default: break;
  }
  combo_accounts_->hidePopup();
  combo_accounts_->setFocus(Qt::PopupFocusReason);
  QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
  QApplication::sendEvent(combo_accounts_, &again);
  return true;
}

void InvoiceWindow::agent_lines_key(const QKeyEvent* key) {
  // Delete and F8 are the grid's own keys; any other goes to the grid and
  // then sends the clerk back to the product box.
  if (modifier_key(key->key()) || key->key() == Qt::Key_Delete || key->key() == Qt::Key_F8) return;
  QPointer<QLineEdit> product(panel_->txt_product);
  QTimer::singleShot(0, this, [product] {
    if (product) product->setFocus();
  });
}

bool InvoiceWindow::event(QEvent* event) {
  // Inside the main window: each time its frame becomes the active one
  // again. Alone: each activation but the return from its own message box.
  if (event->type() == QEvent::Show && !activation_watched_) {
    if (QMdiSubWindow* frame = core::mdi_frame(this)) {
      activation_watched_ = true;
      connect(frame, &QMdiSubWindow::aboutToActivate, this,
              [this] { QTimer::singleShot(0, this, [this] { delivery_notes_may_have_changed(); }); });
    }
  }
  if (event->type() == QEvent::WindowDeactivate) deactivated_to_modal_ = QApplication::activeModalWidget() != nullptr;
  if (event->type() == QEvent::WindowActivate && !core::mdi_frame(this)) {
    if (!deactivated_to_modal_) delivery_notes_may_have_changed();
    deactivated_to_modal_ = false;
  }
  return DocumentWindow::event(event);
}

bool InvoiceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (reopen_event(watched, event)) return true;
  if (event->type() == QEvent::MouseButtonRelease && kind_.kind != InvoiceKind::Vat &&
      named_one_of(watched, kCustomerOpeners)) {
    change_customer();
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    if (auto* l = qobject_cast<QLabel*>(watched)) {
      if (const int n = instance_switch(l)) {
        open_instance(n);
        return true;
      }
    }
  }
  if (event->type() == QEvent::MouseButtonPress && g4_ && watched == g4_->viewport() && credits_.empty())
    show_open_credits(true);
  if (event->type() == QEvent::MouseButtonDblClick && (watched == txt_bill_no_ || named_one_of(watched, kDateOpeners)))
    tex_->setEnabled(true);
  if (event->type() == QEvent::FocusIn && watched == combo_accounts_) drop_customers_down(static_cast<QFocusEvent*>(event));
  if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && watched == tex_)
    mark_date_caption(event->type() == QEvent::FocusIn);
  if (event->type() == QEvent::FocusOut) {
    if (watched == combo_accounts_ && !combo_accounts_->view()->isVisible()) {
      if (!check_customer_on_leave()) {
        core::return_focus(combo_accounts_);
      } else {
        leave_customer();
      }
    } else if (watched == txt_password_) {
      txt_password_->clear();
    } else if ((watched == tex_ || watched == tex_lrdate_) && static_cast<QWidget*>(watched)->isEnabled() &&
               isVisible()) {
      // The invoice date is left only as a day of the financial year, the
      // L.R. date only as a date (the window losing the focus is not leaving them).
      auto* box = static_cast<QLineEdit*>(watched);
      const QDate d = document::date_of(box->text());
      const auto& s = core::logon_state();
      const bool ok = box == tex_ ? core::YearBounds{s.fy_start, s.fy_end}.contains(d) : d.isValid();
      if (core::focus_moved_on(event) && !ok) {
        panel_->lbl_msg1->setText("INVALID DATE");
        core::return_focus(box, true);
      }
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == combo_accounts_->view()) return customer_list_key(key);
    if (watched == lines_grid() && kind_.kind == InvoiceKind::Agent) agent_lines_key(key);
    if (watched == txt_password_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      super_user();
      return true;
    }
    if (watched == this && key->key() == Qt::Key_F8 && !lines_.empty()) {
      panel_->focus_lines();
      return true;
    }
    // Characters the texts of a bill never take: ' * # are dropped, and
    // " : ; become ` (the password box takes what is typed).
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit != txt_password_ && !key->text().isEmpty()) {
      const QChar ch = key->text().at(0);
      if (ch == '\'' || ch == '*' || ch == '#') return true;
      if (ch == '"' || ch == ':' || ch == ';') {
        if (edit->inputMask().isEmpty()) edit->insert("`");
        return true;
      }
    }
  }
  return document::DocumentWindow::eventFilter(watched, event);
}

void register_windows() {
  for (InvoiceKind kind : {InvoiceKind::Vat, InvoiceKind::CentralSalesTax, InvoiceKind::Agent}) {
    const KindConfig& config = kind_config(kind);
    core::WindowRegistry::register_instance_window(config.window, [&config](int instance) -> QWidget* {
      pqxx::connection* conn = core::session_connection();
      return conn ? new InvoiceWindow(*conn, config, instance) : nullptr;
    });
  }
}

}  // namespace pelm::sale
