// The purchase window's account heads (the panel `Picture1`, its captions
// by the VAT regime, TOTAL) and SAVE with the reset of the screen after it.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/print/vat_rate_formulas.h"
#include "core/shared/date_box.h"
#include "core/shared/db_failure.h"
#include "core/shared/field_mark.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "purchase/purchase_saving.h"
#include "purchase/purchase_summary.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "purchase/purchase_window_parts.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {

using namespace stock_in;
using namespace parts;

namespace {
// Builds the panel of account heads, reads it back as a `PurchaseHeads`, keeps TOTAL in step with
// it, and turns the whole screen into a `PurchaseBill` for saving. `build_heads_panel` has to run
// first, since the other methods use the widget pointers it sets without testing them. `save`
// gathers the boxes, the returns and the lot codes in `lines_`, lets `refused_bill` judge them,
// and calls `save_purchase` only when nothing is refused. `reset_screen` follows a successful
// save; after a refusal or a failure the entries stay as they are.
Money money_of(const QLineEdit* b) { return leading_money(text_of(b)); }
QString money_text(Money m) { return q(m.to_string(2)); }
}  // namespace

// Every box is created for both kinds of purchase, and the kind decides only which are laid out or
// hidden. So `read_heads` and `reset_screen` can go through all of them without a null test.
QWidget* PurchaseWindow::build_heads_panel() {
  const bool own = kind_ == PurchaseKind::Own;
  picture1_ = new QFrame(this);
  picture1_->setObjectName("Picture1");
  picture1_->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(picture1_);
  // Rows close together, so that the lines grid keeps its height at 1024x768.
  grid->setVerticalSpacing(2);
  auto* title = new ClickLabel("ACCOUNTS ( &2 )", picture1_, [this] { focus_heads(); });
  title->setObjectName("Label_accounts");
  grid->addWidget(title, 0, 0, 1, 2);
  // The heads from `Debit` on start empty and those before it start at "0", which relies on the
  // order of the `Head` values. `reset_screen` splits them at the same place.
  for (int h = 0; h < kHeadCount; ++h)
    head_boxes_[h] = box(picture1_, head_box(static_cast<Head>(h)), h >= static_cast<int>(Head::Debit) ? "" : "0");
  // Alt+2 moves to the title's buddy. For an agent purchase that is the `Pur4` box, because the
  // `Pur4Old` box is hidden there and could not take the focus.
  title->setBuddy(own ? head_boxes_[0] : head_boxes_[static_cast<int>(Head::Pur4)]);
  txt_mrp_tot4old_ = box(picture1_, "txt_mrp_tot4old");
  txt_mrp_tot4_ = box(picture1_, "txt_mrp_tot4");
  txt_mrp_tot12_ = box(picture1_, "txt_mrp_tot12");
  txt_tot_ = box(picture1_, "txt_tot", "0.00");
  // TOTAL is worked out from the heads by `update_total`, so it can be neither typed in nor
  // reached by Tab.
  txt_tot_->setReadOnly(true);
  txt_tot_->setFocusPolicy(Qt::NoFocus);
  combo_debit_ = list(picture1_, "combo_debit");
  combo_credit_ = list(picture1_, "combo_credit");
  txt_tag_ = box(picture1_, "txt_tag", "");
  tex_due_ = new core::DateBox("tex_due", picture1_);
  chk_account_ = new QCheckBox("No Accounts", picture1_);
  chk_account_->setObjectName("chk_account");
  chk1_ = new QCheckBox(own ? "C" : "Checked", picture1_);
  chk1_->setObjectName("chk1");
  const auto at = [&](Head h) { return head_boxes_[static_cast<int>(h)]; };
  // Each logical column takes two grid columns, the caption at c * 2 and the box right after it: c
  // = 2 gives grid columns 4 and 5. A label name is passed where `set_captions_by_regime` has to
  // find the caption again.
  const auto put = [&](int r, int c, const char* caption, QWidget* w, const char* label_name = nullptr) {
    grid->addWidget(label(picture1_, caption, label_name), r, c * 2);
    grid->addWidget(w, r, c * 2 + 1);
  };
  // The boxes stand in the order Enter takes them, read row by row across
  // the first two columns (the MRP total of the low class after the tax
  // exempt purchases); the third column holds what is typed out of that
  // order.
  if (own) {
    put(1, 0, " PUR 4% OLD", at(Head::Pur4Old));
    put(1, 1, " VAT 4% OLD", at(Head::Vat4Old));
    put(1, 2, " MRP TOT 4% OLD", txt_mrp_tot4old_);
  } else {
    // The hidden boxes are children of the frame but in no layout cell; left visible they would be
    // drawn over its top left corner.
    at(Head::Pur4Old)->hide();
    at(Head::Vat4Old)->hide();
    txt_mrp_tot4old_->hide();
  }
  put(2, 0, " PURCHASE 4 %", at(Head::Pur4), "lbl_pur4");
  put(2, 1, " VAT 4 %", at(Head::Vat4), "lbl_vat4");
  put(2, 2, " DUE DATE", tex_due_);
  put(3, 0, " PURCHASE 12.5 %", at(Head::Pur12), "lbl_pur12");
  put(3, 1, " VAT 12.5 %", at(Head::Vat12), "lbl_vat12");
  grid->addWidget(chk_account_, 3, 4);
  grid->addWidget(chk1_, 3, 5);
  put(4, 0, " TAX EXEMPT", at(Head::Pur0));
  put(4, 1, " MRP TOT 4 %", txt_mrp_tot4_, "lbl_mrp4");
  put(5, 0, " INTER STATE", at(Head::PurIs));
  put(5, 1, " C S T", at(Head::Cst));
  put(6, 0, " ROUND OFF", at(Head::Round));
  put(6, 1, " TOTAL", txt_tot_);
  if (own) put(6, 2, " MRP TOT 12.5 %", txt_mrp_tot12_, "lbl_mrp12");
  else txt_mrp_tot12_->hide();
  grid->addWidget(label(picture1_, " DEDUCTIONS"), 7, 0);
  grid->addWidget(combo_debit_, 7, 1, 1, 2);
  grid->addWidget(at(Head::Debit), 7, 3);
  grid->addWidget(label(picture1_, " ADDITIONS"), 8, 0);
  grid->addWidget(combo_credit_, 8, 1, 1, 2);
  grid->addWidget(at(Head::Credit), 8, 3);
  grid->addWidget(label(picture1_, " NARRATION"), 0, 2);
  grid->addWidget(txt_tag_, 0, 3, 1, 3);
  // Enter and Tab take the heads in the order they are typed from the bill;
  // an account is chosen before its amount.
  std::vector<QWidget*> order;
  // The order is collected in one list because the own purchase has boxes at its start and middle
  // that are hidden for an agent, and hidden boxes must stay out of the chain.
  if (own) order = {at(Head::Pur4Old), at(Head::Vat4Old), txt_mrp_tot4old_};
  for (QWidget* w : std::initializer_list<QWidget*>{at(Head::Pur4), at(Head::Vat4), at(Head::Pur12), at(Head::Vat12),
                                                     at(Head::Pur0), txt_mrp_tot4_, at(Head::PurIs), at(Head::Cst),
                                                     at(Head::Round)})
    order.push_back(w);
  if (own) order.push_back(txt_mrp_tot12_);
  for (QWidget* w : {static_cast<QWidget*>(combo_debit_), static_cast<QWidget*>(at(Head::Debit)),
                     static_cast<QWidget*>(combo_credit_), static_cast<QWidget*>(at(Head::Credit)),
                     static_cast<QWidget*>(txt_tag_), static_cast<QWidget*>(chk1_),
                     static_cast<QWidget*>(chk_account_), static_cast<QWidget*>(tex_due_)})
    order.push_back(w);
  // `setTabOrder` links two widgets at a time, so each box is tied to the one before it, and the
  // pairs must be set from first to last.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // TOTAL follows every head when it is left; a head never changes otherwise.
  for (int h = 0; h < kHeadCount; ++h) head_boxes_[h]->installEventFilter(this);
  tex_due_->installEventFilter(this);
  return picture1_;
}

void PurchaseWindow::set_captions_by_regime() {
  const int regime = core::logon_state().vat_regime;
  // Each new caption is made from the text the label shows now, so the captions given in
  // `build_heads_panel` are the starting point. "lbl_mrp12" is not in the list because the agent
  // panel has no such label.
  if (kind_ == PurchaseKind::Agent) {
    // The agent heads keep their own spelling and name the file's rates in
    // it, as the agent invoice's totals do: " PURCHASE 5 %", " VAT 14 %".
    for (const char* name : {"lbl_pur4", "lbl_vat4", "lbl_mrp4", "lbl_pur12", "lbl_vat12"})
      if (auto* l = findChild<QLabel*>(name)) l->setText(core::caption_with_rates(l->text(), regime));
    return;
  }
  // Only regime 0 has the low rate of 4 %. Regime 1 gives "5%" with "13.5 %", regime 3 gives "5%"
  // with "14 %", and any other value but 0 gives "5%" with "12.5 %". Only the captions change, not
  // the heads behind them.
  const QString low = regime == 0 ? "4 %" : "5%";
  const QString high = regime == 1 ? "13.5 %" : regime == 3 ? "14 %" : "12.5 %";
  const auto set = [this](const char* name, const QString& text) {
    if (auto* l = findChild<QLabel*>(name)) l->setText(text);
  };
  set("lbl_pur4", " PURCHASE " + low);
  set("lbl_vat4", " VAT " + low);
  set("lbl_mrp4", " MRP TOT " + low);
  set("lbl_pur12", " PURCHASE " + high);
  set("lbl_vat12", " VAT " + high);
  set("lbl_mrp12", " MRP TOT " + high);
}

PurchaseHeads PurchaseWindow::read_heads() const {
  PurchaseHeads h;
  for (int i = 0; i < kHeadCount; ++i) h.amount[i] = money_of(head_boxes_[i]);
  h.mrp_tot_4old = money_of(txt_mrp_tot4old_);
  h.mrp_tot_4 = money_of(txt_mrp_tot4_);
  h.mrp_tot_12 = money_of(txt_mrp_tot12_);
  // With no account chosen the code is 0, the same value that `reset_screen` leads to by setting
  // the index to -1.
  h.debit_act = combo_debit_->currentIndex() < 0 ? 0 : combo_debit_->currentData().toInt();
  h.credit_act = combo_credit_->currentIndex() < 0 ? 0 : combo_credit_->currentData().toInt();
  return h;
}

// The sum is taken afresh from all the boxes each time, not carried forward, so it may be called
// as often as needed.
void PurchaseWindow::update_total() { txt_tot_->setText(money_text(purchase_total(read_heads(), kind_))); }

// A negative amount is refused first, with the focus back on the amount; then an amount without an
// account, with the focus on the account list. So 150.00 with nothing chosen is refused, while a
// zero amount passes with or without an account.
bool PurchaseWindow::check_head_amount(QLineEdit* b, QComboBox* account, const QString& no_account_text) {
  const Money amount = money_of(b);
  if (amount.is_negative()) {
    lbl_msg_->setText("INVALID VALUE");
    core::return_focus(b);
    return false;
  }
  if (amount > Money() && account->currentIndex() < 0) {
    lbl_msg_->setText(no_account_text);
    core::return_focus(account);
    return false;
  }
  return true;
}

// The costs are worked out again from `lines_` on every call, so a line just modified or deleted
// is counted correctly without any stored sum to keep up.
ClassTotals PurchaseWindow::class_totals() const {
  std::vector<ClassLine> lines;
  for (const EnteredLine& e : lines_) {
    const StockInLineCost c = purchase_line_cost(kind_, e.line);
    // The values go in by position. A cost without a tax figure counts as zero here, whereas the
    // grid leaves its cell blank.
    lines.push_back({e.line.tax_rate, e.line.tax_type, c.basic, c.excise, c.discount, c.tax.value_or(Money()),
                     c.tax_col_on.value_or(Money())});
  }
  return total_by_vat_class(lines);
}

void PurchaseWindow::save() {
  if (pur_sum_) pur_sum_->close();
  PurchaseBill bill;
  bill.kind = kind_;
  // A new bill goes in with number 0, and the number it was given comes back in `done.vno`.
  bill.vno = is_modification_ ? txt_vno_->text().toInt() : 0;
  bill.user = core::logon_state().cur_user_id;
  bill.supplier = combo_accounts_->currentIndex() < 0 ? 0 : combo_accounts_->currentData().toInt();
  bill.bill_no = txt_bill_no_->text().toStdString();
  bill.bill_date = document::date_of(tex1_->text());
  bill.ip_date = document::date_of(tex_->text());
  bill.due_date = document::date_of(tex_due_->text());
  bill.lr_no = txt_lrno_->text().toStdString();
  bill.lr_date = document::date_of(tex_lrdate_->text());
  bill.outside_state = out_state_->isChecked();
  bill.no_accounts = chk_account_->isChecked();
  bill.narration = txt_tag_->text().toStdString();
  bill.heads = read_heads();
  bill.head_codes = head_codes_;
  bill.returns = read_returns();
  // The lots were already written by ADD, so the bill carries only their codes. One line with a
  // tax type above 2 is enough to set the flag for the whole bill.
  for (const EnteredLine& e : lines_) {
    bill.lots.push_back(e.code);
    if (e.line.tax_type > 2) bill.has_mrp_tax_lines = true;
  }
  const auto& ls = core::logon_state();
  if (auto refusal = refused_bill(bill, ls.fy_start, ls.fy_end)) {
    if (kind_ == PurchaseKind::Own && refusal->control != "txt_mrp_tot4") update_total();
    lbl_msg_->setText(q(refusal->text));
    // When the refused control lies in the returns panel, the panel is opened before the focus is
    // set, as a hidden box cannot take it.
    if (pic_creditnotes_->findChild<QWidget*>(q(refusal->control))) show_returns(true);
    if (auto* w = findChild<QWidget*>(q(refusal->control))) w->setFocus();
    return;
  }
  if (kind_ == PurchaseKind::Own) update_total();
  SavedPurchase done;
  try {
    done = save_purchase(conn_, bill, ls.fy_start, ls.fy_end);
    // The number must be in the box before `reset_screen` runs, which copies it to `bill_vno_` and
    // then puts the box back to "0".
    txt_vno_->setText(QString::number(done.vno));
  } catch (const std::exception& e) {
    // Nothing was written: the bill stays on the screen to be saved again.
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return;
  }
  reset_screen();
  // The message is set after the reset, which clears `lbl_msg_`, and takes the bill number from
  // `bill`, because the box is empty by now.
  set_state(document::DocumentState::New);
  // The screen is empty for the next bill: the one saved is named.
  const QString saved = q(saved_purchase_text(kind_, bill.bill_no, done));
  lbl_msg_->setText(saved);
  core::show_on_status_line(this, saved);
  combo_accounts_->setFocus();
}

void PurchaseWindow::reset_screen() {
  // Taken before the number box is zeroed further down; in the other order the number of the bill
  // just on the screen would be lost.
  bill_vno_ = txt_vno_->text().toInt();
  // The list and the grid are emptied together, because a grid row number is used as an index into
  // `lines_`.
  lines_.clear();
  lines_grid()->setRowCount(0);
  hide_rate_summary();
  combo_accounts_->setCurrentIndex(-1);
  // ADD locks the supplier with the first line of a bill; the next bill has to choose its own.
  combo_accounts_->setEnabled(true);
  combo_bills_->clear();
  for (int h = 0; h < kHeadCount; ++h)
    head_boxes_[h]->setText(h >= static_cast<int>(Head::Debit) ? "" : "0");
  for (QLineEdit* b : {txt_mrp_tot4old_, txt_mrp_tot4_, txt_mrp_tot12_}) b->setText("0");
  txt_tot_->setText("0.00");
  combo_debit_->setCurrentIndex(-1);
  combo_credit_->setCurrentIndex(-1);
  chk_account_->setChecked(false);
  txt_tag_->clear();
  // Without this the next bill would be saved with the head codes of the one before.
  head_codes_ = {};
  txt_vno_->setText("0");
  txt_bill_no_->clear();
  const QString today = document::date_text(QDate::currentDate());
  for (QLineEdit* d : {tex1_, tex_, tex_due_, tex_lrdate_}) d->setText(today);
  txt_lrno_->clear();
  option1_->setChecked(true);
  lbl_msg_->clear();
  reset_returns();
  view_only_ = false;
}

// ---- recovery ----------------------------------------------------------------
}  // namespace pelm::purchase
