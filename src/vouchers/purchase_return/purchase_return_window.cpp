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
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/money_text.h"
#include "core/print/vat_rate_formulas.h"
#include "core/startup/logon_state.h"
#include "vouchers/bill_lists.h"

namespace pelm::vouchers::purchase_return {

using forms::AccountList;
using forms::DateBox;
using forms::edit;
using forms::figure;

namespace {

// Builds the entry form for a purchase-return note and moves its contents between the boxes and a
// ReturnNote. Recalling a note sets vno_taken_, codes_, settled_vno_ and settled_code_, read_note
// passes them on to the save, and clear_note resets them; these four must change together, or a
// save would mix two notes. While a note is recalled its number is read-only, which also blocks a
// second recall until the window is cleared. The checks made here on leaving a box only steer the
// focus: save_purchase_return decides what is accepted.
constexpr std::array<const char*, kBoxCount> kBoxLabels = {
    " VAT Pur Rtn 4 %", " INPUT VAT 4 %", " VAT PUR RTN 12.5 %", " INPUT VAT 12.5 %", " TAX EXPT PUR RTN",
    " INTER STATE PUR. RTN.", " CST", " NON VAT RTN", " ROUND OFF +/-", " ADDITIONS", " DEDUCTIONS"};

// The object name matters beyond styling: a refused save names the box to focus by it, so it must
// match kBoxNames and the names written out in the save checks. The limit of 15 characters counts
// sign and decimal point too.
QLineEdit* amount_box(const char* name, QWidget* parent) {
  auto* e = new QLineEdit("0", parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight);
  e->setMaxLength(15);
  return e;
}

}  // namespace

// The widgets are made first, then connected, and only then given their starting values, because
// load_lists and the slots use widgets created along the way.
PurchaseReturnWindow::PurchaseReturnWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("debit_note_vat");
  setWindowTitle("Debit Note - VAT");
  auto* top = new QHBoxLayout(this);
  auto* left = new QGridLayout;
  top->addLayout(left);

  tex_ = new DateBox("tex", this);
  // The same year limits are passed to save_purchase_return, which tests the date again.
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
  // The callback lets the reference part ask for bills while this window supplies the supplier and
  // the date.
  reference_ = std::make_unique<journal::BillReference>(this, [this] { list_bills(); });
  reference_->lis_cat->setMaximumHeight(64);
  left->addWidget(reference_->lis_cat, 2, 0, 2, 1);
  left->addWidget(reference_->combo_bills, 2, 1, 1, 2);
  left->addWidget(reference_->label16, 3, 1);
  left->addWidget(reference_->tex1, 3, 2);

  const std::pair<const char*, QLabel*> figure_labels[] = {
      {"REF AMOUNT", reference_->lbl_ori_amt}, {"AMOUNT ADJ", reference_->lbl_rec_amt}, {"BALANCE", reference_->lbl_bal_amt},
      {"DISCOUNT", reference_->lbl_dis_amt},   {"DUE DATE", reference_->lbl_due},       {"TOTAL BALANCE", reference_->tot_due}};
  // One running row places the rest of the left side: six figures on rows 4 to 9, the narration on
  // 10, the buttons on 11.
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
  // The empty row 12 takes the spare height, so the fields above stay together at the top.
  left->setRowStretch(row, 1);

  auto* panel = new QGroupBox(this);
  panel->setObjectName("pic_creditnotes");
  auto* grid = new QGridLayout(panel);
  // The caption wraps: as the frame's title it would hold the window wider
  // than a 1024x768 screen and push the figures out of sight.
  auto* title = new QLabel("DEBIT NOTE  DETAILS FOR ACCOUNTS ( THIS WLL BE REFLECTED IN PURCHASE RETURN REGISTER )",
                           panel);
  title->setWordWrap(true);
  grid->addWidget(title, 0, 0, 1, 2);
  // The position in boxes_ is the Box value, which the total, box_left, read_note and recall all
  // rely on.
  for (int i = 0; i < kBoxCount; ++i) boxes_[i] = amount_box(kBoxNames[i], panel);
  txt_mrp_rtn_tot4_ = amount_box("txt_mrp_rtn_tot4", panel);
  txt_mrp_rtn_tot12_ = amount_box("txt_mrp_rtn_tot12", panel);
  txt_rtn_tot_ = amount_box("txt_rtn_tot", panel);
  // The total is derived from the other boxes, so it can be neither typed nor reached by the
  // keyboard.
  txt_rtn_tot_->setReadOnly(true);
  txt_rtn_tot_->setFocusPolicy(Qt::NoFocus);
  txt_note_no_ = new QLineEdit(panel);
  txt_note_no_->setObjectName("txt_note_no");
  txt_note_no_->setMaxLength(25);
  combo_rtn_debit_ = new AccountList("combo_rtn_debit", panel);
  combo_rtn_credit_ = new AccountList("combo_rtn_credit", panel);
  // Row 0 is the caption; the figures stand from row 1.
  auto line = [&](int r, const QString& caption, QWidget* w) {
    grid->addWidget(new QLabel(caption, panel), r + 1, 0);
    grid->addWidget(w, r + 1, 1);
  };
  // The class heads name the data file's rates, the MRP totals as well.
  const int regime = core::logon_state().vat_regime;
  for (int i = 0; i < index_of(Box::Exempt) + 1; ++i) line(i, core::caption_with_rates(kBoxLabels[i], regime), boxes_[i]);
  line(5, core::caption_with_rates(" MRP TOT FOR 4 %", regime), txt_mrp_rtn_tot4_);
  for (int i = index_of(Box::InterState); i <= index_of(Box::Round); ++i) line(i + 1, kBoxLabels[i], boxes_[i]);
  line(10, core::caption_with_rates(" MRP TOT FOR 12.5 %", regime), txt_mrp_rtn_tot12_);
  grid->addWidget(combo_rtn_credit_, 12, 0, 1, 2);
  line(12, kBoxLabels[index_of(Box::Deductions)], boxes_[index_of(Box::Deductions)]);
  grid->addWidget(combo_rtn_debit_, 14, 0, 1, 2);
  line(14, kBoxLabels[index_of(Box::Additions)], boxes_[index_of(Box::Additions)]);
  line(15, " TOTAL", txt_rtn_tot_);
  line(16, " NOTE NO", txt_note_no_);
  top->addWidget(panel, 1);

  forms::voucher_keys(this, false, {"txt_vno"});
  // Enter in this box and leaving an amount box both reach the window through eventFilter, so
  // without these filters neither the recall nor the box checks would run.
  txt_vno_->installEventFilter(this);
  for (QLineEdit* b : boxes_) {
    b->installEventFilter(this);
    // Qt sends textChanged for setText as well as for typing, so the total also follows when
    // recall or clear_note changes a box.
    connect(b, &QLineEdit::textChanged, this, &PurchaseReturnWindow::recompute_total);
  }

  connect(reference_->lis_cat, &QListWidget::currentRowChanged, this, [this] { reference_->kind_chosen(); });
  connect(reference_->combo_bills, &QComboBox::currentIndexChanged, this, [this] { reference_->show_chosen_bill(conn_, VoucherKind::DebitNote); });
  connect(cmd_save_, &QPushButton::clicked, this, &PurchaseReturnWindow::save);
  connect(command1_, &QPushButton::clicked, this, &PurchaseReturnWindow::remove);

  calendar_->set_next(combo_accounts_);
  tex_->set_date(QDate::currentDate());
  // The due date belongs to an advance only, and no kind is chosen yet.
  reference_->label16->hide();
  reference_->tex1->hide();
  load_lists();
}

// Additions and deductions choose from the same accounts, so one query fills both lists.
void PurchaseReturnWindow::load_lists() {
  core::read(this, conn_, "THE ACCOUNTS", [&](pqxx::read_transaction& tx) {
    auto suppliers = lists::accounts_of_parent(tx, 23);
    auto others = lists::income_expense_accounts(tx);
    combo_accounts_->fill(suppliers);
    combo_rtn_debit_->fill(others);
    combo_rtn_credit_->fill(others);
    // At most one message appears: when there are no suppliers, a lack of other accounts is not
    // reported as well.
    if (suppliers.empty())
      core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.",
                 {}, this);
    else if (others.empty())
      core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.", {}, this);
  });
}

void PurchaseReturnWindow::list_bills() {
  // After a recall combo_bills holds just the note's own reference, and listing again would
  // replace it.
  if (vno_taken_ && combo_accounts_->code() != 0) return;  // a recalled note keeps its bill
  // The note is kept in the accounts: it settles their bills only.
  reference_->list_bills(conn_, VoucherKind::DebitNote, combo_accounts_, tex_, false);
}

void PurchaseReturnWindow::recompute_total() {
  std::array<QString, kBoxCount> typed;
  // Text that cannot be read counts as 0, so the total keeps working while a figure is half typed;
  // the save refuses such text instead.
  for (int i = 0; i < kBoxCount; ++i) typed[i] = boxes_[i]->text();
  txt_rtn_tot_->setText(QString::fromStdString(shown_total(typed).to_string(2)));
}

// Leaving an amount box: the total follows it; a negative amount (but the
// rounding) and an addition or deduction without its account keep the user
// there. False when the focus was sent back.
bool PurchaseReturnWindow::box_left(QLineEdit* box) {
  recompute_total();
  // The box must be one of boxes_; any other would give the index 11, which is no Box. The event
  // filter keeps txt_vno_ out for this reason.
  const int i = static_cast<int>(std::find(boxes_.begin(), boxes_.end(), box) - boxes_.begin());
  const auto amount = box_amount(box->text());
  // Unreadable text may be left behind here, since there is no amount to judge; the save refuses
  // it.
  if (amount && amount->is_negative() && !takes_negative(static_cast<Box>(i))) {
    box->setFocus();
    return false;
  }
  // Additions pair with combo_rtn_debit_ and deductions with combo_rtn_credit_, the same pairing
  // read_note uses.
  AccountList* account = i == index_of(Box::Additions)    ? combo_rtn_debit_
                         : i == index_of(Box::Deductions) ? combo_rtn_credit_
                                                          : nullptr;
  if (account && amount && *amount > Money() && account->code() == 0) {
    account->setFocus();
    return false;
  }
  return true;
}

// Gathers the window as it stands, without judging it: amounts go over as text, and a missing
// choice as 0 or an empty value for the save to refuse.
ReturnNote PurchaseReturnWindow::read_note() const {
  ReturnNote n;
  // A number that was typed but not recalled is ignored, so such a save makes a new note and does
  // not overwrite the one with that number.
  n.vno = vno_taken_ ? txt_vno_->text().toInt() : 0;
  n.date = tex_->date();
  n.supplier = combo_accounts_->code();
  n.kind = reference_->kind();
  n.reference = reference_->combo_bills->currentText();
  if (n.kind == RefKind::AgstRef) {
    // A recalled note settles the item it was stored with, taken from the members; a new one takes
    // the VNO and the item code from the chosen entry. With no entry chosen both stay 0, and the
    // save refuses a code of 0.
    if (vno_taken_) {
      n.settled_vno = settled_vno_;
      n.settled_code = settled_code_;
    } else if (reference_->combo_bills->currentIndex() >= 0) {
      n.settled_vno = reference_->combo_bills->currentData().toInt();
      n.settled_code = reference_->combo_bills->currentData(Qt::UserRole + 1).toLongLong();
    }
  }
  // Read for every kind, but the save checks and posts it only for an advance.
  n.due = reference_->tex1->date();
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
  // A date inside the year is fixed from here on, also after a refusal, until clear_note enables
  // the box again.
  if (note.date.isValid() && note.date >= state.fy_start && note.date <= state.fy_end) tex_->setEnabled(false);
  auto done = save_purchase_return(conn_, note, state.fy_start, state.fy_end);
  if (!done.outcome.ok) {
    // The boxes keep their contents, so the user can correct the one named and save again.
    forms::show_notice(this, *done.outcome.notice);
    return;
  }
  // The window empties for the next note: the number stays on the status line.
  core::show_on_status_line(this, QString("V. NO %1 SAVED.").arg(done.vno));
  clear_note();
  if (reference_->lis_cat->isEnabled()) {
    reference_->lis_cat->setFocus();
  } else {
    combo_accounts_->setFocus();
  }
}

// The window back to a new note (what a successful SAVE and DELETE leave).
void PurchaseReturnWindow::clear_note() {
  reference_->combo_bills->clear();
  reference_->lis_cat->setCurrentRow(-1);
  combo_accounts_->clear_choice();
  combo_accounts_->setEnabled(true);
  reference_->combo_bills->setEnabled(true);
  for (QLineEdit* b : boxes_) b->setText("0");
  // Left blank, not "0"; box_amount reads both as zero.
  boxes_[index_of(Box::Additions)]->clear();
  for (QLineEdit* b : {txt_mrp_rtn_tot4_, txt_mrp_rtn_tot12_, txt_rtn_tot_}) b->setText("0");
  // Codes left over from the last note would make the next one rewrite that note's rows.
  codes_ = {};
  settled_code_ = 0;
  settled_vno_ = 0;
  txt_note_no_->clear();
  combo_rtn_debit_->clear_choice();
  combo_rtn_credit_->clear_choice();
  txt_tag_->clear();
  txt_vno_->clear();
  txt_vno_->setReadOnly(false);
  reference_->tex1->blank();
  tex_->set_date(QDate::currentDate());
  tex_->setEnabled(true);
  reference_->lis_cat->setEnabled(true);
  reference_->clear_figures();
  reference_->tot_due->clear();
  // From here read_note gives 0 as the number again, so the next save takes a new one.
  vno_taken_ = false;
}

void PurchaseReturnWindow::recall(int vno) {
  // A read-only number means a note is already open; 0 comes from an empty box or text that is no
  // number.
  if (txt_vno_->isReadOnly() || vno == 0) return;
  const auto opened = open_purchase_return(conn_, vno);
  const ReturnNote* found = forms::reopened(this, txt_vno_, opened);
  // No field has been filled yet, so a refused note does not mix with what is in the window.
  if (!found) return;
  const ReturnNote& n = *found;
  tex_->set_date(n.date);
  combo_accounts_->choose(n.supplier);
  // The value of the kind is used as the row number, so RefKind and the rows of lis_cat must keep
  // the same order.
  reference_->lis_cat->setCurrentRow(static_cast<int>(n.kind));
  reference_->lis_cat->setEnabled(false);
  {
    // Qt makes the first item added to an empty list current, which would call show_chosen_bill
    // before the item's code is set on the next line. With signals held back it runs once, after
    // the entry is complete.
    const QSignalBlocker block(reference_->combo_bills);
    reference_->combo_bills->clear();
    if (n.kind != RefKind::OnAccount) {
      reference_->combo_bills->addItem(n.reference, n.settled_vno);
      // The VNO and the code sit in the same two roles that read_note reads from a listed bill.
      reference_->combo_bills->setItemData(0, QVariant::fromValue<qlonglong>(n.settled_code), Qt::UserRole + 1);
    } else {
      reference_->combo_bills->addItem("ON ACCOUNT", 0);
    }
    reference_->combo_bills->setCurrentIndex(0);
  }
  reference_->combo_bills->setEnabled(false);
  reference_->show_chosen_bill(conn_, VoucherKind::DebitNote);
  if (n.kind == RefKind::Advance) reference_->tex1->set_date(n.due);
  for (int i = 0; i < kBoxCount; ++i) boxes_[i]->setText(n.amounts[i]);
  // Saving again needs these codes to rewrite each box's own row; with 0 a box counts as having
  // none.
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
  // The number is frozen with the codes, since both must belong to the same note when it is saved.
  txt_vno_->setReadOnly(true);
  vno_taken_ = true;
  // Supplier, kind, reference and date are now all locked; the amounts, their accounts and the
  // texts can still be changed.
  combo_accounts_->setEnabled(false);
  tex_->setEnabled(false);
}

void PurchaseReturnWindow::remove() {
  // The number is taken from the box, not from a recalled note, so a note can be deleted by typing
  // its number alone.
  const int vno = txt_vno_->text().trimmed().toInt();
  if (vno == 0) return;
  if (!core::ask("Pelm", "DELETE THIS ENTRY?", this)) return;
  auto done = delete_purchase_return(conn_, vno);
  if (!done.ok) {
    forms::show_notice(this, *done.notice);
    // The number is emptied only when it belongs to no such note; after another refusal, such as a
    // locked month, it stays for a new try.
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
      // Reporting the key as handled keeps Enter from also acting as an ordinary key in the number
      // box.
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && core::focus_moved_on(event)) {
    // The event is not swallowed: it goes on below, so the box still does its own work on losing
    // the focus. The result of box_left is not needed, as it has already moved the focus itself.
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && box != txt_vno_) box_left(box);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::vouchers::purchase_return
