// The sale voucher window; see sale_voucher_window.h.
#include "vouchers/sale_voucher/sale_voucher_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/settings/cust_options.h"
#include "core/shared/run.h"
#include "core/print/vat_rate_formulas.h"
#include "core/startup/logon_state.h"
#include "platform/report/preview_window.h"
#include "sale_invoice/sale_bill_print.h"
#include "vouchers/voucher_accounts.h"

namespace pelm::vouchers::sale_voucher {

using forms::AccountList;
using forms::DateBox;
using forms::edit;

namespace {

// Indexed by Figure, like kFigureNames and the boxes in figures_: a change in the order of the
// enum must be made in all of them.
constexpr std::array<const char*, kFigureCount> kFigureLabels = {
    " VAT SALES 4 % ",  " DISC ON 4 %",    " VAT 4 %",       " VAT SALES 12.5 %  ", " DISC ON 12.5 %", " VAT 12.5  %",
    " TAX EX. SALES",   " DISC ON TAX EX", " MRP TOT ( 4 % )", " ROUND",            "Debit  +",        "Credit  -"};

QLabel* figure_label(const char* name, QWidget* parent) {
  QLabel* l = forms::figure(name, parent, 100);
  l->setText("0.00");
  return l;
}

}  // namespace

// Builds all the widgets first, then installs the event filters, then connects the signals, and
// fills the lists last. Keep that order: a slot such as customer_chosen touches the grid, the
// amount boxes, the total labels and the details popup, so they must exist before any signal can
// reach it. By default Qt chains Tab in order of creation, so moving a construction line can also
// move a control's place under Tab.
SaleVoucherWindow::SaleVoucherWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("Sale_vouch");
  setWindowTitle("SALE VOUCHER");
  auto* top = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  top->addLayout(head);

  combo_accounts_ = new AccountList("combo_accounts", this);
  auto* party = new QLabel("Party ( &5 )", this);
  party->setBuddy(combo_accounts_);  // Alt+5, the 5 underlined
  head->addWidget(party, 0, 0);
  head->addWidget(combo_accounts_, 0, 1, 1, 3);
  auto* memo = new QGroupBox(this);
  auto* memo_layout = new QHBoxLayout(memo);
  cash_ = new QRadioButton("Cash Memo", memo);
  cash_->setObjectName("Option1_0");
  credit_ = new QRadioButton("Credit Memo", memo);
  credit_->setObjectName("Option1_1");
  // The two buttons share the group box as parent, so Qt keeps just one of them checked;
  // read_sheet therefore needs to look at cash_ alone.
  credit_->setChecked(true);
  memo_layout->addWidget(cash_);
  memo_layout->addWidget(credit_);
  head->addWidget(memo, 0, 4, 1, 2);
  txt_bill_no_ = edit("txt_bill_no", 12, this);
  // Read-only because the number is assigned by the save, which writes it here afterwards.
  txt_bill_no_->setReadOnly(true);
  tex_ = new DateBox("tex", this);
  head->addWidget(new QLabel("Bill No       Date", this), 1, 0);
  head->addWidget(txt_bill_no_, 1, 1);
  head->addWidget(tex_, 1, 2);
  txt_days_ = edit("txt_days", 4, this);
  txt_days_->setMaximumWidth(50);
  tex1_ = new DateBox("tex1", this);
  head->addWidget(new QLabel("Due After", this), 1, 3);
  head->addWidget(txt_days_, 1, 4);
  head->addWidget(new QLabel("Days    Due Date", this), 1, 5);
  head->addWidget(tex1_, 1, 6);
  txt_transporter_ = edit("txt_transporter", 50, this);
  txt_lrno_ = edit("txt_lrno", 20, this);
  tex_lrdate_ = new DateBox("tex_lrdate", this);
  head->addWidget(new QLabel("Transporter", this), 2, 0);
  head->addWidget(txt_transporter_, 2, 1, 1, 2);
  head->addWidget(new QLabel("L.R.No / Date", this), 2, 3);
  head->addWidget(txt_lrno_, 2, 4);
  head->addWidget(tex_lrdate_, 2, 5);
  combo_srep_ = new QComboBox(this);
  combo_srep_->setObjectName("combo_srep");
  combo_mrep_ = new QComboBox(this);
  combo_mrep_->setObjectName("combo_mrep");
  combo_del_boy_ = new QComboBox(this);
  combo_del_boy_->setObjectName("combo_del_boy");
  head->addWidget(new QLabel("Salesman", this), 3, 0);
  head->addWidget(combo_srep_, 3, 1);
  head->addWidget(new QLabel("M.R.", this), 3, 2);
  head->addWidget(combo_mrep_, 3, 3);
  head->addWidget(new QLabel("Delivery Boy", this), 3, 4);
  head->addWidget(combo_del_boy_, 3, 5);

  auto* middle = new QHBoxLayout;
  top->addLayout(middle);
  auto* amounts = new QGridLayout;
  middle->addLayout(amounts);
  // All the boxes are made in one pass, including those placed later by name, so that figures_ can
  // be indexed by Figure throughout.
  for (int i = 0; i < kFigureCount; ++i) {
    figures_[i] = edit(kFigureNames[i], 15, this);
    figures_[i]->setAlignment(Qt::AlignRight);
  }
  // Three heads a row: each class's sales, discount and VAT.
  for (int i = 0; i <= index_of(Figure::MrpLow); ++i) {
    // Each head takes two grid rows, the label above its box. Index 7, the discount on exempt
    // sales, gets its label in row (7 / 3) * 2 = 4, column 7 % 3 = 1, and its box in row 5. The
    // MRP total, index 8, fills the third column of the exempt row, where the other classes have
    // their VAT.
    amounts->addWidget(new QLabel(core::caption_with_rates(kFigureLabels[i], core::logon_state().vat_regime), this), (i / 3) * 2, i % 3);
    amounts->addWidget(figures_[i], (i / 3) * 2 + 1, i % 3);
  }
  // Rows 0 to 5 are taken by the nine heads above, so the rounding starts at row 6.
  amounts->addWidget(new QLabel(kFigureLabels[index_of(Figure::Round)], this), 6, 0);
  amounts->addWidget(figures_[index_of(Figure::Round)], 7, 0);
  auto* other = new QGroupBox("Other Debit / Credit", this);
  auto* other_layout = new QGridLayout(other);
  combo_debit_ = new AccountList("combo_debit", other);
  combo_credit_ = new AccountList("combo_credit", other);
  other_layout->addWidget(combo_debit_, 0, 0);
  other_layout->addWidget(new QLabel(kFigureLabels[index_of(Figure::OtherDebit)], other), 0, 1);
  // The box was created as a child of the window; adding it to this layout makes the group box its
  // parent.
  other_layout->addWidget(figures_[index_of(Figure::OtherDebit)], 0, 2);
  other_layout->addWidget(combo_credit_, 1, 0);
  other_layout->addWidget(new QLabel(kFigureLabels[index_of(Figure::OtherCredit)], other), 1, 1);
  other_layout->addWidget(figures_[index_of(Figure::OtherCredit)], 1, 2);
  amounts->addWidget(other, 8, 0, 1, 3);

  auto* totals = new QGridLayout;
  middle->addLayout(totals);
  inv_value_ = figure_label("inv_value", this);
  tot_credits_ = figure_label("tot_credits", this);
  tot_payable_ = figure_label("tot_payable", this);
  totals->addWidget(new QLabel(" INVOICE VALUE", this), 0, 0);
  totals->addWidget(inv_value_, 0, 1);
  totals->addWidget(new QLabel(" CREDITS", this), 1, 0);
  totals->addWidget(tot_credits_, 1, 1);
  totals->addWidget(new QLabel(" RECEIVABLE", this), 2, 0);
  totals->addWidget(tot_payable_, 2, 1);
  txt_tag_ = edit("txt_tag", 80, this);
  totals->addWidget(new QLabel("Narration", this), 3, 0);
  totals->addWidget(txt_tag_, 3, 1);
  cmd_save_ = new QPushButton("&SAVE", this);
  cmd_save_->setObjectName("cmd_save");
  command1_ = new QPushButton("&PRINT", this);
  command1_->setObjectName("Command1");
  totals->addWidget(cmd_save_, 4, 0);
  totals->addWidget(command1_, 4, 1);
  totals->setRowStretch(5, 1);

  g4_ = new QTableWidget(0, PendingColumns, this);
  g4_->setObjectName("g4");
  g4_->setHorizontalHeaderLabels({"Reference NO", "DATE", "DUE DATE", "AMOUNT", "ADJUST", "V TYPE", "VNO", "LIST"});
  g4_->verticalHeader()->hide();
  // Cells are not typed into: ADJUST and LIST change by a click, handled in pending_clicked.
  g4_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  core::keep_columns_readable(g4_, {1800, 1000, 1000, 1300, 800, 700, 800, 600});
  top->addWidget(g4_, 1);
  err_msg_ = new QLabel(this);
  err_msg_->setObjectName("err_msg");
  err_msg_->setStyleSheet("color: red");
  top->addWidget(err_msg_);
  txt_vno_ = edit("txt_vno", 10, this);
  txt_vno_->hide();
  g_ = forms::make_details_popup(this);

  forms::voucher_keys(this, true);
  // The grid is watched twice because Qt sends mouse presses to the viewport of an item view, but
  // focus events to the view itself. The filter needs both to fill the grid by mouse and by
  // keyboard.
  for (QWidget* w : std::initializer_list<QWidget*>{tex_, tex1_, tex_lrdate_, combo_accounts_, g4_, g4_->viewport()})
    w->installEventFilter(this);
  // textChanged also fires when code changes a box, so clearing the sheet recomputes the totals as
  // typing does.
  for (QLineEdit* f : figures_) connect(f, &QLineEdit::textChanged, this, &SaleVoucherWindow::recompute_figures);
  connect(combo_accounts_, &QComboBox::currentIndexChanged, this, &SaleVoucherWindow::customer_chosen);
  connect(g4_, &QTableWidget::cellClicked, this, &SaleVoucherWindow::pending_clicked);
  connect(cmd_save_, &QPushButton::clicked, this, &SaleVoucherWindow::save);
  connect(command1_, &QPushButton::clicked, this, &SaleVoucherWindow::print);
  load_lists();
}

// All the lists are read in one transaction. The debit and credit lists share the same income and
// expense accounts, and each staff entry keeps its code as item data beside the name.
void SaleVoucherWindow::load_lists() {
  core::read(this, conn_, "THE ACCOUNTS", [&](pqxx::read_transaction& tx) {
    auto customers = lists::accounts_of_parent(tx, 24);
    auto others = lists::income_expense_accounts(tx);
    combo_accounts_->fill(customers);
    combo_debit_->fill(others);
    combo_credit_->fill(others);
    for (auto [box, staff] : {std::pair{combo_mrep_, Staff::Representative}, std::pair{combo_srep_, Staff::Salesman},
                              std::pair{combo_del_boy_, Staff::DeliveryBoy}})
      for (const auto& p : staff_list(tx, staff)) box->addItem(p.name, p.code);
    if (customers.empty() || others.empty())
      core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.", {}, this);
  });
}

// Empties all that belongs to the former customer before the early return, so that it also goes
// when the choice is cleared. The grid is not refilled here; fill_pending does that when the user
// turns to it.
void SaleVoucherWindow::customer_chosen() {
  g4_->setRowCount(0);
  pending_codes_.clear();
  // The adjusted sum must go together with the rows, since the ADJ marks it was added up from are
  // gone.
  credits_ = Money();
  tot_credits_->setText("0.00");
  figures_[index_of(Figure::OtherCredit)]->clear();
  figures_[index_of(Figure::OtherDebit)]->clear();
  // Called outright because a box that was already empty sends no textChanged on clear(), and the
  // receivable must still drop the old credits.
  recompute_figures();
  const int customer = combo_accounts_->code();
  if (customer == 0) return;
  const auto found = core::read(this, conn_, "THE ACCOUNT", [&](auto& tx) {
    return std::pair(account_details(tx, customer), lists::credit_days(tx, customer));
  });
  // There are two separate failures: nothing in `found` means that the read itself did not
  // succeed, while empty `details` means that it ran but gave no account details.
  if (!found) return;
  const auto& [details, days] = *found;
  if (!details) {
    core::fail("Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", {}, this);
    return;
  }
  forms::show_details(g_, combo_accounts_, details->lines);
  txt_days_->setText(QString::number(days));
}

// The date checks when a date box is left; false when the focus stays.
bool SaleVoucherWindow::date_left(DateBox* box) {
  err_msg_->clear();
  // The financial year limits the bill date alone; the other date boxes need only hold a valid
  // date. save_sale_voucher checks the bill and due dates again, so a save does not depend on this
  // check having run.
  const QDate d = box->date();
  QString refusal;
  if (!d.isValid()) {
    refusal = "INVALID DATE";
  } else if (box == tex_ && (d < core::logon_state().fy_start || d > core::logon_state().fy_end)) {
    refusal = "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.";
  }
  if (refusal.isEmpty()) return true;
  err_msg_->setText(refusal);
  // Takes the focus back and selects the text, so that the next keystrokes replace the refused
  // date.
  box->setFocus();
  box->selectAll();
  return false;
}

// Fills the grid only while it is empty, so coming back to it neither doubles the rows nor loses
// ADJ marks. As a result, a bill date changed afterwards does not alter the rows until the
// customer changes or the sheet is cleared.
void SaleVoucherWindow::fill_pending() {
  if (combo_accounts_->code() == 0 || g4_->rowCount() > 0) return;
  // The bill date is the limit of the query, so without a valid one the user is sent to that box
  // first.
  if (!tex_->date().isValid()) {
    tex_->setFocus();
    return;
  }
  const auto bills = core::read(this, conn_, "THE PENDING BILLS",
                                [&](auto& tx) { return pending_bills(tx, combo_accounts_->code(), tex_->date()); });
  if (!bills) return;
  for (const auto& b : *bills) {
    // The values follow the grid's column order. ADJUST starts empty, and LIST starts as YES
    // because the query returns only items that are not taken off the lists.
    forms::append_row(g4_, {b.bill_no, lists::short_date(b.bill_dt), lists::short_date(b.due_dt),
                            core::money_text(b.amount), "", b.v_type, QString::number(b.vno), "YES"});
    // Pushed in step with the row, so that row i of the grid and pending_codes_[i] are the same
    // item. Sorting or removing single rows would break this.
    pending_codes_.push_back(b.code);
  }
}

void SaleVoucherWindow::pending_clicked(int row, int column) {
  // Tested against pending_codes_, the vector indexed below, rather than the grid's own row count.
  if (row < 0 || row >= static_cast<int>(pending_codes_.size())) return;
  auto* cell = g4_->item(row, column);
  if (!cell) return;
  if (column == Adjust) {
    // The amount is taken back from the cell's text. With nothing adjusted, a click on a bill of
    // 250.00 marks it ADJ and brings the credits to 250.00; a second click removes the mark and
    // brings them back to 0.00. The marks only change the totals on screen: read_sheet does not
    // pass them to the save.
    const Money amount = core::leading_money(g4_->item(row, Amount)->text());
    const bool marking = cell->text().isEmpty();
    cell->setText(marking ? "ADJ" : "");
    credits_ = marking ? credits_ + amount : credits_ - amount;
    tot_credits_->setText(core::money_text(credits_));
    // credits_ is no text box, so no signal would refresh the receivable.
    recompute_figures();
  } else if (column == List) {
    // The new state is the opposite of what the cell shows. The database is changed first and the
    // cell only after success, so a refused change leaves the old mark standing. The row stays in
    // the grid, so a NO can be clicked back to YES.
    const bool listed = cell->text() != "YES";
    auto done = set_listed(conn_, pending_codes_[row], listed);
    if (!done.ok) {
      forms::show_notice(this, *done.notice);
      return;
    }
    cell->setText(listed ? "YES" : "NO");
  }
}

// Runs on each change of an amount box, so it must bear half-typed text: a box that does not parse
// is passed on as blank and counts as zero. The accounts and dates stay unset in this temporary
// sheet because sale_figures does not check them.
void SaleVoucherWindow::recompute_figures() {
  SaleVoucher v;
  for (int i = 0; i < kFigureCount; ++i)
    v.figures[i] = core::money_in(figures_[i]->text()) ? figures_[i]->text() : QString();
  const auto f = sale_figures(v);
  if (!f) return;
  inv_value_->setText(core::money_text(f->totals.inv_value));
  // An invoice value of 936.00 with other debit 50.00, other credit 20.00 and 250.00 adjusted
  // shows 936 + 50 - 20 - 250 = 716.00 receivable.
  tot_payable_->setText(core::money_text(f->totals.inv_value + f->other_debit - f->other_credit - credits_));
}

SaleVoucher SaleVoucherWindow::read_sheet() const {
  SaleVoucher v;
  v.cash = cash_->isChecked();
  v.customer = combo_accounts_->code();
  v.bill_date = tex_->date();
  v.due_date = tex1_->date();
  // Passed on as typed, unlike in recompute_figures, so that the save can refuse an unreadable
  // amount instead of posting it as zero.
  for (int i = 0; i < kFigureCount; ++i) v.figures[i] = figures_[i]->text();
  v.debit_account = combo_debit_->code();
  v.credit_account = combo_credit_->code();
  v.narration = txt_tag_->text();
  return v;
}

// On a refusal the sheet stays as typed for correction.
void SaleVoucherWindow::save() {
  err_msg_->clear();
  const SaleVoucher sheet = read_sheet();
  auto done = save_sale_voucher(conn_, sheet, core::logon_state().fy_start, core::logon_state().fy_end);
  if (!done.outcome.ok) {
    forms::show_notice(this, *done.outcome.notice, err_msg_);
    return;
  }
  // Taken from the copy in `sheet`, so clearing the controls cannot change it; print() works from
  // saved_ alone.
  saved_ = {done.vno, sheet.cash, sheet.customer, sheet.bill_date};
  // The bill is posted: the sheet is emptied so that it cannot be posted twice.
  clear_sheet();
  // The new numbers are written after clear_sheet, which leaves both number boxes alone; they stay
  // visible until the next save. The bill date and the memo kind also carry over to the next bill.
  txt_bill_no_->setText(QString::number(done.bill_no));
  txt_vno_->setText(QString::number(done.vno));
  core::show_on_status_line(this, core::bill_saved_text(sheet.cash, done.bill_no, done.vno));
  combo_accounts_->setFocus();
}

// The bill last saved, on the invoice layout of its kind (cash or credit),
// with the credit notes adjusted against it up to its date.
void SaleVoucherWindow::print() {
  // A voucher number of 0 means that there is no saved bill to print. What has been typed since
  // the last save has no effect on the printout.
  if (saved_.vno == 0) return;
  const auto data = core::read(this, conn_, "THE BILL", [&](auto& tx) {
    const int kind = saved_.cash ? core::kBillCash : core::kBillCredit;
    // The day after the bill is passed as the limit, 11 May for a bill of 10 May, so that credit
    // notes of the bill's own day are included.
    auto bill = core::prepare_sale_bill_print(tx, saved_.vno, kind, saved_.customer, saved_.bill_date.addDays(1),
                                              core::cust_opt());
    // The data is fetched while the transaction that prepared the job is still open; the preview
    // then opens after the read has ended.
    return bill.job.fetch(tx);
  });
  if (data) report::ReportPreview::show_report(std::move(*data), 114);
}

void SaleVoucherWindow::clear_sheet() {
  combo_accounts_->clear_choice();
  // Each box cleared here can run recompute_figures while credits_ still holds an old sum. That is
  // why the labels are set to 0.00 explicitly further down, once the sum has been reset.
  for (QLineEdit* f : figures_) f->clear();
  combo_debit_->clear_choice();
  combo_credit_->clear_choice();
  txt_tag_->clear();
  txt_days_->clear();
  tex1_->blank();
  txt_lrno_->clear();
  tex_lrdate_->blank();
  g4_->setRowCount(0);
  pending_codes_.clear();
  credits_ = Money();
  tot_credits_->setText("0.00");
  inv_value_->setText("0.00");
  tot_payable_->setText("0.00");
  g_->hide();
}

// Only watches: each event is passed on to the base class, so the controls still handle it
// themselves.
bool SaleVoucherWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (core::focus_moved_on(event)) {
      // The cast picks out the date boxes among the watched controls. The result of date_left is
      // not needed, as it has already shown the message and moved the focus.
      if (auto* box = dynamic_cast<DateBox*>(watched)) date_left(box);
      if (watched == combo_accounts_) {
        g_->hide();
        // Also wipes the message once a customer is chosen. The focus is not held here;
        // save_sale_voucher refuses a sheet without a customer.
        err_msg_->setText(combo_accounts_->code() == 0 ? "INVALID SELECTION" : "");
      }
    }
  } else if ((event->type() == QEvent::MouseButtonPress && watched == g4_->viewport()) ||
             (event->type() == QEvent::FocusIn && watched == g4_)) {
    // One click can bring both a focus and a press event; the second call finds the rows in place
    // and returns at once.
    fill_pending();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::vouchers::sale_voucher
