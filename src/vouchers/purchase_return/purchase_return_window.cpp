// The purchase-return voucher window; see purchase_return_window.h.
#include "vouchers/purchase_return/purchase_return_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/money_text.h"
#include "core/startup/logon_state.h"
#include "vouchers/bill_lists.h"

namespace pelm::vouchers::purchase_return {

using forms::AccountList;
using forms::DateBox;
using forms::edit;
using forms::figure;

namespace {

constexpr std::array<const char*, kBoxCount> kBoxLabels = {
    " VAT Pur Rtn 4 %", " INPUT VAT 4 %", " VAT PUR RTN 12.5 %", " INPUT VAT 12.5 %", " TAX EXPT PUR RTN",
    " INTER STATE PUR. RTN.", " CST", " NON VAT RTN", " ROUND OFF +/-", " ADDITIONS", " DEDUCTIONS"};

QLineEdit* amount_box(const char* name, QWidget* parent) {
  auto* e = new QLineEdit("0", parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight);
  e->setMaxLength(15);
  return e;
}

}  // namespace

PurchaseReturnWindow::PurchaseReturnWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("debit_note_vat");
  setWindowTitle("Debit Note - VAT");
  auto* top = new QHBoxLayout(this);
  auto* left = new QGridLayout;
  top->addLayout(left);

  tex_ = new DateBox("tex", this);
  tex_->set_year({core::logon_state().fy_start, core::logon_state().fy_end});
  calendar_ = new forms::Calendar(tex_, this);
  txt_vno_ = new QLineEdit(this);
  txt_vno_->setObjectName("txt_vno");
  txt_vno_->setMaximumWidth(100);
  left->addWidget(new QLabel("DATE- F11", this), 0, 0);
  left->addWidget(tex_, 0, 1);
  left->addWidget(new QLabel("VNO", this), 0, 2);
  left->addWidget(txt_vno_, 0, 3);
  left->addWidget(core::calendar_label("Label2", calendar_, this), 0, 4);
  combo_accounts_ = new AccountList("combo_accounts", this);
  auto* supplier = new QLabel(" SUPPLIER ( &5 )", this);
  supplier->setBuddy(combo_accounts_);  // Alt+5, the 5 underlined
  left->addWidget(supplier, 1, 0);
  left->addWidget(combo_accounts_, 1, 1, 1, 3);
  lis_cat_ = new QListWidget(this);
  lis_cat_->setObjectName("lis_cat");
  lis_cat_->addItems({"ADVANCE", "AGST REF", "ON ACCOUNT"});
  lis_cat_->setMaximumHeight(64);
  combo_bills_ = new QComboBox(this);
  combo_bills_->setObjectName("combo_bills");
  left->addWidget(lis_cat_, 2, 0, 2, 1);
  left->addWidget(combo_bills_, 2, 1, 1, 2);
  label16_ = new QLabel("DUE ON", this);
  label16_->setObjectName("Label16");
  tex1_ = new DateBox("tex1", this);
  left->addWidget(label16_, 3, 1);
  left->addWidget(tex1_, 3, 2);

  lbl_ori_amt_ = figure("lbl_ori_amt", this);
  lbl_rec_amt_ = figure("lbl_rec_amt", this);
  lbl_bal_amt_ = figure("lbl_bal_amt", this);
  lbl_dis_amt_ = figure("lbl_dis_amt", this);
  lbl_due_ = figure("lbl_due", this);
  tot_due_ = figure("tot_due", this);
  const std::pair<const char*, QLabel*> figure_labels[] = {
      {"REF AMOUNT", lbl_ori_amt_}, {"AMOUNT ADJ", lbl_rec_amt_}, {"BALANCE", lbl_bal_amt_},
      {"DISCOUNT", lbl_dis_amt_},   {"DUE DATE", lbl_due_},       {"TOTAL BALANCE", tot_due_}};
  int row = 4;
  for (const auto& [caption, label] : figure_labels) {
    left->addWidget(new QLabel(caption, this), row, 0);
    left->addWidget(label, row++, 1);
  }
  txt_tag_ = new QLineEdit(this);
  txt_tag_->setObjectName("txt_tag");
  txt_tag_->setMaxLength(200);
  left->addWidget(new QLabel(" NARRATION", this), row, 0);
  left->addWidget(txt_tag_, row++, 1, 1, 3);
  cmd_save_ = new QPushButton("SAVE", this);
  cmd_save_->setObjectName("cmd_save");
  command1_ = new QPushButton("DELETE", this);
  command1_->setObjectName("Command1");
  left->addWidget(cmd_save_, row, 1);
  left->addWidget(command1_, row++, 2);
  left->setRowStretch(row, 1);

  auto* panel = new QGroupBox(
      "DEBIT NOTE  DETAILS FOR ACCOUNTS ( THIS WLL BE REFLECTED IN PURCHASE RETURN REGISTER )", this);
  panel->setObjectName("pic_creditnotes");
  auto* grid = new QGridLayout(panel);
  for (int i = 0; i < kBoxCount; ++i) boxes_[i] = amount_box(kBoxNames[i], panel);
  txt_mrp_rtn_tot4_ = amount_box("txt_mrp_rtn_tot4", panel);
  txt_mrp_rtn_tot12_ = amount_box("txt_mrp_rtn_tot12", panel);
  txt_rtn_tot_ = amount_box("txt_rtn_tot", panel);
  txt_rtn_tot_->setReadOnly(true);
  txt_rtn_tot_->setFocusPolicy(Qt::NoFocus);
  txt_note_no_ = new QLineEdit(panel);
  txt_note_no_->setObjectName("txt_note_no");
  txt_note_no_->setMaxLength(25);
  combo_rtn_debit_ = new AccountList("combo_rtn_debit", panel);
  combo_rtn_credit_ = new AccountList("combo_rtn_credit", panel);
  auto line = [&](int r, const QString& caption, QWidget* w) {
    grid->addWidget(new QLabel(caption, panel), r, 0);
    grid->addWidget(w, r, 1);
  };
  for (int i = 0; i < index_of(Box::Exempt) + 1; ++i) line(i, kBoxLabels[i], boxes_[i]);
  line(5, " MRP TOT FOR 5 %", txt_mrp_rtn_tot4_);
  for (int i = index_of(Box::InterState); i <= index_of(Box::Round); ++i) line(i + 1, kBoxLabels[i], boxes_[i]);
  line(10, " MRP TOT FOR 13.5 %", txt_mrp_rtn_tot12_);
  grid->addWidget(combo_rtn_credit_, 11, 0, 1, 2);
  line(12, kBoxLabels[index_of(Box::Deductions)], boxes_[index_of(Box::Deductions)]);
  grid->addWidget(combo_rtn_debit_, 13, 0, 1, 2);
  line(14, kBoxLabels[index_of(Box::Additions)], boxes_[index_of(Box::Additions)]);
  line(15, " TOTAL", txt_rtn_tot_);
  line(16, " NOTE NO", txt_note_no_);
  top->addWidget(panel, 1);

  forms::voucher_keys(this, false, {"txt_vno"});
  for (QWidget* w : std::initializer_list<QWidget*>{lis_cat_, txt_vno_}) w->installEventFilter(this);
  for (QLineEdit* b : boxes_) {
    b->installEventFilter(this);
    connect(b, &QLineEdit::textChanged, this, &PurchaseReturnWindow::recompute_total);
  }

  connect(lis_cat_, &QListWidget::currentRowChanged, this, &PurchaseReturnWindow::kind_chosen);
  connect(combo_bills_, &QComboBox::currentIndexChanged, this, &PurchaseReturnWindow::bill_chosen);
  connect(cmd_save_, &QPushButton::clicked, this, &PurchaseReturnWindow::save);
  connect(command1_, &QPushButton::clicked, this, &PurchaseReturnWindow::remove);

  calendar_->set_next(combo_accounts_);
  tex_->set_date(QDate::currentDate());
  label16_->hide();
  tex1_->hide();
  load_lists();
}

void PurchaseReturnWindow::load_lists() {
  core::read(this, conn_, "THE ACCOUNTS", [&](pqxx::read_transaction& tx) {
    auto suppliers = lists::accounts_of_parent(tx, 23);
    auto others = lists::income_expense_accounts(tx);
    combo_accounts_->fill(suppliers);
    combo_rtn_debit_->fill(others);
    combo_rtn_credit_->fill(others);
    if (suppliers.empty())
      core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.",
                 {}, this);
    else if (others.empty())
      core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.", {}, this);
  });
}

RefKind PurchaseReturnWindow::kind() const { return static_cast<RefKind>(lis_cat_->currentRow()); }

void PurchaseReturnWindow::clear_figures() {
  for (QLabel* l : {lbl_ori_amt_, lbl_rec_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_}) l->clear();
}

void PurchaseReturnWindow::kind_chosen() {
  clear_figures();
  const QSignalBlocker block(combo_bills_);
  combo_bills_->clear();
  const bool advance = kind() == RefKind::Advance;
  label16_->setVisible(advance);
  tex1_->setVisible(advance);
  if (advance || kind() == RefKind::OnAccount) {
    combo_bills_->addItem(advance ? "ADVANCE" : "ON ACCOUNT", 0);
    combo_bills_->setEnabled(false);
  } else {
    combo_bills_->setEnabled(true);
  }
}

void PurchaseReturnWindow::list_bills() {
  if (combo_accounts_->code() == 0) {
    combo_accounts_->setFocus();
    return;
  }
  if (kind() != RefKind::AgstRef || vno_taken_) return;
  std::vector<OpenBill> bills;
  const auto read = core::read(this, conn_, "THE BILLS", [&](auto& tx) {
    return open_bills(tx, VoucherKind::DebitNote, combo_accounts_->code(), tex_->date());
  });
  if (!read) return;
  bills = *read;
  const QSignalBlocker block(combo_bills_);
  combo_bills_->clear();
  if (bills.empty()) {
    core::fail("Pelm", "NO REFERENCES FOUND.", {}, this);
    lis_cat_->setFocus();
    return;
  }
  tot_due_->setText(core::money_text(forms::fill_bill_list(combo_bills_, bills)));
  combo_accounts_->setEnabled(false);
  tex_->setEnabled(false);
}

void PurchaseReturnWindow::bill_chosen() {
  clear_figures();
  const auto code = combo_bills_->currentData(Qt::UserRole + 1).toLongLong();
  if (combo_bills_->currentIndex() < 0 || code == 0) return;
  const auto found =
      core::read(this, conn_, "THE BILL", [&](auto& tx) { return open_bill(tx, VoucherKind::DebitNote, code); });
  if (!found) return;  // the figures stay empty
  if (const auto& f = *found) {
    lbl_ori_amt_->setText(core::money_text(f->billed));
    lbl_rec_amt_->setText(core::money_text(f->settled()));
    lbl_bal_amt_->setText(core::money_text(f->open));
    lbl_dis_amt_->setText(core::money_text(f->dis_amt));
    lbl_due_->setText(lists::short_date(f->due_dt));
  }
}

void PurchaseReturnWindow::recompute_total() {
  std::array<QString, kBoxCount> typed;
  for (int i = 0; i < kBoxCount; ++i) typed[i] = boxes_[i]->text();
  txt_rtn_tot_->setText(QString::fromStdString(shown_total(typed).to_string(2)));
}

// Leaving an amount box: the total follows it; a negative amount (but the
// rounding) and an addition or deduction without its account keep the user
// there. False when the focus was sent back.
bool PurchaseReturnWindow::box_left(QLineEdit* box) {
  recompute_total();
  const int i = static_cast<int>(std::find(boxes_.begin(), boxes_.end(), box) - boxes_.begin());
  const auto amount = box_amount(box->text());
  if (amount && amount->is_negative() && !takes_negative(static_cast<Box>(i))) {
    box->setFocus();
    return false;
  }
  AccountList* account = i == index_of(Box::Additions)    ? combo_rtn_debit_
                         : i == index_of(Box::Deductions) ? combo_rtn_credit_
                                                          : nullptr;
  if (account && amount && *amount > Money() && account->code() == 0) {
    account->setFocus();
    return false;
  }
  return true;
}

ReturnNote PurchaseReturnWindow::read_note() const {
  ReturnNote n;
  n.vno = vno_taken_ ? txt_vno_->text().toInt() : 0;
  n.date = tex_->date();
  n.supplier = combo_accounts_->code();
  n.kind = kind();
  n.reference = combo_bills_->currentText();
  if (n.kind == RefKind::AgstRef) {
    if (vno_taken_) {
      n.settled_vno = settled_vno_;
      n.settled_code = settled_code_;
    } else if (combo_bills_->currentIndex() >= 0) {
      n.settled_vno = combo_bills_->currentData().toInt();
      n.settled_code = combo_bills_->currentData(Qt::UserRole + 1).toLongLong();
    }
  }
  n.due = tex1_->date();
  for (int i = 0; i < kBoxCount; ++i) n.amounts[i] = boxes_[i]->text();
  n.codes = codes_;
  n.addition_account = combo_rtn_debit_->code();
  n.deduction_account = combo_rtn_credit_->code();
  n.mrp_low = txt_mrp_rtn_tot4_->text();
  n.mrp_high = txt_mrp_rtn_tot12_->text();
  n.note_no = txt_note_no_->text();
  n.narration = txt_tag_->text();
  return n;
}

void PurchaseReturnWindow::save() {
  const ReturnNote note = read_note();
  const auto& state = core::logon_state();
  if (note.date.isValid() && note.date >= state.fy_start && note.date <= state.fy_end) tex_->setEnabled(false);
  auto done = save_purchase_return(conn_, note, state.fy_start, state.fy_end);
  if (!done.outcome.ok) {
    forms::show_notice(this, *done.outcome.notice);
    return;
  }
  // The window empties for the next note: the number stays on the status line.
  core::show_on_status_line(this, QString("V. NO %1 SAVED.").arg(done.vno));
  clear_note();
  if (lis_cat_->isEnabled()) {
    lis_cat_->setFocus();
  } else {
    combo_accounts_->setFocus();
  }
}

// The window back to a new note (what a successful SAVE and DELETE leave).
void PurchaseReturnWindow::clear_note() {
  combo_bills_->clear();
  lis_cat_->setCurrentRow(-1);
  combo_accounts_->clear_choice();
  combo_accounts_->setEnabled(true);
  combo_bills_->setEnabled(true);
  for (QLineEdit* b : boxes_) b->setText("0");
  boxes_[index_of(Box::Additions)]->clear();
  for (QLineEdit* b : {txt_mrp_rtn_tot4_, txt_mrp_rtn_tot12_, txt_rtn_tot_}) b->setText("0");
  codes_ = {};
  settled_code_ = 0;
  settled_vno_ = 0;
  txt_note_no_->clear();
  combo_rtn_debit_->clear_choice();
  combo_rtn_credit_->clear_choice();
  txt_tag_->clear();
  txt_vno_->clear();
  txt_vno_->setReadOnly(false);
  tex1_->blank();
  tex_->set_date(QDate::currentDate());
  tex_->setEnabled(true);
  lis_cat_->setEnabled(true);
  clear_figures();
  tot_due_->clear();
  vno_taken_ = false;
}

void PurchaseReturnWindow::recall(int vno) {
  if (txt_vno_->isReadOnly() || vno == 0) return;
  auto opened = open_purchase_return(conn_, vno);
  if (auto* notice = std::get_if<core::Notice>(&opened)) {
    forms::show_notice(this, *notice);
    if (notice->text == kNoVoucher) txt_vno_->clear();
    return;
  }
  const auto& n = std::get<ReturnNote>(opened);
  tex_->set_date(n.date);
  combo_accounts_->choose(n.supplier);
  lis_cat_->setCurrentRow(static_cast<int>(n.kind));
  lis_cat_->setEnabled(false);
  {
    const QSignalBlocker block(combo_bills_);
    combo_bills_->clear();
    if (n.kind != RefKind::OnAccount) {
      combo_bills_->addItem(n.reference, n.settled_vno);
      combo_bills_->setItemData(0, QVariant::fromValue<qlonglong>(n.settled_code), Qt::UserRole + 1);
    } else {
      combo_bills_->addItem("ON ACCOUNT", 0);
    }
    combo_bills_->setCurrentIndex(0);
  }
  combo_bills_->setEnabled(false);
  bill_chosen();
  if (n.kind == RefKind::Advance) tex1_->set_date(n.due);
  for (int i = 0; i < kBoxCount; ++i) boxes_[i]->setText(n.amounts[i]);
  codes_ = n.codes;
  settled_code_ = n.settled_code;
  settled_vno_ = n.settled_vno;
  txt_mrp_rtn_tot4_->setText(n.mrp_low);
  txt_mrp_rtn_tot12_->setText(n.mrp_high);
  txt_note_no_->setText(n.note_no);
  combo_rtn_debit_->choose(n.addition_account);
  combo_rtn_credit_->choose(n.deduction_account);
  // The recalled note shows its own narration and total, so that saving it
  // again at once writes what is stored.
  txt_tag_->setText(n.narration);
  recompute_total();
  txt_vno_->setText(QString::number(vno));
  txt_vno_->setReadOnly(true);
  vno_taken_ = true;
  combo_accounts_->setEnabled(false);
  tex_->setEnabled(false);
}

void PurchaseReturnWindow::remove() {
  const int vno = txt_vno_->text().trimmed().toInt();
  if (vno == 0) return;
  if (!core::ask("Pelm", "DELETE THIS ENTRY?", this)) return;
  auto done = delete_purchase_return(conn_, vno);
  if (!done.ok) {
    forms::show_notice(this, *done.notice);
    if (done.notice->text == kNoVoucher) txt_vno_->clear();
    return;
  }
  clear_note();
}

bool PurchaseReturnWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == txt_vno_) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      recall(txt_vno_->text().trimmed().toInt());
      return true;
    }
  } else if (event->type() == QEvent::FocusIn && watched == lis_cat_) {
    if (lis_cat_->currentRow() < 0 && lis_cat_->isEnabled()) lis_cat_->setCurrentRow(0);
  } else if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    const bool moved = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    if (watched == lis_cat_ && moved) list_bills();
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && moved && box != txt_vno_) box_left(box);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::vouchers::purchase_return
