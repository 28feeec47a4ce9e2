// The journal window; see journal_window.h. Data work goes through
// journal_ops.h and voucher_references.h.
#include "vouchers/journal/journal_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/field_mark.h"
#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "core/shared/ledger_codes.h"
#include "vouchers/bill_lists.h"
#include "vouchers/voucher_accounts.h"
#include "vouchers/voucher_preview.h"
#include "vouchers/voucher_print.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::vouchers::journal {

using forms::AccountList;
using forms::DateBox;
using forms::edit;
using forms::figure;

namespace {

}  // namespace

// Creates and lays out the controls, then sets the tab order, then connects the signals, and fills
// the account lists last. The handlers use nearly all the controls, so a new connection belongs
// after the controls its handler touches.
JournalWindow::JournalWindow(pqxx::connection& conn, QWidget* parent) : QWidget(parent), conn_(conn) {
  setObjectName("Journal");
  setWindowTitle("Journal");
  core::top_left_when_shown(this, true);
  auto* top = new QVBoxLayout(this);
  tex_ = new DateBox("tex", this);
  tex_->set_year({year().start, year().end});
  calendar_ = new forms::Calendar(tex_, this);
  txt_vno_ = edit("txt_vno", 10, this);
  txt_vno_->setMaximumWidth(100);
  auto* heading = new QHBoxLayout;
  heading->addWidget(new QLabel("Date ( F11 )", this));
  heading->addWidget(tex_);
  heading->addWidget(core::calendar_label("Label17", calendar_, this));
  heading->addStretch();
  heading->addWidget(new QLabel("V NO", this));
  heading->addWidget(txt_vno_);
  top->addLayout(heading);

  combo_cr_dr_ = new QComboBox(this);
  combo_cr_dr_->setObjectName("combo_cr_dr");
  combo_cr_dr_->addItems({"CREDIT A/C", "DEBIT A/C"});
  combo_accounts_ = new AccountList("combo_accounts", this);
  auto* party = new QHBoxLayout;
  party->addWidget(combo_cr_dr_);
  party->addWidget(combo_accounts_, 1);
  top->addLayout(party);

  // BillReference makes its own controls and this window only places them. The callback asks for
  // the party's bills when the kind list is left; the check of `closing_` keeps a closing window
  // from reading the database just because the focus leaves.
  reference_ = std::make_unique<BillReference>(this, [this] {
    if (!closing_) list_bills();
  });
  reference_->lis_cat->setFixedSize(150, 62);
  reference_->combo_bills->setMinimumContentsLength(16);
  auto* reference = new QHBoxLayout;
  reference->addWidget(reference_->lis_cat);
  auto* bill = new QVBoxLayout;
  bill->addWidget(reference_->combo_bills);
  auto* due = new QHBoxLayout;
  due->addWidget(reference_->label16);
  due->addWidget(reference_->tex1);
  due->addStretch();
  bill->addLayout(due);
  bill->addStretch();
  reference->addLayout(bill);
  reference->addStretch();
  top->addLayout(reference);

  auto* figures = new QGridLayout;
  // The order here is the order of the columns, left to right.
  const std::pair<const char*, QLabel*> figure_labels[] = {
      {"BILL  AMOUNT", reference_->lbl_ori_amt}, {"AMOUNT  RECD", reference_->lbl_rec_amt},
      {"BALANCE", reference_->lbl_bal_amt},      {"DISCOUNT", reference_->lbl_dis_amt},
      {"DUE  DATE", reference_->lbl_due},        {"Total  Balance", reference_->tot_due}};
  int col = 0;
  for (const auto& [caption, label] : figure_labels) {
    figures->addWidget(new QLabel(caption, this), 0, col);
    // The column advances only after the figure is placed, so a caption and its figure share one
    // column.
    figures->addWidget(label, 1, col++);
  }
  top->addLayout(figures);

  auto* entry = new QGridLayout;
  label14_ = new QLabel("DEBIT ACCOUNT", this);
  label14_->setObjectName("Label14");
  combo_cash_ = new AccountList("combo_cash", this);
  txt_rec_amt_ = edit("txt_rec_amt", 15, this);
  txt_narration_ = edit("txt_narration", 150, this);
  entry->addWidget(label14_, 0, 0);
  entry->addWidget(combo_cash_, 0, 1, 1, 3);
  entry->addWidget(new QLabel("AMOUNT", this), 1, 0);
  entry->addWidget(txt_rec_amt_, 1, 1);
  entry->addWidget(new QLabel("NARRATION", this), 2, 0);
  entry->addWidget(txt_narration_, 2, 1, 1, 3);
  // Journal lines carry no receipt or cheque details: these boxes stay hidden.
  txt_rec_no_ = edit("txt_rec_no", 12, this);
  // Though hidden, these boxes are still written to by add_line, delete_line and new_voucher, so
  // they must exist.
  txt_chq_no_ = edit("txt_chq_no", 12, this);
  tex_chq_ = new DateBox("tex_chq", this);
  for (QWidget* w : std::initializer_list<QWidget*>{txt_rec_no_, txt_chq_no_, tex_chq_}) w->hide();

  auto* posting = new QGroupBox("Voucher Posting", this);
  posting->setObjectName("Posting");
  auto* posting_layout = new QHBoxLayout(posting);
  opt_cur_ = new QRadioButton("Current", posting);
  opt_cur_->setObjectName("opt_cur");
  opt_post_ = new QRadioButton("Post Date", posting);
  opt_post_->setObjectName("opt_post");
  // The two buttons share a parent and so exclude each other: ticking one unticks the other, and
  // the code never needs to untick.
  opt_cur_->setChecked(true);
  posting_layout->addWidget(opt_cur_);
  posting_layout->addWidget(opt_post_);
  chk_acc_ = new QCheckBox("No Accounts", this);
  chk_acc_->setObjectName("chk_acc");
  entry->addWidget(posting, 1, 2);
  entry->addWidget(chk_acc_, 1, 3);
  top->addLayout(entry);

  auto* buttons = new QHBoxLayout;
  cmd_save_ = new QPushButton("&ADD", this);
  cmd_save_->setObjectName("cmd_save");
  cmd_new_ = new QPushButton("&NEW VOUCHER", this);
  cmd_new_->setObjectName("cmd_new");
  cmd_print_ = new QPushButton("&PRINT", this);
  cmd_print_->setObjectName("cmd_print");
  buttons->addWidget(cmd_save_);
  buttons->addWidget(cmd_new_);
  buttons->addWidget(cmd_print_);
  buttons->addStretch();
  top->addLayout(buttons);

  g1_ = new QTableWidget(0, ColumnCount, this);
  g1_->setObjectName("g1");
  // The headings stand in the order of the column names that delete_line reads cells by, and
  // show_line fills the cells in that order too. A column moved in one place has to move in all
  // three.
  g1_->setHorizontalHeaderLabels({"DEBIT ACCOUNT", "ACCOUNT code", "REF/BILL", "REF CODE", "REC NO", "CHQ NO",
                                  "CHQ DT", "AMOUNT", "POSTING", "ACCOUNT?", "NARRATION", "SERIAL", "", "", ""});
  g1_->verticalHeader()->hide();
  g1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  g1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Hidden columns still hold data: delete_line takes the account code from one of them.
  for (int c : {AccountCode, RefCode, Col12, Col13, Col14}) g1_->setColumnHidden(c, true);
  core::keep_columns_readable(g1_, {3000, 0, 1300, 0, 1200, 1200, 1100, 1700, 1000, 900, 5000, 800, 0, 0, 0});
  top->addWidget(g1_, 1);
  g_ = forms::make_details_popup(this);

  // The tab order of the entry fields; the date box is reached with F11.
  setTabOrder(combo_accounts_, reference_->lis_cat);
  setTabOrder(reference_->lis_cat, reference_->combo_bills);
  setTabOrder(reference_->combo_bills, reference_->tex1);
  setTabOrder(reference_->tex1, combo_cash_);
  setTabOrder(combo_cash_, txt_rec_amt_);
  setTabOrder(txt_rec_amt_, opt_cur_);
  setTabOrder(opt_cur_, opt_post_);
  setTabOrder(opt_post_, txt_narration_);
  setTabOrder(txt_narration_, cmd_save_);
  setTabOrder(cmd_save_, g1_);
  setTabOrder(g1_, chk_acc_);
  setTabOrder(chk_acc_, txt_vno_);
  setTabOrder(txt_vno_, cmd_new_);
  setTabOrder(cmd_new_, cmd_print_);
  setTabOrder(cmd_print_, combo_cr_dr_);
  // Keeps Tab away from the date while a click still reaches it; setFocus, as F11 uses it, works
  // whatever the policy.
  tex_->setFocusPolicy(Qt::ClickFocus);
  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(f11, &QShortcut::activated, this, [this] {
    // The date box is disabled once the voucher's date is fixed, and a disabled box cannot take
    // the focus.
    if (tex_->isEnabled()) tex_->setFocus();
  });

  // Escape puts away the calendar when shown (below) and never closes the window.
  forms::voucher_keys(this, false, {"txt_vno"});
  // The window watches itself as well, so that Escape comes through eventFilter with the other
  // keys.
  for (QWidget* w : std::initializer_list<QWidget*>{combo_accounts_, txt_vno_, g1_, this})
    w->installEventFilter(this);

  connect(combo_cr_dr_, &QComboBox::currentIndexChanged, this, &JournalWindow::side_chosen);
  connect(combo_accounts_, &QComboBox::currentIndexChanged, this, &JournalWindow::party_chosen);
  connect(reference_->lis_cat, &QListWidget::currentRowChanged, this, [this] { reference_->kind_chosen(); });
  connect(reference_->combo_bills, &QComboBox::currentIndexChanged, this, &JournalWindow::bill_chosen);
  // Ticked or unticked by the clerk (not when a line's boxes are shown again).
  connect(chk_acc_, &QCheckBox::clicked, this, &JournalWindow::book_chosen);
  connect(cmd_save_, &QPushButton::clicked, this, &JournalWindow::add_line);
  connect(cmd_new_, &QPushButton::clicked, this, &JournalWindow::new_voucher);
  connect(cmd_print_, &QPushButton::clicked, this, &JournalWindow::print);
  // The voucher PRINT prints is the one the number box shows: none while it is empty.
  connect(txt_vno_, &QLineEdit::textChanged, this, [this](const QString& t) { cur_vno_ = t.toInt(); });

  calendar_->set_next(combo_accounts_);
  tex_->set_date(QDate::currentDate());
  // No kind is chosen yet, and the due date belongs to an advance only.
  reference_->label16->hide();
  reference_->tex1->hide();
  load_lists();
}

// Taken from the logon state at each call, so nothing is kept here that could go stale.
FinancialYear JournalWindow::year() const { return {core::logon_state().fy_start, core::logon_state().fy_end}; }

void JournalWindow::load_lists() {
  const auto read = core::read(this, conn_, "THE ACCOUNTS", [](auto& tx) { return lists::all_accounts(tx); });
  // A failed read ends here without a further message; an empty ledger is a different case and has
  // its own below.
  if (!read) return;
  const std::vector<lists::AccountEntry>& accounts = *read;
  if (accounts.empty()) {
    core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE VOUCHER.", {}, this);
    return;
  }
  // Both lists hold the same accounts, so one account can be picked in both; add_journal_line
  // refuses such a line.
  combo_accounts_->fill(accounts);
  combo_cash_->fill(accounts);
  combo_cash_->setCurrentIndex(0);
  combo_cr_dr_->setCurrentIndex(0);
  // Called directly because setCurrentIndex emits no signal when the index is already 0.
  side_chosen();
}

void JournalWindow::side_chosen() {
  // The caption names the side of the other account, opposite to the journal account's: "DEBIT
  // A/C" (index 1) makes it "CREDIT ACCOUNT".
  label14_->setText(combo_cr_dr_->currentIndex() == 1 ? "CREDIT ACCOUNT" : "DEBIT ACCOUNT");
}

// Runs whenever the journal account changes, also from open_voucher and from clear_choice in
// add_line. Bills and kind are cleared before the new account is read, so a failed read cannot
// leave the previous party's bill beside the new party.
void JournalWindow::party_chosen() {
  reference_->combo_bills->clear();
  reference_->lis_cat->setCurrentRow(-1);
  const int party = combo_accounts_->code();
  // With no account chosen there is nothing to read, and the kind list stays enabled or disabled
  // as it was.
  if (party == 0) return;
  const auto found = core::read(this, conn_, "THE ACCOUNT", [&](auto& tx) { return account_details(tx, party); });
  if (!found) return;
  const auto& details = *found;
  // Two levels of absence: `found` is empty when the read failed, `details` when the read went
  // through but gave no account.
  if (!details) {
    core::fail("Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", {}, this);
    return;
  }
  // Profit and loss is always on account.
  const bool references = details->takes_references() && party != core::ledger::kProfitAndLoss;
  forms::show_details(g_, combo_accounts_, details->lines);
  reference_->lis_cat->setEnabled(references);
  // The list is disabled for the clerk, but code can still set its row. The rows follow the values
  // of RefKind, which is why the cast works.
  if (!references) reference_->lis_cat->setCurrentRow(static_cast<int>(RefKind::OnAccount));
}

void JournalWindow::list_bills() {
  // The rows of `combo_cr_dr` match the values of Side (0 credit, 1 debit), so the index is cast
  // directly. The side decides which bills are listed, the check box which book.
  reference_->list_bills(conn_, bills_of(static_cast<Side>(combo_cr_dr_->currentIndex())), combo_accounts_, tex_,
                         chk_acc_->isChecked());
}

// A line settles bills of its own book only: ticking or unticking "No
// Accounts" lists the party's bills of the book chosen.
void JournalWindow::book_chosen() {
  // Only AGST REF has a bill list that depends on the book; for other kinds the tick changes
  // nothing shown here.
  if (reference_->kind() != RefKind::AgstRef) return;
  // Figures and amount go first, so that those of a bill in the other book do not stay when the
  // new list turns out empty.
  reference_->clear_figures();
  txt_rec_amt_->clear();
  list_bills();
}

void JournalWindow::bill_chosen() {
  // Also runs when the combo is cleared or refilled; with no bill chosen both tests below fail and
  // the amount stays as it is.
  const auto chosen = reference_->show_chosen_bill(conn_, bills_of(static_cast<Side>(combo_cr_dr_->currentIndex())));
  if (chosen.read_failed) txt_rec_amt_->clear();  // no amount of a bill that could not be read
  // The whole open balance is proposed. The clerk may type less for a part payment; more than is
  // open is refused when the line is added.
  if (chosen.bill) txt_rec_amt_->setText(core::money_text(chosen.bill->open));
}

// Gathers the controls into a JournalLine, has it posted at once, and clears the entry for the
// next line. The checks are left to add_journal_line; on a refusal nothing is cleared, so the
// clerk can correct the entry and press ADD again.
void JournalWindow::add_line() {
  const FinancialYear fy = year();
  const QDate vdate = tex_->date();
  // A valid date is fixed by the first ADD: the voucher keeps one date.
  if (vdate.isValid() && vdate >= fy.start && vdate <= fy.end) tex_->setEnabled(false);
  JournalLine line;
  line.vdate = vdate;
  line.party = combo_accounts_->code();
  line.side = static_cast<Side>(combo_cr_dr_->currentIndex());
  line.counter = combo_cash_->code();
  line.counter_name = combo_cash_->currentText();
  line.kind = reference_->kind();
  line.reference = reference_->combo_bills->currentText();
  // Without a picked item the codes stay 0, and the line is refused with the focus on
  // `combo_bills`.
  if (line.kind == RefKind::AgstRef && reference_->combo_bills->currentIndex() >= 0) {
    line.bill_vno = reference_->combo_bills->currentData().toInt();
    // Each item carries two values: the bill's VNO in the default role and its open-item code in
    // the next one. The settlement uses the code.
    line.bill_code = reference_->combo_bills->currentData(Qt::UserRole + 1).toLongLong();
  }
  // Passed for every kind, but looked at only for an advance.
  line.due = reference_->tex1->date();
  line.amount = txt_rec_amt_->text();
  line.post_date = opt_post_->isChecked();
  line.no_accounts = chk_acc_->isChecked();
  line.narration = txt_narration_->text();

  // Only a voucher that was saved or reopened here lends its number. A number merely typed in the
  // box counts as 0, so the line starts a new voucher instead of joining an existing one.
  const int vno = vno_taken_ ? txt_vno_->text().toInt() : 0;
  auto done = add_journal_line(conn_, vno, line, fy);
  if (!done.outcome.ok) {
    forms::show_notice(this, *done.outcome.notice);
    return;
  }
  txt_vno_->setText(QString::number(done.vno));
  // From now on the number belongs to the lines in the grid; open_voucher returns at once while
  // the box is read-only.
  txt_vno_->setReadOnly(true);
  show_line(done.row);
  core::show_on_status_line(this, QString("JOURNAL V. NO %1 SAVED.").arg(done.vno));

  reference_->combo_bills->clear();
  // Taking the kind away makes the clerk state it anew for each line; a line without one is
  // refused.
  reference_->lis_cat->setCurrentRow(-1);
  txt_rec_amt_->clear();
  txt_rec_no_->clear();
  txt_chq_no_->clear();
  tex_chq_->blank();
  reference_->tex1->blank();
  opt_cur_->setChecked(true);
  txt_narration_->clear();
  chk_acc_->setChecked(false);
  reference_->clear_figures();
  // A journal account that settled a bill stays fixed until NEW VOUCHER.
  if (reference_->lis_cat->isEnabled()) {
    reference_->lis_cat->setFocus();
  } else {
    combo_accounts_->clear_choice();
    combo_accounts_->setFocus();
  }
  cur_vno_ = done.vno;
  vno_taken_ = true;
}

// Shared by add_line and open_voucher, so new and reloaded lines look the same. The three empty
// texts hold the places of the receipt and cheque columns.
void JournalWindow::show_line(const GridLine& l) {
  forms::append_row(g1_, {l.account_name, QString::number(l.account), l.reference, QString::number(l.ref_code), "",
                          "", "", core::money_text(l.amount), l.post_date ? "POST" : "CURRENT",
                          l.no_accounts ? "YES" : "NO", l.narration, QString::number(l.sl_no)});
}

void JournalWindow::open_voucher(int vno) {
  // A voucher already held must be put away with NEW VOUCHER first; 0 means that no usable number
  // was typed.
  if (txt_vno_->isReadOnly() || vno == 0) return;
  const auto opened = open_journal_voucher(conn_, vno);
  const JournalVoucher* found = forms::reopened(this, txt_vno_, opened);
  // A refused voucher leaves the grid and the entry fields alone.
  if (!found) return;
  const JournalVoucher& v = *found;
  tex_->set_date(v.vdate);
  g1_->setRowCount(0);
  combo_cr_dr_->setCurrentIndex(static_cast<int>(v.side));
  for (const auto& l : v.lines) show_line(l);
  // Choosing the party runs party_chosen when the account changes, which clears bill and kind and
  // may show the account details.
  combo_accounts_->choose(v.party);
  txt_vno_->setText(QString::number(vno));
  txt_vno_->setReadOnly(true);
  // Later ADDs now join this voucher under its own number.
  vno_taken_ = true;
  cur_vno_ = vno;
  tex_->setEnabled(false);
  // The details popup was brought up by choosing the party in code, not by the clerk, so it is put
  // away.
  g_->hide();
}

bool JournalWindow::holds_voucher() const { return g1_->rowCount() > 0; }

bool JournalWindow::open_voucher(const QString& /*v_type: always JV here*/, int vno) {
  open_voucher(vno);
  // open_voucher reports nothing back, so success is read from the state it leaves: the number is
  // taken and is the one asked for. This is also true when that voucher was already open.
  return vno_taken_ && cur_vno_ == vno;
}

// Text that is not a number turns into 0, which open_voucher ignores.
void JournalWindow::load_by_number() { open_voucher(txt_vno_->text().trimmed().toInt()); }

// Deletes the chosen line from the database and puts its values back into the entry boxes, so that
// it can be corrected and added again. The bill reference is not restored: the kind has to be
// chosen anew.
void JournalWindow::delete_line() {
  const int row = g1_->currentRow();
  // There may be no current row, or a row without a serial cell; neither names a saved line.
  if (row < 0 || !g1_->item(row, Serial)) return;
  const int sl_no = g1_->item(row, Serial)->text().toInt();
  if (sl_no == 0) return;
  // The database comes first. When it refuses, the grid still shows the line, which is still
  // saved.
  auto done = delete_journal_line(conn_, txt_vno_->text().toInt(), sl_no);
  if (!done.ok) {
    forms::show_notice(this, *done.notice);
    return;
  }
  // Reads a cell of the deleted row, empty when the cell does not exist. It looks the row up at
  // each call, so all reads must come before removeRow.
  auto cell = [&](int c) { return g1_->item(row, c) ? g1_->item(row, c)->text() : QString(); };
  txt_rec_no_->setText(cell(RecNo));
  txt_chq_no_->setText(cell(ChqNo));
  if (lists::parse_short_date(cell(ChqDt)).isValid()) tex_chq_->setText(cell(ChqDt));
  txt_rec_amt_->setText(cell(Amount));
  (cell(Posting) == "POST" ? opt_post_ : opt_cur_)->setChecked(true);
  chk_acc_->setChecked(cell(NoAccounts) == "YES");
  // Chosen by code, since the grid's name is only display text.
  combo_cash_->choose(cell(AccountCode).toInt());
  txt_narration_->setText(cell(Narration));
  g1_->removeRow(row);
  // With its last line gone the voucher has no rows left, so its number is given up and the next
  // ADD takes a new one. Clearing the box also sets `cur_vno_` to 0 through textChanged.
  if (g1_->rowCount() == 0) {
    txt_vno_->clear();
    txt_vno_->setReadOnly(false);
    vno_taken_ = false;
  }
}

// Puts the window back to an empty voucher without touching the database: every line shown was
// already saved by its own ADD. The journal account itself stays chosen.
void JournalWindow::new_voucher() {
  reference_->combo_bills->clear();
  reference_->lis_cat->setCurrentRow(-1);
  txt_vno_->clear();
  txt_rec_amt_->clear();
  txt_rec_no_->clear();
  txt_chq_no_->clear();
  tex_chq_->blank();
  reference_->tot_due->clear();
  opt_cur_->setChecked(true);
  txt_narration_->clear();
  chk_acc_->setChecked(false);
  g1_->setRowCount(0);
  // Account, number and date are opened for entry again.
  combo_accounts_->setEnabled(true);
  combo_accounts_->setFocus();
  txt_vno_->setReadOnly(false);
  tex_->setEnabled(true);
  // Without this the next ADD would still count as a line of the old voucher.
  vno_taken_ = false;
  cur_vno_ = 0;
}

void JournalWindow::print() {
  // Nothing is saved or typed, so there is nothing to print.
  if (cur_vno_ == 0) return;
  try {
    auto job = journal_print_job(cur_vno_);
    report::ReportData data;
    {
      // The read ends with this block, before the preview opens, so no transaction stays open
      // while the clerk looks at it.
      db::BoundedRead tx(conn_);
      data = job.fetch(tx);
    }
    show_voucher_preview(std::move(data), kJournalShape);
  } catch (const std::exception& e) {
    // Catches failures of opening the report, reading its data and showing the preview alike.
    core::show_read_failure(this, "Pelm : ERROR", "THE VOUCHER COULD NOT BE PRINTED.", e);
  }
}

void JournalWindow::closeEvent(QCloseEvent* event) {
  // Set before the base class handles the close, because the focus may leave the kind list from
  // then on and the callback given to BillReference asks for this flag.
  closing_ = true;
  QWidget::closeEvent(event);
}

// Returning true keeps a key from its control and from any further handling; other events go on to
// the base class.
bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txt_vno_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      // Enter in a read-only number box is swallowed too, so it neither reloads the voucher nor
      // moves on.
      if (!txt_vno_->isReadOnly()) load_by_number();
      return true;
    }
    if (watched == g1_ && key->key() == Qt::Key_Delete) {
      delete_line();
      return true;
    }
    if (watched == this && key->key() == Qt::Key_Escape) {
      // The focus goes back to the date only if the calendar was really open and the date can
      // still be changed.
      if (calendar_->close_if_shown() && tex_->isEnabled()) tex_->setFocus();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == combo_accounts_ && core::focus_moved_on(event)) {
    g_->hide();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pelm::vouchers::journal
