/*
 * Runs the entry window of one voucher kind. Choosing a party loads its details and decides
 * whether it takes references, choosing a reference kind lists the open bills, and choosing a bill
 * fills the amount boxes. ADD reads the boxes into a LineEntry, sends it through check_line and
 * add_line, appends the committed line to the grid and lets after_line reset the boxes. bills_
 * mirrors the items of combo_bills_ by index, so the two must change together. vno_taken_ decides
 * whether the next line joins the voucher on screen or starts a new one.
 */
#include "vouchers/voucher_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings/narrations.h"
#include "core/shared/field_mark.h"
#include "core/shared/type_ahead.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/money_text.h"
#include "core/shared/window_frame.h"
#include "platform/report/report_file.h"
#include "vouchers/ledger_panel.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_amounts.h"
#include "vouchers/voucher_print.h"
#include "vouchers/voucher_window_parts.h"

namespace pelm::vouchers {

// load_lists fills widgets and reads their state, so build has to run first.
VoucherWindow::VoucherWindow(pqxx::connection& conn, VoucherKind kind, Period year, QWidget* parent)
    : QWidget(parent), conn_(conn), kind_(kind), rules_(rules_of(kind)), year_(year) {
  setObjectName(rules_.window);
  setWindowTitle(rules_.caption);
  build();
  load_lists();
}

void VoucherWindow::load_lists() {
  // One read fetches both lists; if it fails, the window stays open with its lists unfilled.
  const auto lists = core::read(this, conn_, "THE ACCOUNTS", [&](auto& tx) {
    return std::pair(party_accounts(tx, kind_), counter_accounts(tx, kind_));
  });
  if (!lists) return;
  const auto& [parties, counters] = *lists;
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) {
    try {
      const auto n = core::settings::load_narrations(conn_);
      narration_cash_ = kind_ == VoucherKind::Receipt ? n.rv_cash : n.pv_cash;
      narration_other_ = kind_ == VoucherKind::Receipt ? n.rv_other : n.pv_other;
    } catch (const std::exception&) {
      // Missing default narrations leave the box empty.
    }
  }
  if (parties.empty() || counters.empty()) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE VOUCHER.",
                        core::Icon::Critical},
                       this);
    return;
  }
  // The party is found by typing its name, whatever window opened this one.
  core::type_ahead_in_every_list();
  // The first addItem on an empty combo box makes that item current. Without the blocker this
  // would signal a chosen party before the clerk has chosen one.
  const QSignalBlocker block_party(combo_accounts_);
  for (const auto& a : parties) combo_accounts_->addItem(a.name, a.code);
  combo_accounts_->setCurrentIndex(-1);
  for (const auto& a : counters) combo_cash_->addItem(a.name, a.code);
  // The row order must match the values of RefKind, because kind_chosen and read_entry convert
  // between row numbers and that enum by a plain cast.
  lis_cat_->addItems({kAdvanceText, rules_.against_ref, kOnAccountText});
  lis_cat_->setCurrentRow(-1);
  combo_cash_->setCurrentIndex(0);
  // Called directly because the first account already became current while the list was filled, so
  // setCurrentIndex(0) changes nothing and gives no signal.
  counter_chosen();
  // counter_chosen returns at once for a contra, so its boxes get their first state here; later
  // party_chosen sets them.
  if (kind_ == VoucherKind::Contra) set_cheque_boxes(true, true);
}

// Gives 0 when nothing is chosen, which check_line and the list readers take as no account. An
// account with code 0 could therefore not be used.
std::int32_t VoucherWindow::chosen_code(const QComboBox* combo) const {
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// findData gives -1 for a code that is not in the list, which clears the choice.
void VoucherWindow::select_code(QComboBox* combo, std::int32_t code) { combo->setCurrentIndex(combo->findData(code)); }

QDate VoucherWindow::date_of_box(const DateBox* box) const { return box->date(); }

// Visibility counts as data: read_entry takes a hidden cheque date box as no cheque and a hidden
// receipt number box as an empty number, whatever text they still hold.
void VoucherWindow::set_cheque_boxes(bool rec_no, bool cheque) {
  if (rules_.notes) return;
  txt_rec_no_->setVisible(rec_no);
  rec_no_label_->setVisible(rec_no);
  txt_chq_no_->setVisible(cheque);
  chq_no_label_->setVisible(cheque);
  tex_chq_->setVisible(cheque);
  chq_dt_label_->setVisible(cheque);
}

void VoucherWindow::party_chosen() {
  // The ledger shown was the last party's: the party chosen now is shown
  // once its details are read.
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) {
    g2_->setRowCount(0);
    lbl_cls_->clear();
    lbl_total_->clear();
  }
  const std::int32_t party = chosen_code(combo_accounts_);
  if (kind_ == VoucherKind::Contra) {
    if (party == 0) return;
    // Account 1 is the one whose choice as counter account brings up the cash narration in
    // narration_entered; as the party of a contra it needs no cheque boxes.
    set_cheque_boxes(true, party != 1);
  }
  // Cleared ahead of the read, so that a failed read leaves no bills or reference kind of the
  // former party behind.
  combo_bills_->clear();
  bills_.clear();
  lis_cat_->setCurrentRow(-1);
  if (party == 0) return;
  const auto found = core::read(this, conn_, "THE ACCOUNT", [&](auto& tx) { return account_details(tx, party); });
  if (!found) return;
  // There are two levels of optional here: the outer one is empty when the read failed, the inner
  // one when the read worked but gave no account.
  const std::optional<AccountDetails>& details = *found;
  if (!details) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", core::Icon::Critical}, this);
    return;
  }
  g_->setRowCount(0);
  for (const auto& line : details->lines) {
    g_->insertRow(g_->rowCount());
    g_->setItem(g_->rowCount() - 1, 0, grid_cell(line));
  }
  // With rows 30 high, five lines give 5 * 30 + 8 = 158; a single line would give 38 and is raised
  // to the minimum of 60.
  g_->resize(330, std::max(60, g_->verticalHeader()->defaultSectionSize() * g_->rowCount() + 8));
  g_->show();
  place_details();
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) refresh_panel();
  // Kept in a member because after_line needs it again once the boxes are cleared, without another
  // read of the account.
  party_takes_refs_ = details->takes_references() && kind_ != VoucherKind::Contra;
  if (party_takes_refs_) {
    lis_cat_->setEnabled(true);
  } else {
    lis_cat_->setEnabled(false);
    lis_cat_->setCurrentRow(static_cast<int>(RefKind::OnAccount));
  }
}

void VoucherWindow::kind_chosen() {
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_}) l->clear();
  const int row = lis_cat_->currentRow();
  {
    // Blocked so that bill_chosen does not run while the combo box is already empty and bills_
    // still holds the old list.
    const QSignalBlocker block(combo_bills_);
    combo_bills_->clear();
    // The text of the kind before ("ON ACCOUNT") goes with it: clear() keeps
    // a text typed or set without a list item.
    combo_bills_->clearEditText();
  }
  bills_.clear();
  // Drops a listing still pending from the kind chosen before; the AGAINST REF branch sets it
  // again where needed.
  bills_awaited_ = false;
  if (row == static_cast<int>(RefKind::Advance)) {
    combo_bills_->setEditText(kAdvanceText);
    combo_bills_->setEnabled(false);
    tex1_->show();
    due_label_->show();
    // The voucher date is proposed as due date when the due box holds no valid date, so a due date
    // already typed is kept.
    if (kind_ == VoucherKind::Receipt && !date_of_box(tex1_).isValid() && date_of_box(tex_).isValid())
      tex1_->setText(tex_->text());
  } else if (row == static_cast<int>(RefKind::AgainstRef)) {
    combo_bills_->setEnabled(true);
    tex1_->hide();
    due_label_->hide();
    // Chosen by the clerk, the bills are listed at once; chosen on entering
    // the list, only when the clerk leaves it still on AGAINST REF (having
    // had the chance to go on to ADVANCE or ON ACCOUNT without a word).
    bills_awaited_ = preselecting_kind_;
    if (!bills_awaited_) list_bills();
  } else {
    // This branch also runs with row -1, when the choice is cleared; the bill box then stays empty
    // and disabled.
    if (row == static_cast<int>(RefKind::OnAccount)) combo_bills_->setEditText(kOnAccountText);
    combo_bills_->setEnabled(false);
    tex1_->hide();
    due_label_->hide();
  }
}

void VoucherWindow::list_bills() {
  const std::int32_t party = chosen_code(combo_accounts_);
  if (party == 0) {
    combo_accounts_->setEnabled(true);
    return;
  }
  const QDate vdate = date_of_box(tex_);
  // A payment may list bills without a valid voucher date; the other kinds return without a
  // message and leave the list empty.
  if (!vdate.isValid() && kind_ != VoucherKind::Payment) return;
  auto bills = core::read(this, conn_, "THE BILLS", [&](auto& tx) { return open_bills(tx, kind_, party, vdate, chk_acc_->isChecked()); });
  if (!bills) return;
  bills_ = std::move(*bills);
  if (bills_.empty()) {
    const QString text = kind_ == VoucherKind::Receipt ? QString("NO REFERENCES FOUND AS ON ") + tex_->text()
                                                       : QString("NO REFERENCES FOUND.");
    core::show_message({"Pelm", text, core::Icon::Critical}, this);
    // With nothing to settle, a note switches to ADVANCE, while the other windows send the clerk
    // back to the party.
    if (rules_.notes) {
      lis_cat_->setCurrentRow(static_cast<int>(RefKind::Advance));
      lis_cat_->setFocus();
    } else {
      combo_accounts_->setEnabled(true);
      combo_accounts_->setFocus();
    }
    return;
  }
  {
    const QSignalBlocker block(combo_bills_);
    for (const auto& b : bills_) combo_bills_->addItem(b.bill_no, QVariant::fromValue<qlonglong>(b.code));
    // Set to -1 under the blocker so that setCurrentIndex(0) below is a real change. The first
    // item would otherwise be current already, no signal would follow and its figures would not be
    // loaded.
    combo_bills_->setCurrentIndex(-1);
  }
  tot_due_->setText(core::money_text(total_open(bills_)));
  // The party is locked while its bills are listed, so that bills_ and the party on screen go on
  // belonging together.
  combo_accounts_->setEnabled(false);
  if (rules_.notes) {
    tex_->setEnabled(false);
  } else {
    combo_bills_->setCurrentIndex(0);
  }
}

void VoucherWindow::bill_chosen() {
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_}) l->clear();
  lbl_days_->clear();
  const int i = combo_bills_->currentIndex();
  // The index alone is not enough: in an editable combo box the clerk can type over the text while
  // the index stays. Such a text is no listed bill, so its figures stay cleared.
  if (i < 0 || i >= static_cast<int>(bills_.size()) || combo_bills_->currentText() != bills_[i].bill_no) {
    txt_unacc_->hide();
    return;
  }
  // The bill as it stands now: another workstation may have settled some of
  // it. When it cannot be read, no amount is shown rather than a stale one.
  const auto now = core::read(this, conn_, "THE BILL", [&](auto& tx) { return open_bill(tx, kind_, bills_[i].code); });
  if (!now) {
    txt_rec_amt_->clear();
    txt_unacc_->hide();
    return;
  }
  // When the read works but finds no such bill, the listed copy stays in use; post_line checks the
  // item again before it settles anything.
  if (*now) bills_[i] = **now;
  const auto& b = bills_[i];
  txt_rec_amt_->setText(core::money_text(b.open));
  lbl_bal_amt_->setText(core::money_text(b.open));
  lbl_ori_amt_->setText(core::money_text(b.billed));
  lbl_rec_amt_->setText(core::money_text(b.settled()));
  lbl_dis_amt_->setText(core::money_text(b.dis_amt));
  lbl_due_->setText(short_date(b.due_dt));
  const QDate vdate = date_of_box(tex_);
  // A bill due on the 1st shows 10 on a voucher dated the 11th of the same month; before the due
  // date the figure is negative.
  if (b.due_dt.isValid() && vdate.isValid()) lbl_days_->setText(QString::number(b.due_dt.daysTo(vdate)));
  txt_unacc_->setVisible(kind_ == VoucherKind::Receipt && b.unaccounted);
}

// A line settles bills of its own book only: ticking or unticking "No
// Accounts" lists the party's bills of the book chosen (the bill chosen
// before goes, with its figures).
void VoucherWindow::book_chosen() {
  // While a listing is pending, leaving the kind list will start it, and list_bills reads the tick
  // box at that moment, so nothing has to be listed now.
  if (lis_cat_->currentRow() != static_cast<int>(RefKind::AgainstRef) || bills_awaited_) return;
  {
    const QSignalBlocker block(combo_bills_);
    combo_bills_->clear();
    combo_bills_->clearEditText();
  }
  bills_.clear();
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_, lbl_days_}) l->clear();
  txt_rec_amt_->clear();
  txt_unacc_->hide();
  list_bills();
}

// A contra takes its boxes from the party instead. When the read fails, the boxes stay as they
// were.
void VoucherWindow::counter_chosen() {
  if (rules_.notes || kind_ == VoucherKind::Contra) return;
  const std::int32_t code = chosen_code(combo_cash_);
  if (code == 0) return;
  const auto boxes = core::read(this, conn_, "THE ACCOUNT", [&](auto& tx) { return cheque_boxes(tx, code); });
  if (boxes) set_cheque_boxes(boxes->receipt_number, boxes->cheque);
}

// A default is put in when the box is empty, so text the clerk typed is never replaced. The text
// is left selected, so the first key typed replaces it.
void VoucherWindow::narration_entered() {
  txt_narration_->selectAll();
  if (!txt_narration_->text().isEmpty()) return;
  if (kind_ != VoucherKind::Receipt && kind_ != VoucherKind::Payment) return;
  txt_narration_->setText(chosen_code(combo_cash_) == 1 ? narration_cash_ : narration_other_);
  txt_narration_->selectAll();
}

LineEntry VoucherWindow::read_entry() const {
  LineEntry e;
  e.kind = kind_;
  // Until a number is taken the text in the number box does not count; the 0 passed on makes
  // post_line draw a new number.
  e.vno = vno_taken_ ? txt_vno_->text().toInt() : 0;
  e.vdate = date_of_box(tex_);
  e.party = chosen_code(combo_accounts_);
  if (lis_cat_->currentRow() >= 0) e.ref = static_cast<RefKind>(lis_cat_->currentRow());
  e.counter = chosen_code(combo_cash_);
  e.reference = combo_bills_->currentText();
  const int i = combo_bills_->currentIndex();
  if (i >= 0 && i < static_cast<int>(bills_.size()) && combo_bills_->currentText() == bills_[i].bill_no)
    e.bill = bills_[i];
  // isHidden tells the state of the box itself, whereas isVisible is also false while the window
  // around it is not shown.
  e.due_shown = !tex1_->isHidden();
  e.due_date = date_of_box(tex1_);
  e.cheque_shown = !tex_chq_->isHidden();
  e.chq_no = txt_chq_no_->text();
  e.chq_dt = date_of_box(tex_chq_);
  e.rec_no = txt_rec_no_->isHidden() ? QString() : txt_rec_no_->text();
  e.amount_text = txt_rec_amt_->text();
  e.post_dated = opt_post_->isChecked();
  e.no_accounts = chk_acc_->isChecked();
  e.narration = txt_narration_->text();
  if (kind_ == VoucherKind::Contra) {
    // A contra offers no choice of kind, so it is fixed here, or check_line would stop at lis_cat.
    // Of two lines in a row for one party, the first carries the ON ACCOUNT text and the second an
    // empty reference, which post_line stores as "-".
    e.ref = RefKind::OnAccount;
    // The first line after the credited account is chosen carries "ON ACCOUNT".
    e.reference = e.party != last_contra_party_ ? QString(kOnAccountText) : QString();
  }
  return e;
}

void VoucherWindow::show_notice(const core::Notice& n) {
  if (!n.text.isEmpty()) {
    const core::Icon icon = n.icon == core::NoticeIcon::Critical ? core::Icon::Critical : core::Icon::Information;
    core::show_message({n.title, n.text, icon, core::Buttons::Ok, n.details}, this);
  }
  // The focus moves after the message box has closed, and the box is enabled first because a
  // disabled widget cannot take the focus. The name is looked up as an object name, so the names
  // used in the notices must match those given to the widgets.
  if (!n.focus.isEmpty())
    if (auto* w = findChild<QWidget*>(n.focus)) {
      w->setEnabled(true);
      w->setFocus();
    }
}

void VoucherWindow::add_clicked() {
  const LineEntry entry = read_entry();
  auto checked = check_line(entry, year_);
  if (auto* n = std::get_if<core::Notice>(&checked)) {
    show_notice(*n);
    return;
  }
  if (kind_ == VoucherKind::Receipt || rules_.notes) tex_->setEnabled(false);
  const auto& line = std::get<VoucherLine>(checked);
  auto added = add_line(conn_, line);
  if (auto* n = std::get_if<core::Notice>(&added)) {
    show_notice(*n);
    return;
  }
  // append_line reads the account names off the combo boxes, so it must run before after_line,
  // which can clear the party.
  append_line(line, std::get<AddedLine>(added));
  // Set after the line is committed, so a refused line does not use up the ON ACCOUNT text of the
  // first one.
  if (kind_ == VoucherKind::Contra) last_contra_party_ = line.party;
  after_line(std::get<AddedLine>(added).vno);
}

void VoucherWindow::append_line(const VoucherLine& line, const AddedLine& added) {
  SavedLine s;
  s.sl_no = added.sl_no;
  // The sides must follow the same rule as in post_line, or the grid would show other accounts
  // than the day-book row holds.
  s.recact = rules_.party_credited ? line.counter : line.party;
  s.payact = rules_.party_credited ? line.party : line.counter;
  s.recact_name = rules_.party_credited ? combo_cash_->currentText() : combo_accounts_->currentText();
  s.payact_name = rules_.party_credited ? combo_accounts_->currentText() : combo_cash_->currentText();
  s.reference = line.reference.trimmed();
  s.item_code = added.item_code;
  s.rec_no = line.rec_no;
  s.chq_no = line.chq_no;
  s.chq_dt = line.chq_dt;
  s.amount = line.amount;
  s.post_dated = line.post_dated;
  s.no_accounts = line.no_accounts;
  s.narration = line.narration;
  append_saved(s);
}

void VoucherWindow::append_saved(const SavedLine& s) {
  const int r = g1_->rowCount();
  g1_->insertRow(r);
  QString account;
  switch (kind_) {
    case VoucherKind::Receipt: account = "Dr - " + s.recact_name + "\rCr - " + s.payact_name; break;
    case VoucherKind::Payment: account = "Cr - " + s.payact_name + "\rDr - " + s.recact_name; break;
    case VoucherKind::Contra:
    case VoucherKind::CreditNote: account = s.recact_name; break;
    case VoucherKind::DebitNote: account = s.payact_name; break;
  }
  // The two account names are joined by a carriage return, turned into a line feed here so that
  // the cell shows them on two lines.
  g1_->setItem(r, kColAccount, grid_cell(QString(account).replace('\r', '\n')));
  g1_->setItem(r, kColAccountCode, grid_cell(QString::number(s.counter(kind_))));
  g1_->setItem(r, kColRef, grid_cell(s.reference));
  g1_->setItem(r, kColRefCode, grid_cell(QString::number(s.item_code)));
  g1_->setItem(r, kColRecNo, grid_cell(s.rec_no));
  g1_->setItem(r, kColChqNo, grid_cell(s.chq_no));
  g1_->setItem(r, kColChqDt, grid_cell(s.chq_no.isEmpty() ? QString() : short_date(s.chq_dt)));
  g1_->setItem(r, kColAmount, grid_cell(core::money_text(s.amount)));
  g1_->setItem(r, kColPosting, grid_cell(s.post_dated ? "POST" : "CURRENT"));
  g1_->setItem(r, kColNoAccounts, grid_cell(s.no_accounts ? "YES" : "NO"));
  g1_->setItem(r, kColNarration, grid_cell(s.narration));
  g1_->setItem(r, kColSerial, grid_cell(QString::number(s.sl_no)));
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment)
    g1_->setItem(r, kColParty, grid_cell(QString::number(s.party(kind_))));
  // Two and a half sections make room for the two-line account text: a default height of 30
  // becomes 75.
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment)
    g1_->setRowHeight(r, g1_->verticalHeader()->defaultSectionSize() * 5 / 2);
}

void VoucherWindow::show_total() {
  if (rules_.total_label[0] == '\0') return;
  Money total;
  // The total is added up from the text of the grid, so the rows must be in place before this is
  // called. A text that does not parse adds nothing.
  for (int r = 0; r < g1_->rowCount(); ++r)
    if (auto m = Money::parse(g1_->item(r, kColAmount)->text().toStdString())) total += *m;
  lbl_total_->setText(rules_.total_label + core::money_text(total));
}

// The total still open on the party's bills as they stand after a line was
// added or taken back (each settles part of a bill), never the figure read
// before it; nothing when it cannot be read.
void VoucherWindow::refresh_total_due() {
  // An empty figure means no bills were totalled for this party, so there is nothing to bring up
  // to date and no read is made.
  if (tot_due_->text().isEmpty()) return;
  const std::int32_t party = chosen_code(combo_accounts_);
  const QDate vdate = date_of_box(tex_);
  std::optional<std::vector<OpenBill>> bills;
  if (party != 0 && (vdate.isValid() || kind_ == VoucherKind::Payment))
    bills = core::read(this, conn_, "THE BILLS", [&](auto& tx) { return open_bills(tx, kind_, party, vdate, chk_acc_->isChecked()); });
  if (bills) tot_due_->setText(core::money_text(total_open(*bills)));
  else tot_due_->clear();
}

void VoucherWindow::clear_line_boxes() {
  {
    const QSignalBlocker block(combo_bills_);
    combo_bills_->clear();
  }
  bills_.clear();
  // The kind is cleared before chk_acc_ is unticked further down; book_chosen then finds no
  // AGAINST REF and does not list bills again.
  lis_cat_->setCurrentRow(-1);
  for (auto* l : {lbl_rec_amt_, lbl_ori_amt_, lbl_bal_amt_, lbl_dis_amt_, lbl_due_, lbl_days_}) l->clear();
  txt_rec_amt_->clear();
  tex1_->setText(kEmptyDate);
  opt_cur_->setChecked(true);
  txt_narration_->clear();
  chk_acc_->setChecked(false);
  // A receipt or payment keeps its receipt number and cheque in the boxes, so the next line starts
  // with them.
  if (rules_.notes || kind_ == VoucherKind::Contra) {
    txt_rec_no_->clear();
    txt_chq_no_->clear();
    tex_chq_->setText(kEmptyDate);
  }
}

void VoucherWindow::after_line(int vno) {
  {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->setText(QString::number(vno));
  }
  txt_vno_->setReadOnly(true);
  cur_vno_ = vno;
  // From here read_entry passes this number on, so the next line joins this voucher instead of
  // starting another.
  vno_taken_ = true;
  // A voucher's line is written at ADD: the status line says so.
  core::show_on_status_line(this, QString("%1 V. NO %2 SAVED.").arg(windowTitle()).arg(vno));
  clear_line_boxes();
  show_total();
  txt_unacc_->hide();
  if (rules_.notes) {
    // The kind list is disabled for a party that takes no references. A note clears such a party,
    // while one that takes references stays for another line.
    if (lis_cat_->isEnabled()) {
      lis_cat_->setFocus();
    } else {
      combo_accounts_->setCurrentIndex(-1);
      combo_accounts_->setFocus();
    }
    refresh_total_due();
    return;
  }
  refresh_total_due();
  // The party's ledger with the line just posted.
  if (kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment) refresh_panel();
  combo_accounts_->setEnabled(true);
  // The party stays: one that takes no references stays "ON ACCOUNT".
  if (kind_ != VoucherKind::Contra && party_takes_refs_) lis_cat_->setEnabled(true);
  // clear_line_boxes has removed the fixed kind, so it is set again; without it check_line would
  // stop the next line at lis_cat.
  if (!party_takes_refs_ && chosen_code(combo_accounts_) != 0) lis_cat_->setCurrentRow(static_cast<int>(RefKind::OnAccount));
  combo_accounts_->setFocus();
}

void VoucherWindow::auto_adjust_clicked() {
  const auto amount = line_amount(txt_rec_amt_->text());
  if (!amount) return;  // an amount of 0 or less does nothing
  if (lis_cat_->currentRow() != static_cast<int>(RefKind::AgainstRef) || bills_.empty()) {
    core::show_message({"Pelm", "CHOOSE AGAINST REF AND A BILL TO ADJUST.", core::Icon::Information}, this);
    lis_cat_->setFocus();
    return;
  }
  // The entry holds its own copy of the bill, so the balance raised below for the check leaves
  // bills_ as it was read.
  LineEntry entry = read_entry();
  // The checks of ADD, but the amount may be more than the chosen bill's balance.
  if (entry.bill) entry.bill->open = *amount;
  auto checked = check_line(entry, year_);
  if (auto* n = std::get_if<core::Notice>(&checked)) {
    show_notice(*n);
    return;
  }
  tex_->setEnabled(false);
  // The chosen bill first, then the rest in the list's order.
  std::vector<OpenBill> order;
  // With four bills listed and the third chosen, the order by index is 2, 0, 1, 3.
  const int chosen = combo_bills_->currentIndex();
  if (chosen >= 0) order.push_back(bills_[chosen]);
  for (int i = 0; i < static_cast<int>(bills_.size()); ++i)
    if (i != chosen) order.push_back(bills_[i]);
  VoucherLine base = std::get<VoucherLine>(checked);
  auto result = auto_adjust(conn_, base, order, *amount);
  for (std::size_t i = 0; i < result.lines.size(); ++i) {
    VoucherLine l = base;
    l.amount = result.amounts[i];
    l.reference = order[i].bill_no;
    append_line(l, result.lines[i]);
  }
  if (!result.lines.empty()) {
    // Settled bills leave the list; the rest stay for the next line.
    std::vector<OpenBill> rest(order.begin() + static_cast<long>(result.lines.size()), order.end());
    after_line(result.lines.front().vno);
    const QSignalBlocker block(combo_bills_);
    for (const auto& b : rest) combo_bills_->addItem(b.bill_no, QVariant::fromValue<qlonglong>(b.code));
    bills_ = rest;
  }
  // Spreading 1000 over bills of 600 and 300 leaves 100, which goes back into the amount box. This
  // has to follow after_line, which empties that box. A failure notice takes the place of the
  // message about the rest.
  if (result.notice) {
    show_notice(*result.notice);
  } else if (!result.left.is_zero()) {
    // Money no bill took is kept in the box for the user to post, never dropped.
    txt_rec_amt_->setText(core::money_text(result.left));
    core::show_message({"Pelm", QString("NO MORE BILLS TO ADJUST. AMOUNT LEFT : ") + core::money_text(result.left),
                        core::Icon::Information},
                       this);
    txt_rec_amt_->setFocus();
  }
}

bool VoucherWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && (watched == chq_no_label_ || watched == chq_dt_label_)) {
    QWidget* box = watched == chq_no_label_ ? static_cast<QWidget*>(txt_chq_no_) : static_cast<QWidget*>(tex_chq_);
    box->setVisible(!box->isVisible());
    return true;
  }
  if (event->type() == QEvent::FocusIn) {
    if (auto* w = qobject_cast<QWidget*>(watched)) core::paint_focus(w, true);
    if (watched == lis_cat_ && lis_cat_->currentRow() < 0 && lis_cat_->count() > 0) {
      // The flag must enclose setCurrentRow: kind_chosen runs inside that call and copies it into
      // bills_awaited_, which puts the listing off until the focus leaves.
      preselecting_kind_ = true;
      lis_cat_->setCurrentRow(rules_.notes ? static_cast<int>(RefKind::Advance) : static_cast<int>(RefKind::AgainstRef));
      preselecting_kind_ = false;
    }
    if (watched == txt_narration_) narration_entered();
  } else if (event->type() == QEvent::FocusOut) {
    if (auto* w = qobject_cast<QWidget*>(watched)) core::paint_focus(w, false);
    if (watched == combo_accounts_) g_->hide();
    if (watched == lis_cat_ && core::focus_moved_on(event) && bills_awaited_) {
      // Cleared before list_bills, which can show a message and move the focus; another focus
      // change would otherwise start the listing a second time.
      bills_awaited_ = false;
      list_bills();
    }
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == txt_vno_ && enter) {
      number_entered();
      return true;
    }
    if (watched == g1_ && key->key() == Qt::Key_Delete) {
      delete_selected_line();
      return true;
    }
    // The keys step the date by one day, across month ends too: "+" on 31 March gives 1 April.
    // They are consumed even when the date is invalid, so neither character gets into the box.
    if (watched == tex3_ && (key->text() == "+" || key->text() == "-")) {
      const QDate d = parse_short_date(tex3_->text());
      if (d.isValid()) tex3_->setText(short_date(d.addDays(key->text() == "+" ? 1 : -1)));
      return true;
    }
    // Enter acts as Tab here. The number box has its own Enter and has returned above, and the
    // line grid keeps Qt's handling of the key.
    if (enter && watched != g1_) {
      focusNextChild();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonPress && watched == g2_->viewport()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // rowAt expects viewport coordinates, which is why the filter watches the viewport and not the
    // table. A click below the last row gives -1, which is passed on. The event is not consumed,
    // so the table still handles the click.
    panel_clicked(g2_->rowAt(mouse->position().toPoint().y()), mouse->button() == Qt::RightButton);
  }
  return QWidget::eventFilter(watched, event);
}

void VoucherWindow::place_details() {
  // Its top left corner at the party list's bottom right corner, inside the window.
  const QRect party = combo_accounts_->geometry();
  // With the party list ending at 500, a grid 330 wide and a window 600 wide, 500 - 165 = 335 is
  // cut to 600 - 330 = 270. In a window narrower than the grid the outer max puts it at 0.
  g_->move(std::max(0, std::min(party.right() - g_->width() / 2, width() - g_->width())), party.bottom() + 1);
  g_->raise();
}

void VoucherWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (g_->isVisible()) place_details();
}

void VoucherWindow::closeEvent(QCloseEvent* event) {
  bills_awaited_ = false;  // the window goes: leaving the kinds lists no bills
  QWidget::closeEvent(event);
}

void VoucherWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
  // A calendar shown is put away. The receipt and the payment go back to the
  // party from any field but the reference kinds, where Escape does nothing,
  // and close from the party; the contra closes, the note windows never.
  QWidget* f = focusWidget();
  const bool own_rules = kind_ == VoucherKind::Receipt || kind_ == VoucherKind::Payment;
  const bool back_to_party = own_rules && f != lis_cat_ && f != combo_accounts_;
  if (back_to_party) {
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus();  // before the calendar goes: no field on the way takes the focus
  }
  // close_if_shown stands first because || stops at the first true operand: a shown calendar is
  // put away even when the focus has gone to the party or the window is a note.
  if (calendar_->close_if_shown() || back_to_party || rules_.notes) return;
  if (!own_rules || f == combo_accounts_) core::close_window(this);
}

}  // namespace pelm::vouchers
