// The delivery note window's frame: controls, lists, rights, the instance
// strip, the party and its checks, the reset, the recovery of the
// instance's unsaved lines and SAVE. See delivery_window.h.
#include "delivery_notes/delivery_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/supervisor_prompt.h"
#include "core/mainwindow/window_registry.h"
#include "core/settings/cust_options.h"
#include "core/shared/read_failure.h"
#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_party.h"
#include "delivery_notes/note_saving.h"
#include "sale_invoice/invoice_saving.h"
#include "document/date_boxes.h"
#include "stock_out/lot_list_width.h"
#include "stock_out/window_parts.h"
#include "platform/db/retry.h"

namespace pelm::delivery {

using namespace sale::window_parts;

namespace {

// The overdue bills' grid: "O. Due By" 500 twips; the grid 5725 twips
// while it lists bills. It stands beside the party's panel, not over it, so
// it keeps that width when left: narrowed to 765 twips it showed a sliver
// of the bill numbers and nothing of their dates and amounts.
constexpr int kOverdueDaysWidth = 33, kOverdueWideWidth = 382;

// "Select Customer" shows in the box until a party is chosen.
constexpr const char* kSelectCustomer = "Select Customer";

int chosen_code(const QComboBox* box) { return box->currentIndex() >= 0 ? box->currentData().toInt() : kNotChosen; }

}  // namespace

DeliveryWindow::DeliveryWindow(pqxx::connection& conn, int instance, QWidget* parent)
    : document::DocumentWindow("delivery", "Delivery Note", instance, parent), conn_(conn) {
  today_ = QDate::currentDate();
  password_check_ = [](const QString& password) { return core::administrator_password_check()(password); };
  set_close_refusal("SAVE BEFORE CLOSING.");
  core::maximise_on_activation(this);
  build();
  add_message_lines({panel_->lbl_msg, panel_->lbl_msg1});
  connect_lines();
  build_saved_note_controls();
  add_escape_step(panel_->g2);
  add_escape_step(panel_->g);
  add_escape_step(panel_->g6);

  // Load: captions of the regime, rights, line entry, sale type, lists, date.
  set_class_captions(this, core::logon_state().vat_regime);
  if (!core::logon_state().is_admin()) apply_rights();
  panel_->reset_entry();
  check1_->setChecked(false);
  refresh_lists();
  start_date(tex_, today_);
  lbl_active_->setText(QString::number(instance));
  chk_account_->setVisible(core::cust_opt().opt_no_accounts == 1);
  set_invoice_totals_blank(this);
  txt_round_->setText("0.00");
  // The party box and the lists of the line turn light grey when left.
  for (QWidget* w : std::initializer_list<QWidget*>{combo_accounts_, panel_->combo_man, combo_inv_type_})
    set_leave_colour(w, kLeftGrey);
}

void DeliveryWindow::set_today(const QDate& today) {
  today_ = today;
  if (lines_.empty()) tex_->set_date(today);
}

void DeliveryWindow::build() {
  auto* root = window_column(this, 6, 4);
  root->addWidget(build_head());
  root->addWidget(build_entry());
  auto* grid = make_lines_grid(line_headers(core::logon_state().vat_regime), line_widths());
  panel_->set_lines(grid);
  for (QTableWidget* list : {panel_->g, panel_->g2}) bold_current_cell(list);
  grid->setMinimumHeight(rows_whole_height(grid, 3));  // gives way to three lots whole above it
  grid->setMouseTracking(true);
  grid->installEventFilter(this);
  connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(lines_.size()))
      combo_inv_type_->setCurrentIndex(tax_type_index(lines_[row].tax_type, false));
  });
  root->addWidget(grid, 1);
  root->addWidget(build_foot());
  setAutoFillBackground(true);
}

sale::LineOwner DeliveryWindow::owner() const { return {core::logon_state().cur_user_id, instance()}; }

QDate DeliveryWindow::note_date() const { return tex_->date(); }

QWidget* DeliveryWindow::build_head() {
  auto* head = new QWidget(this);
  auto* row = new QGridLayout(head);
  row->setContentsMargins(0, 0, 0, 0);

  auto* strip = new QHBoxLayout;
  lbl_active_ = add_instance_strip(strip, head, 6, this);
  row->addLayout(strip, 0, 0, 1, 8);

  row->addWidget(label(head, "Label1", "D.C. No"), 1, 0);
  txt_bill_no_ = box(head, "txt_bill_no");
  txt_bill_no_->setReadOnly(true);
  row->addWidget(txt_bill_no_, 1, 1);
  row->addWidget(label(head, "Label4", "Date"), 1, 2);
  tex_ = new core::DateBox("tex", head);
  row->addWidget(tex_, 1, 3);
  txt_vno_ = box(head, "txt_vno");
  txt_vno_->setReadOnly(true);
  row->addWidget(txt_vno_, 1, 4);
  auto* customer_label = label(head, "Label14", "CUSTOMER ( &5 )");
  customer_label->installEventFilter(this);
  row->addWidget(customer_label, 2, 0);
  combo_accounts_ = named(new QComboBox(head), "combo_accounts");
  combo_accounts_->setMinimumWidth(320);
  combo_accounts_->setPlaceholderText(kSelectCustomer);
  combo_accounts_->installEventFilter(this);
  customer_label->setBuddy(combo_accounts_);
  row->addWidget(combo_accounts_, 2, 1, 1, 3);
  row->addWidget(label(head, "Label5", "Sale Type"), 2, 4);
  combo_inv_type_ = named(new QComboBox(head), "combo_inv_type");
  combo_inv_type_->addItems(tax_type_items(false));
  row->addWidget(combo_inv_type_, 2, 5);
  cmd_refresh_ = named(new QPushButton("Refresh &Lists", head), "Command9");
  row->addWidget(cmd_refresh_, 2, 6);
  chk_account_ = named(new QCheckBox("Not to be converted", head), "chk_account");
  row->addWidget(chk_account_, 1, 5);
  chk_pre_rates_ = named(new QCheckBox("Dispaly Pre  Rates", head), "chk_pre_rates");
  row->addWidget(chk_pre_rates_, 1, 6);
  // The line panel: its messages stand here, its boxes in the entry row below.
  sale::LinePanelConfig lines;
  lines.kind = &delivery_kind();
  lines.expiry_format = "MM/yy";
  lines.dealer_rate_column = false;
  lines.lot_password_refusal = "PERMISSION DENIED";
  lines.plus_needs_keypad = true;
  panel_ = new sale::LinePanel(conn_, this, lines);
  panel_->lbl_msg1->setStyleSheet("color: red; font-weight: bold");
  row->addWidget(panel_->lbl_msg1, 1, 7, 2, 1);

  // The party panel (and, once a product is typed, the product list) and the overdue bills.
  g5_ = pick_grid(head, "g5", {"Ref", "Date", "Due Date", "Amount", "O. Due By", "% Disc"});
  g5_->horizontalHeader()->setStretchLastSection(false);
  g5_->setColumnWidth(4, kOverdueDaysWidth);
  g5_->installEventFilter(this);
  g5_->hide();
  row->addWidget(panel_->g, 3, 0, 1, 5);
  row->addWidget(g5_, 3, 5, 1, 3);

  connect(combo_accounts_, QOverload<int>::of(&QComboBox::activated), this, [this] { choose_customer(); });
  connect(combo_inv_type_, QOverload<int>::of(&QComboBox::activated), this, [this] { panel_->lbl_msg1->clear(); });
  connect(cmd_refresh_, &QPushButton::clicked, this, [this] { refresh_lists(); });
  connect(tex_, &QLineEdit::editingFinished, this, [this] {
    if (tex_->reading().problem != core::DateProblem::None) {
      panel_->lbl_msg1->setText("INVALID DATE");
      tex_->selectAll();
      tex_->setFocus();
    } else {
      panel_->lbl_msg1->clear();
    }
  });
  return head;
}

QWidget* DeliveryWindow::build_entry() {
  auto* entry = new QWidget(this);
  auto* row = new QGridLayout(entry);
  row->setContentsMargins(0, 0, 0, 0);
  const char* names[] = {"Product", "Packing", "Batch", "S.Qty", "F.Qty", "RATE", "DIS %", "Scheme"};
  for (int i = 0; i < 8; ++i) row->addWidget(label(entry, QString("Label%1").arg(40 + i).toLatin1(), names[i]), 0, i);
  panel_->txt_product->setMinimumWidth(210);
  // A packing ("10X10") and a batch ("B2345678") are read whole, as in the invoice.
  panel_->txt_packing->setMinimumWidth(90);
  panel_->txt_batch->setMinimumWidth(90);
  int col = 0;
  for (QLineEdit* b : {panel_->txt_product, panel_->txt_packing, panel_->txt_batch, panel_->txt_sqty, panel_->txt_fqty,
                       panel_->txt_rate, panel_->txt_dis1, panel_->txt_dis2})
    row->addWidget(b, 1, col++);
  panel_->txt_rate->setEnabled(false);
  check1_ = named(new QCheckBox("RATE", entry), "Check1");
  row->addWidget(check1_, 0, 8);
  row->addWidget(panel_->cmd_add, 1, 8);
  row->addWidget(panel_->combo_man, 0, 9);
  // Each figure box shows its longest figure whole: a quantity of six
  // digits, a rate of "99999.99", a discount of "100.00".
  core::show_whole(panel_->txt_sqty, "999999");
  core::show_whole(panel_->txt_fqty, "999999");
  core::show_whole(panel_->txt_rate, "99999.99");
  core::show_whole(panel_->txt_dis1, "100.00");
  core::show_whole(panel_->txt_dis2, "100.00");
  panel_->g2->setMinimumHeight(sale::window_parts::rows_whole_height(panel_->g2, 3));  // three lots whole
  row->addWidget(panel_->g2, 2, 0, 1, 7);
  row->addWidget(panel_->g6, 2, 7, 1, 3);
  // The lot list open reaches the boxes' right edge, over the column under
  // ADD, unless the earlier rates stand there beside it.
  new sale::LotListWidth(panel_->g2, panel_->g2, panel_->txt_dis1, panel_->combo_man, panel_->g6);
  // The message line runs under the boxes and the lists, two lines high
  // whatever it says ("A S Q" and "A F Q", or the number pad's hint), so
  // that no message narrows a box or moves the lines grid.
  panel_->lbl_msg->setStyleSheet("color: blue");
  panel_->lbl_msg->setFixedHeight(2 * panel_->lbl_msg->fontMetrics().lineSpacing() + 2);
  panel_->lbl_msg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(panel_->lbl_msg, 3, 0, 1, 10);
  connect(check1_, &QCheckBox::toggled, panel_->txt_rate, &QLineEdit::setEnabled);
  // Enter runs from the date through the customer and the sale type to the
  // product, then the line's boxes, "RATE" and ADD (which it presses). The
  // maker, the lists, the ticks, "Refresh &Lists", the party's grids and
  // the foot's lists come after, for Tab and the mouse.
  core::set_enter_order({tex_, combo_accounts_, combo_inv_type_, panel_->txt_product, panel_->txt_packing,
                         panel_->txt_batch, panel_->txt_sqty, panel_->txt_fqty, panel_->txt_rate, panel_->txt_dis1,
                         panel_->txt_dis2, check1_, panel_->cmd_add, panel_->combo_man, panel_->g2, panel_->g6,
                         chk_account_, chk_pre_rates_, cmd_refresh_, panel_->g, g5_});
  return entry;
}

QWidget* DeliveryWindow::build_foot() {
  auto* foot = new QWidget(this);
  auto* row = new QGridLayout(foot);
  row->setContentsMargins(0, 0, 0, 0);
  auto total = [&](const char* caption_name, const char* caption, const char* name, int r, int c) {
    row->addWidget(label(foot, caption_name, caption), r, c);
    auto* l = label(foot, name, "0.00");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setMinimumWidth(90);
    row->addWidget(l, r, c + 1);
    return l;
  };
  tot_vat_sales4_ = total("Label2", " 4 % SALES", "tot_vat_sales4", 0, 0);
  tot_vat_sales12_ = total("Label3", " 12.5 % SALES", "tot_vat_sales12", 1, 0);
  tot_te_sales_ = total("Label8", " T E SALES", "tot_te_sales", 2, 0);
  tot_dis4_ = total("Label6", " DIS ON 4", "tot_dis4", 0, 2);
  tot_dis12_ = total("Label7", " DIS ON 12.5", "tot_dis12", 1, 2);
  tot_dis0_ = total("Label11", " DIS ON TE", "tot_dis0", 2, 2);
  tot_vat4_ = total("Label10", "VAT 4 %", "tot_vat4", 0, 4);
  tot_vat12_ = total("Label9", "VAT 12.5  %", "tot_vat12", 1, 4);
  tot_mrp_4_ = total("Label29", " TAX COL ON 4%", "tot_mrp_4", 0, 6);
  tot_mrp_12_ = total("Label28", " TAX COL ON 12.5", "tot_mrp_12", 1, 6);
  txt_round_ = total("Label12", " ROUND", "txt_round", 2, 4);
  inv_value_ = total("Label13", "DC VALUE", "inv_value", 2, 6);
  tot_debits_ = total("Label15", "", "tot_debits", 0, 8);
  tot_payable_ = total("Label16", "RECEIVABLE", "tot_payable", 1, 8);

  row->addWidget(label(foot, "Label17", "Medical Rep."), 3, 0);
  combo_mrep_ = named(new QComboBox(foot), "combo_mrep");
  row->addWidget(combo_mrep_, 3, 1);
  row->addWidget(label(foot, "Label18", "Salesman"), 3, 2);
  combo_srep_ = named(new QComboBox(foot), "combo_srep");
  row->addWidget(combo_srep_, 3, 3);
  row->addWidget(label(foot, "Label19", "Delivery Boy"), 3, 4);
  combo_del_boy_ = named(new QComboBox(foot), "combo_del_boy");
  row->addWidget(combo_del_boy_, 3, 5);
  cmd_save_ = named(new QPushButton("&SAVE", foot), "cmd_save");
  row->addWidget(cmd_save_, 3, 8);
  connect(cmd_save_, &QPushButton::clicked, this, [this] { save(); });
  return foot;
}

void DeliveryWindow::apply_rights() {
  check1_->setEnabled(core::holds_right(core::Right::RateChanges));
  panel_->txt_dis1->setEnabled(core::holds_right(core::Right::DiscountInStockOut));
  panel_->txt_dis2->setEnabled(core::holds_right(core::Right::SchemeDiscount));
}

void DeliveryWindow::refresh_lists() {
  const int remembered = isVisible() ? chosen_code(combo_accounts_) : kNotChosen;
  struct Lists {
    std::vector<sale::ListItem> customers, reps, salesmen, boys, makers;
  };
  const auto lists = core::read(this, conn_, "THE LISTS", [](pqxx::read_transaction& tx) {
    return Lists{sale::customer_list(tx), sale::small_list(tx, sale::SmallList::Reps),
                 sale::small_list(tx, sale::SmallList::Salesmen), sale::small_list(tx, sale::SmallList::DeliveryBoys),
                 sale::small_list(tx, sale::SmallList::Manufacturers)};
  });
  if (!lists) return;
  for (QComboBox* c : {combo_srep_, combo_mrep_, combo_del_boy_}) c->clear();
  if (lists->customers.empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.",
                        core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    return;
  }
  fill_combo(combo_accounts_, lists->customers);
  fill_people(combo_srep_, combo_mrep_, combo_del_boy_, lists->salesmen, lists->reps, lists->boys);
  if (!panel_->fill_makers(lists->makers, "ALL PRODUCTS")) return;
  if (remembered > 0) {
    combo_accounts_->setCurrentIndex(combo_accounts_->findData(remembered));
    if (combo_accounts_->currentIndex() >= 0) choose_customer();
  }
  panel_->g->hide();
}

// The party step: rights again, panels, defaults, overdue bills.
void DeliveryWindow::choose_customer() {
  if (!core::logon_state().is_admin()) apply_rights();
  combo_bills_->clear();  // the notes listed were the other party's
  g3_->setRowCount(0);
  g5_->setRowCount(0);
  g5_->hide();
  tot_debits_->setText("0.00");
  customer_.reset();
  overdue_.clear();
  party_stopped_ = false;
  const int code = chosen_code(combo_accounts_);
  if (code <= 0) return;
  // The next note is begun: what was said of the customer missing, or of
  // the note saved before, is done with.
  if (panel_->lbl_msg->text() == sale::kSelectAccountText) panel_->lbl_msg->clear();
  core::clear_own_status_line(this);
  struct Party {
    std::optional<sale::Customer> customer;
    int del_boy = 0;
    std::vector<sale::OverdueBill> overdue;
  };
  const QDate d = note_date().isValid() ? note_date() : today_;
  const auto party = core::read(this, conn_, "THE ACCOUNT DETAILS", [&](pqxx::read_transaction& tx) {
    return Party{sale::read_customer(tx, code), default_delivery_boy(tx, code), sale::overdue_bills(tx, code, d, today_)};
  });
  if (!party) return;
  if (!party->customer) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", core::Icon::Critical,
                        core::Buttons::Ok, {}},
                       this);
    return;
  }
  customer_ = party->customer;
  party_stopped_ = customer_->stop_billing;
  if (customer_->salesman > 0) {
    if (const int i = combo_srep_->findData(customer_->salesman); i >= 0) combo_srep_->setCurrentIndex(i);
  } else {
    combo_srep_->setCurrentIndex(-1);
  }
  if (party->del_boy > 0) {
    if (const int i = combo_del_boy_->findData(party->del_boy); i >= 0) combo_del_boy_->setCurrentIndex(i);
  } else {
    combo_del_boy_->setCurrentIndex(-1);
  }
  panel_->show_party(customer_->panel_lines());
  panel_->set_party_discount(customer_->discount);
  fill_pending_notes();
  overdue_ = party->overdue;
  g5_->setRowCount(static_cast<int>(overdue_.size()));
  for (int i = 0; i < static_cast<int>(overdue_.size()); ++i) {
    const auto& b = overdue_[i];
    const QString cols[] = {b.bill_no, document::date_text(b.bill_dt), document::date_text(b.due_dt),
                            core::money_text(b.open), QString::number(b.days_overdue), QString()};
    for (int c = 0; c < 6; ++c) g5_->setItem(i, c, new QTableWidgetItem(cols[c]));
  }
  if (!overdue_.empty()) {
    // Wide while it lists bills, and wide enough for every figure of a bill
    // (the empty "% Disc" left out), in front of the party's panel.
    g5_->resizeColumnsToContents();
    g5_->setColumnWidth(4, std::max(g5_->columnWidth(4), kOverdueDaysWidth));
    int figures = 2 * g5_->frameWidth() + g5_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 5; ++c) figures += g5_->columnWidth(c);
    g5_->setFixedWidth(std::max(kOverdueWideWidth, figures));
    g5_->show();
    g5_->raise();
  }
}

// The party check as the focus leaves the customer box: false keeps it there.
bool DeliveryWindow::check_customer_on_leave() {
  if (chosen_code(combo_accounts_) <= 0) return true;
  const auto& opt = core::cust_opt();
  switch (sale::credit_verdict(overdue_, note_date(), core::logon_state().cur_user_id, opt.opt_lock_bill, opt.opt_d_inv)) {
    case sale::CreditVerdict::Pass: break;
    case sale::CreditVerdict::Stop:
      core::show_message({"Pelm WARNIG MESSAGE", "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S).",
                          core::Icon::Information, core::Buttons::Ok, {}},
                         this);
      party_stopped_ = true;
      break;
    case sale::CreditVerdict::Ask:
      if (core::show_message({"Pelm WARNIG MESSAGE", "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S). CONTINUE?",
                              core::Icon::None, core::Buttons::YesNo, {}},
                             this) != core::Answer::Yes)
        return false;
      break;
  }
  if (party_stopped_) {
    panel_->lbl_msg1->setText("DELIVERY NOTE STOPPED");
    return false;
  }
  panel_->lbl_msg1->clear();
  return true;
}

// The customer box opened again, unless a reopened note keeps its party
// (the right to change saved notes, or user 1, lets it change).
void DeliveryWindow::open_customer_box() {
  if (editing_saved_note_ && !core::logon_state().is_admin() &&
      !core::holds_right(core::Right::DeliveryNoteModification))
    return;
  combo_accounts_->setEnabled(true);
  combo_accounts_->setFocus(Qt::ShortcutFocusReason);
}

void DeliveryWindow::set_invoice() {
  tex_->setEnabled(true);
  tex_->set_date(today_);
  txt_bill_no_->clear();
  txt_vno_->clear();
  set_invoice_totals_blank(this);
  txt_round_->setText("0.00");
  lines_.clear();
  totals_ = {};
  lines_grid()->setRowCount(0);
  combo_accounts_->setCurrentIndex(-1);
  combo_accounts_->setEnabled(true);
  customer_.reset();
  overdue_.clear();
  party_stopped_ = false;
  g3_->setRowCount(0);  // no party, no notes of one
  combo_inv_type_->setCurrentIndex(default_tax_type_index(core::cust_opt().opt_taxation_type));
  chk_account_->setChecked(false);
  editing_saved_note_ = false;
  note_vno_ = note_dn_no_ = 0;
  lines_grid()->setEnabled(true);
  panel_->g->hide();
  g5_->hide();
  set_state(document::DocumentState::New);
}

bool DeliveryWindow::open_document(document::OpenMode mode, int id) {
  switch (mode) {
    case document::OpenMode::New:
      if (!lines_.empty()) return false;
      set_invoice();
      return true;
    case document::OpenMode::Recover: return recover_lines();
    case document::OpenMode::Reopen:
    case document::OpenMode::View: return open_saved_note(id, mode == document::OpenMode::View);
  }
  return false;
}

// The user's unsaved lines of this instance, as they were left; their rows
// keep their owner.
bool DeliveryWindow::recover_lines() {
  struct Found {
    std::optional<sale::UnsavedBill> bill;
    int dn_no = 0;
  };
  Found found;
  try {
    found.bill = sale::load_unsaved_bill(conn_, delivery_kind(), owner());
    if (found.bill && found.bill->vno > 0) {
      db::BoundedRead tx(conn_);
      found.dn_no = note_number(tx, found.bill->vno);
    }
  } catch (const std::exception& e) {
    core::show_read_failure(this, core::kReadFailedTitle, "THE UNSAVED LINES COULD NOT BE READ.", e);
    return false;
  }
  if (!found.bill) return false;
  const sale::UnsavedBill& bill = *found.bill;
  note_vno_ = bill.vno;
  note_dn_no_ = found.dn_no;
  editing_saved_note_ = bill.vno != 0;
  txt_vno_->setText(bill.vno ? QString::number(bill.vno) : QString());
  txt_bill_no_->setText(found.dn_no ? QString::number(found.dn_no) : QString());
  if (bill.invoice_date.isValid()) tex_->set_date(bill.invoice_date);
  for (const auto& l : bill.lines) append_line_row(l, false);
  combo_inv_type_->setEnabled(false);
  tex_->setEnabled(false);
  panel_->clear_line_fields(false);
  recompute_totals();
  if (editing_saved_note_) set_state(document::DocumentState::Modification);
  core::show_message({"", "UN SAVED DC ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
  return true;
}

void DeliveryWindow::save() {
  NoteHead head;
  head.customer = std::max(0, chosen_code(combo_accounts_));
  head.date = note_date();
  head.mrep = chosen_code(combo_mrep_);
  head.srep = chosen_code(combo_srep_);
  head.del_boy = chosen_code(combo_del_boy_);
  head.not_to_convert = chk_account_->isVisible() && chk_account_->isChecked();
  for (const auto& l : lines_) head.codes.push_back(l.code);
  if (editing_saved_note_) {
    head.saved_vno = note_vno_;
    head.saved_dn_no = note_dn_no_;
  }
  const SavedNote saved = save_delivery_note(conn_, owner(), head);
  if (!saved.outcome.ok) {
    show_notice(*saved.outcome.notice);
    return;
  }
  last_saved_vno_ = saved.vno;
  last_saved_dn_no_ = saved.dn_no;
  core::show_on_status_line(this, QString("DELIVERY NOTE NO. %1 SAVED.  V. NO %2").arg(saved.dn_no).arg(saved.vno));
  set_invoice();
  apply_rights();
  if (core::logon_state().is_admin()) {
    check1_->setEnabled(true);
    panel_->txt_dis1->setEnabled(true);
    panel_->txt_dis2->setEnabled(true);
  }
  combo_accounts_->setFocus();
  panel_->cmd_add->setEnabled(true);
}

void DeliveryWindow::show_notice(const core::Notice& n) { core::show_notice(this, n, panel_->lbl_msg); }

void DeliveryWindow::open_instance(int n) {
  if (n == instance()) {
    raise();
    return;
  }
  sale::window_parts::open_instance(this, "delivery", n);
}

void DeliveryWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
    print_last_note(false);
    return;
  }
  if (event->key() == Qt::Key_F8 && !lines_.empty()) {
    panel_->focus_lines();
    return;
  }
  document::DocumentWindow::keyPressEvent(event);
}

bool DeliveryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (saved_filter(watched, event)) return true;
  const QString name = watched->objectName();
  if (event->type() == QEvent::MouseButtonPress) {
    if (const int n = instance_switch(watched)) {
      open_instance(n);
      return true;
    }
  }
  // A click on "CUSTOMER ( &5 )", or Alt+5, opens the customer box.
  if (name == "Label14" && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Shortcut)) {
    open_customer_box();
    return true;
  }
  if (watched == combo_accounts_ && event->type() == QEvent::FocusOut) {
    // Its own list opening, or another window taking the focus, is not leaving the box.
    if (core::focus_moved_on(event)) {
      if (!check_customer_on_leave())
        QTimer::singleShot(0, combo_accounts_, [this] {
          if (!core::focus_may_return(combo_accounts_)) return;
          refused_leave_ = true;  // sent back: its list stays up
          combo_accounts_->setFocus();
          refused_leave_ = false;
        });
      panel_->hide_party(false);
      panel_->lbl_msg->clear();
    }
  }
  if (watched == combo_accounts_ && event->type() == QEvent::FocusIn) {
    if (panel_->party_shown() && customer_) panel_->g->show();
    // Coming into the box (not back from its own list) drops its list down.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !refused_leave_)
      sale::window_parts::drop_down_soon(combo_accounts_);
  }
  return document::DocumentWindow::eventFilter(watched, event);
}

}  // namespace pelm::delivery
