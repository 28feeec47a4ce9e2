// The invoice window's bill: the customer and the credit control, cash or
// credit, the due date, the totals and the receivable, the open credits and
// SAVE. See invoice_window.h.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "charts/bar_chart.h"
#include "core/mainwindow/menu_rights.h"
#include "core/settings/cust_options.h"
#include "core/shared/field_mark.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/short_date.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "sale_invoice/invoice_print_buttons.h"
#include "sale_invoice/invoice_window.h"
#include "sale_invoice/side_grid_width.h"
#include "stock_out/line_panel.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

namespace {

// Starts from the widget's own palette, so its other colours stay. A plain widget does not fill
// its own background by default, so the Window colour would not show without the last call.
void paint_back(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Sets both text roles, because styles differ in which one they draw a radio button's caption
// with.
void paint_text(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  w->setPalette(p);
}

}  // namespace

// Must run once the controls have been made, since connecting dereferences them. cmd_super_ is
// tested first because only the VAT invoice makes that button.
void InvoiceWindow::connect_controls() {
  // Enter runs through the head to the product: the customer, the bill's
  // number and date, its tax type (and CST %). The head's lists, buttons
  // and ticks for less common needs come after the rest of the window.
  core::set_enter_order({opt_cash_, opt_credit_, combo_accounts_, txt_bill_no_, tex_, txt_vno_, combo_inv_type_,
                         txt_cst_, panel_->txt_product});
  core::set_enter_order({combo_debit_, txt_debit_, combo_credit_, txt_credit_, cmd_save_});
  core::set_enter_order({txt_password_, cmd_bills_, combo_bills_, check1_, chk_dealer_, chk_pre_rates_, check2_,
                         txt_days_, tex1_});
  // activated fires for the user's choice alone, even when he picks the same customer again. Code
  // that sets the index itself must call choose_customer() for the rest to follow.
  connect(combo_accounts_, QOverload<int>::of(&QComboBox::activated), this, [this] { choose_customer(); });
  // clicked, unlike toggled, is not sent by setChecked(), so cash_or_credit() can set both buttons
  // without calling itself again.
  connect(opt_cash_, &QRadioButton::clicked, this, [this] { cash_or_credit(false); });
  connect(opt_credit_, &QRadioButton::clicked, this, [this] { cash_or_credit(true); });
  // textChanged also answers to setText(), so the credit days that choose_customer() writes move
  // the due date without a further call.
  connect(txt_days_, &QLineEdit::textChanged, this, [this] { update_due_date(); });
  // A date outside the financial year stops here: the due date and the credits stay as they were
  // until a date within the year is entered.
  connect(tex_, &QLineEdit::editingFinished, this, [this] {
    const auto& s = core::logon_state();
    if (!core::YearBounds{s.fy_start, s.fy_end}.contains(invoice_date())) {
      panel_->lbl_msg1->setText("INVALID DATE");
      tex_->selectAll();
      return;
    }
    panel_->lbl_msg1->clear();
    update_due_date();
    refit_credits();
  });
  // The tick is part of what taking_bill() passes to the credits query, so the list has to be
  // fitted again when it changes.
  connect(chk_account_, &QCheckBox::toggled, this, [this] { refit_credits(); });
  connect(txt_lrno_, &QLineEdit::textChanged, this,
          [this](const QString& t) { tex_lrdate_->setEnabled(!t.trimmed().isEmpty()); });
  connect(txt_tag_, &QLineEdit::textChanged, this, [this](const QString& t) {
    // Testing for exactly 80 keeps the message from coming back with each further character; the
    // box itself takes up to 250.
    if (t.size() == 80)
      core::show_message({"", "TOO LARGE NARRATION THINK BEFORE CONTINUING.", core::Icon::None, core::Buttons::Ok, {}},
                         this);
  });
  connect(combo_inv_type_, QOverload<int>::of(&QComboBox::activated), this, [this] { panel_->lbl_msg1->clear(); });
  connect(check1_, &QCheckBox::toggled, panel_->txt_rate, &QLineEdit::setEnabled);
  connect(check2_, &QCheckBox::toggled, this, [this](bool on) {
    // While the chart is hidden choose_customer() does not fill it, so ticking reads the figures
    // before showing them.
    if (on) fill_chart();
    msc1_->setVisible(on);
  });
  connect(txt_debit_, &QLineEdit::textChanged, this, [this] { update_receivable(); });
  connect(txt_credit_, &QLineEdit::textChanged, this, [this] { update_receivable(); });
  for (QLineEdit* b : {txt_debit_, txt_credit_})
    connect(b, &QLineEdit::editingFinished, this, [b] {
      // A blank box stays blank instead of turning into a zero amount.
      if (!b->text().trimmed().isEmpty()) b->setText(core::money_text(core::leading_money(b->text())));
    });
  connect(g3_, &QTableWidget::cellClicked, this, [this] { show_delivery_notes(); });
  // A click on the credits lists them while the grid is empty (the
  // viewport takes clicks where there is no cell); one on "ADJUST" ticks.
  g4_->viewport()->installEventFilter(this);
  // The cell's row is also the index into credits_, as show_open_credits() lays the list out in
  // that order. Column 4 is "ADJUST".
  connect(g4_, &QTableWidget::cellClicked, this, [this](int row, int col) {
    if (col == 4) toggle_credit(row);
  });
  connect(cmd_save_, &QPushButton::clicked, this, [this] { save(); });
  connect(cmd_refresh_, &QPushButton::clicked, this, [this] { refresh_lists(); });
  if (cmd_super_) connect(cmd_super_, &QPushButton::clicked, this, [this] { txt_password_->setFocus(); });
  connect_lines();
  lines_grid()->installEventFilter(this);
  // The row is -1 when the grid has no current cell, and it may lie past the entered lines, hence
  // both bounds. Setting the index here does not send activated, so the message beside the lists
  // is not cleared.
  connect(lines_grid(), &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(lines_.size()))
      combo_inv_type_->setCurrentIndex(tax_type_index(lines_[row].tax_type, kind_.cst_lines));
  });
}

// Clears what belonged to the earlier customer before reading the new one. If no customer is
// chosen or the read fails, customer_ stays empty and no old bills, credits or notes are left on
// view.
void InvoiceWindow::choose_customer() {
  panel_->lbl_msg1->clear();
  // The VAT invoice gives a user other than 1 his rights again; the other
  // kinds keep those the window took at its start.
  if (kind_.kind == InvoiceKind::Vat && !core::logon_state().is_admin()) {
    credit_stopped_ = false;
    apply_rights(false);
  }
  combo_bills_->clear();
  g3_->setRowCount(0);
  g4_->setRowCount(0);
  credits_.clear();
  g5_->setRowCount(0);
  overdue_.clear();
  // "0.00" is not the same as an empty label: update_receivable() and bill_head() leave the
  // credits out of account only while this text is empty.
  tot_credits_->setText("0.00");
  tot_debits_->setText("0.00");
  // Clearing these boxes recomputes the receivable through textChanged, and credits_ is already
  // empty by then, so the old customer's credits are not counted.
  txt_credit_->clear();
  txt_debit_->clear();
  customer_.reset();
  // Code 0 stands for no customer, which is also what an index of -1 gives.
  const int code = combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
  if (code > 0) {
    // The next bill is begun: what was said of the customer missing, or of
    // the bill saved before, is done with.
    if (panel_->lbl_msg->text() == kSelectAccountText) panel_->lbl_msg->clear();
    core::clear_own_status_line(this);
  }
  // A reopened bill given back its own customer shows what is set against
  // it as it stands; another customer's bill takes none of it.
  if (editing_saved_invoice_ && code > 0 && code == saved_customer_) credits_ = saved_credits_;
  tot_credits_->setText(core::money_text(posting::credits_total(credits_, invoice_date())));
  update_receivable();
  if (code <= 0) return;
  const QDate d = invoice_date();
  // The customer is read even when the date is not valid; only the overdue bills need a date to be
  // judged against.
  auto found = core::read(this, conn_, "THE CUSTOMER", [&](auto& tx) {
    std::pair<std::optional<Customer>, std::vector<OverdueBill>> out;
    out.first = read_customer(tx, code);
    if (out.first && d.isValid()) out.second = overdue_bills(tx, code, d, today_);
    return out;
  });
  if (!found) return;
  customer_ = found->first;
  if (!customer_) {
    core::fail("Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", {}, this);
    return;
  }
  // Starts from the customer's own mark. check_customer_on_leave() may raise it later because of
  // overdue bills, and the next customer found sets it anew.
  credit_stopped_ = customer_->stop_billing;
  // Only a reopened bill has credits at this point. They are drawn as saved rather than read
  // again, and customer_ must be set first or nothing would be drawn.
  if (!credits_.empty()) show_open_credits(false);
  preset_salesman();
  // The product list serves as the customer's panel while the box is chosen.
  panel_->show_party(customer_->panel_lines());
  txt_days_->setText(QString::number(customer_->credit_days));
  panel_->set_party_discount(customer_->discount);
  // No overdue bills were read without a date, so the grid stays empty and the clerk is sent to
  // the date box.
  if (!d.isValid()) {
    tex_->setFocus();
    return;
  }
  // Kept beyond the grid because overdue_verdict() judges these bills when the customer is left.
  overdue_ = std::move(found->second);
  g5_->setRowCount(static_cast<int>(overdue_.size()));
  for (int i = 0; i < static_cast<int>(overdue_.size()); ++i) {
    const auto& b = overdue_[i];
    g5_->setItem(i, 0, cell(b.bill_no));
    g5_->setItem(i, 1, cell(document::date_text(b.bill_dt)));
    g5_->setItem(i, 2, cell(document::date_text(b.due_dt)));
    g5_->setItem(i, 3, cell(core::money_text(b.open), true));
    // The agent's grid has only four columns, so the days overdue have no place there.
    if (g5_->columnCount() > 4) g5_->setItem(i, 4, cell(QString::number(b.days_overdue), true));
  }
  // Bills to show widen the grid (the agent's has one column fewer); the
  // filled columns take their contents' width so that the bills show whole.
  if (!overdue_.empty()) {
    // The central-sales-tax days column keeps the fixed 33 pixels (500 / 15) given when the grid
    // was made. The VAT grid's sixth column is not filled, so it is left alone too.
    for (int col = 0; col < std::min(g5_->columnCount(), 5); ++col)
      if (!(cst() && col == 4)) g5_->resizeColumnToContents(col);
    g5_width_->widen(kind_.kind == InvoiceKind::Agent ? 5000 : 5725);
  }
  // The old figures go even when the chart is hidden; the new ones are read only while its box is
  // ticked.
  msc1_->clear_figures();
  if (check2_->isChecked()) {
    fill_chart();
    msc1_->show();
  }
}

// The customer's salesman: the VAT invoice chooses him or none; the
// central-sales-tax invoice keeps the earlier choice when he is not listed;
// the agent invoice leaves the salesman to the user.
void InvoiceWindow::preset_salesman() {
  // Needs customer_ to be set, as it is dereferenced without a test.
  const int salesman = customer_->salesman;
  switch (kind_.kind) {
    // findData() gives -1 for a salesman not in the list, and an index of -1 empties the choice,
    // so both cases end the same way.
    case InvoiceKind::Vat: combo_srep_->setCurrentIndex(salesman > 0 ? combo_srep_->findData(salesman) : -1); break;
    case InvoiceKind::CentralSalesTax:
      // A customer with no salesman clears the box; only a number missing from the list leaves the
      // earlier choice standing.
      if (salesman <= 0) combo_srep_->setCurrentIndex(-1);
      else if (const int found = combo_srep_->findData(salesman); found >= 0) combo_srep_->setCurrentIndex(found);
      break;
    case InvoiceKind::Agent: break;
  }
}

// Overdue bills: the VAT invoice follows the options; the agent invoice
// always asks and never stops credit; the central-sales-tax invoice only lists them.
CreditVerdict InvoiceWindow::overdue_verdict(const QDate& invoice_date) const {
  const auto& opt = core::cust_opt();
  switch (kind_.kind) {
    case InvoiceKind::Vat:
      return credit_verdict(overdue_, invoice_date, core::logon_state().cur_user_id, opt.opt_lock_bill, opt.opt_p_inv);
    case InvoiceKind::Agent:  // as for the administrator, with the question on and no lock
      return credit_verdict(overdue_, invoice_date, 1, 0, 1);
    case InvoiceKind::CentralSalesTax: break;
  }
  return CreditVerdict::Pass;
}

// Returns false when the customer may not be left as things stand: the question was not answered
// Yes, or credit is stopped while Credit is chosen. With Cash chosen a stopped customer passes,
// and only the message is shown.
bool InvoiceWindow::check_customer_on_leave() {
  const QDate d = invoice_date();
  if (!overdue_.empty() && d.isValid()) {
    switch (overdue_verdict(d)) {
      case CreditVerdict::Stop:
        core::show_message({"Pelm WARNIG MESSAGE", "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S).",
                            core::Icon::Information, core::Buttons::Ok, {}},
                           this);
        // Raises the mark instead of returning, so that the test below decides by cash or credit,
        // and a later switch to Credit is refused in cash_or_credit().
        credit_stopped_ = true;
        break;
      case CreditVerdict::Ask:
        if (core::show_message({"Pelm WARNIG MESSAGE", "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S). CONTINUE?",
                                core::Icon::Question, core::Buttons::YesNo, {}},
                               this) != core::Answer::Yes)
          return false;
        break;
      case CreditVerdict::Pass: break;
    }
  }
  if (credit_stopped_) {
    panel_->lbl_msg1->setText("CREDIT BILLING STOPPED");
    if (opt_credit_->isChecked()) return false;
  } else if (customer_) {
    // The message is cleared only for a customer actually read; without one, whatever was said
    // stays.
    panel_->lbl_msg1->clear();
  }
  return true;
}

// The delivery notes are read here, once the choice is settled, and not at each customer picked on
// the way.
void InvoiceWindow::leave_customer() {
  panel_->hide_party(true);
  show_delivery_notes();
  g5_width_->collapse();
  panel_->lbl_msg->clear();
}

// A refused credit goes on as cash, so it also gets the cash bill's consequences: the credits
// taken off and the cash colours.
void InvoiceWindow::cash_or_credit(bool credit) {
  if (credit && credit_stopped_) {
    core::show_message({"Pelm", "CREDIT BILLING STOPPED.", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    credit = false;
    opt_cash_->setFocus();
  }
  // The click has already moved the mark, so both buttons are set to undo a refused Credit.
  opt_credit_->setChecked(credit);
  opt_cash_->setChecked(!credit);
  // Cash takes the credits off the bill, except in the central-sales-tax
  // invoice, whose marks stay: its cash bill takes them as well.
  if (!credit && !kind_.cash_takes_credits) {
    // The grid and credits_ are emptied together, because a grid row serves as an index into
    // credits_.
    g4_->setRowCount(0);
    credits_.clear();
    tot_credits_->setText("0.00");
    update_receivable();
  }
  // Comes after the buttons are set, since the colours are chosen from their state.
  paint_kind();
  combo_bills_->clear();
}

void InvoiceWindow::paint_back_all(const QColor& colour) {
  // The list's type is spelled out because the window and the frames are pointers of different
  // types, from which none could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{this, frame2_, frame3_, frame4_}) paint_back(w, colour);
}

void InvoiceWindow::paint_kind() {
  const bool credit = opt_credit_->isChecked();
  const KindColours colours = kind_colours(kind_.kind);
  paint_back_all(credit ? colours.credit : colours.cash);
  paint_text(opt_credit_, credit ? kChosenKind : kOtherKind);
  paint_text(opt_cash_, credit ? kOtherKind : kChosenKind);
}

// Days that are blank or not a number, or an invoice date not valid, leave the due date as it
// stands, as happens midway through typing. Thirty days from 1 April give 1 May.
void InvoiceWindow::update_due_date() {
  bool ok = false;
  const int days = txt_days_->text().trimmed().toInt(&ok);
  const QDate d = invoice_date();
  if (ok && d.isValid()) tex1_->setText(document::date_text(d.addDays(days)));
}

void InvoiceWindow::show_delivery_notes() {
  const int code = customer_ ? customer_->code : 0;
  if (code <= 0) return;
  const auto found = core::read(this, conn_, "THE DELIVERY NOTES", [&](auto& tx) { return pending_delivery_notes(tx, code); });
  if (!found) return;
  const std::vector<DeliveryNote>& notes = *found;
  // A successful read leaves at least one row, the "none found" line if need be.
  // delivery_notes_may_have_changed() relies on this to tell a list already shown from one not yet
  // asked for.
  g3_->setRowCount(notes.empty() ? 1 : static_cast<int>(notes.size()));
  if (notes.empty()) g3_->setItem(0, 0, cell("NO D.NOTES FOUND"));
  for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
    g3_->setItem(i, 0, cell(QString::number(notes[i].dn_no)));
    g3_->setItem(i, 1, cell(core::money_text(notes[i].value), true));
    g3_->setItem(i, 2, cell(document::date_text(notes[i].date)));
  }
}

// Reads again only when the list is on view; the "none found" line counts as such, so a new note
// can replace it.
void InvoiceWindow::delivery_notes_may_have_changed() {
  if (customer_ && g3_->rowCount() > 0) show_delivery_notes();
}

void InvoiceWindow::fill_chart() {
  QStringList months;
  for (const char* m : kChartLabels) months << m;
  // Without a customer, or when the read fails below, the months are drawn with no series, so
  // another customer's bars do not remain.
  if (!customer_) return msc1_->show_figures(months, {});
  const int code = customer_->code;
  const auto chart = core::read(this, conn_, "THE CUSTOMER'S CHART", [&](auto& tx) {
    return monthly_chart(tx, code, core::logon_state().fy_start);
  });
  if (!chart) return msc1_->show_figures(months, {});
  std::vector<charts::Series> series = {{"Billed", {}}, {"Received", {}}, {"Sales", {}}};
  // Each month adds one value to all three series, which keeps them equal in length.
  for (const auto& month : *chart) {
    series[0].values.push_back(month.billed);
    series[1].values.push_back(month.received);
    series[2].values.push_back(month.sales);
  }
  msc1_->show_figures(months, std::move(series));
}

// Totals are worked out afresh from lines_ rather than adjusted, so it must run after the lines
// change. The low rate fills the 4 % boxes and the high rate the 12.5 % ones.
void InvoiceWindow::recompute_totals() {
  std::vector<LineFigures> figures;
  for (const auto& l : lines_) figures.push_back(l.figures);
  totals_ = invoice_totals(figures);
  auto show = [](QLabel* l, Money m) { l->setText(core::money_text(m)); };
  show(tot_vat_sales4_, totals_.low.sales);
  show(tot_vat_sales12_, totals_.high.sales);
  show(tot_te_sales_, totals_.exempt.sales);
  show(tot_dis4_, totals_.low.discount);
  show(tot_dis12_, totals_.high.discount);
  show(tot_dis0_, totals_.exempt.discount);
  show(tot_vat4_, totals_.low.vat);
  show(tot_vat12_, totals_.high.vat);
  // Despite the labels' names, these two show the taxable amounts.
  show(tot_mrp_4_, totals_.low.taxable);
  show(tot_mrp_12_, totals_.high.taxable);
  txt_round_->setText(core::money_text(totals_.rounding));
  show_cst_rate();
  show(inv_value_, totals_.inv_value);
  update_receivable();
}

// Uses the totals_ last computed, so recompute_totals() calls it at its end. The result goes only
// to the label and is not stored.
void InvoiceWindow::update_receivable() {
  // An empty CREDITS (a new bill) counts no credit, whatever the list still shows.
  const Money credits = tot_credits_->text().isEmpty() ? Money() : posting::credits_total(credits_, invoice_date());
  const Money owed =
      receivable(totals_, core::leading_money(txt_debit_->text()), core::leading_money(txt_credit_->text()), credits);
  tot_payable_->setText(core::money_text(owed));
}

// With reload the list is read anew and replaces credits_, ticks included; without it the held
// list is redrawn and the ticks survive. A cash bill of a kind that takes no credits, or a window
// without a customer, returns untouched.
void InvoiceWindow::show_open_credits(bool reload) {
  if ((opt_cash_->isChecked() && !kind_.cash_takes_credits) || !customer_) return;
  const QDate d = invoice_date();
  if (!d.isValid()) {
    tex_->setFocus();
    return;
  }
  if (reload) {
    const posting::TakingBill bill = taking_bill();
    auto listed = core::read(this, conn_, "THE OPEN CREDITS", [&](auto& tx) { return posting::open_credits(tx, bill); });
    // A failed read leaves the held credits and the grid as they were.
    if (!listed) return;
    credits_ = std::move(*listed);
  }
  g4_->setRowCount(static_cast<int>(credits_.size()));
  for (int i = 0; i < static_cast<int>(credits_.size()); ++i) {
    const auto& c = credits_[i];
    g4_->setItem(i, 0, cell(c.bill_no));
    g4_->setItem(i, 1, cell(document::date_text(c.bill_dt)));
    g4_->setItem(i, 2, cell(document::date_text(c.due_dt)));
    g4_->setItem(i, 3, cell(core::money_text(c.amount), true));
    g4_->setItem(i, 4, cell(c.adjust ? "ADJ" : ""));
    g4_->setItem(i, 5, cell(c.v_type));
    g4_->setItem(i, 6, cell(QString::number(c.vno)));
    g4_->setItem(i, 7, cell("YES"));
    // Columns 8 and 9 are hidden when the grid is made; they hold the narration and the serial
    // number out of sight.
    g4_->setItem(i, 8, cell(c.narration));
    g4_->setItem(i, 9, cell(QString::number(c.sl_no)));
  }
  // Writing the total also makes the label non-empty, and from then on the ticked credits count in
  // the receivable and in SAVE.
  tot_credits_->setText(core::money_text(posting::credits_total(credits_, invoice_date())));
  update_receivable();
}

// A new bill gives 0 as its number, a reopened one the number it was saved under.
posting::TakingBill InvoiceWindow::taking_bill() const {
  return {customer_ ? customer_->code : 0, invoice_date(), kind_.ca_sale, chk_account_->isChecked(),
          editing_saved_invoice_ ? bill_vno_ : 0};
}

// Runs when the date or the accounts tick changes: the open credits are read for the bill as it
// now is, and the held list is fitted to them. With no credits, customer or valid date, only the
// receivable is refreshed.
void InvoiceWindow::refit_credits() {
  if (credits_.empty() || !customer_ || !invoice_date().isValid()) return update_receivable();
  const posting::TakingBill bill = taking_bill();
  auto open_now = core::read(this, conn_, "THE OPEN CREDITS", [&](auto& tx) { return posting::open_credits(tx, bill); });
  if (!open_now) return;
  credits_ = posting::refit_credits(credits_, std::move(*open_now), bill);
  show_open_credits(false);
}

// The redraw without reload keeps the other ticks and brings the credits total and the receivable
// up to date.
void InvoiceWindow::toggle_credit(int row) {
  if (row < 0 || row >= static_cast<int>(credits_.size())) return;
  credits_[row].adjust = !credits_[row].adjust;
  mark_changed();
  show_open_credits(false);
}

// Only gathers what the controls hold; it neither checks nor writes anything. Blank or unreadable
// numbers become 0, and so does a list with nothing chosen.
SaleBill InvoiceWindow::bill_head() const {
  SaleBill b;
  b.cash = opt_cash_->isChecked();
  b.customer = combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
  b.invoice_date = invoice_date();
  b.due_date = document::date_of(tex1_->text());
  b.no_accounts = chk_account_->isChecked();
  b.typed_bill_no = txt_bill_no_->text().trimmed().toInt();
  if (editing_saved_invoice_) {
    b.saved_vno = bill_vno_;
    b.saved_bill_no = txt_bill_no_->text().trimmed().toInt();
  }
  auto code = [](QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : 0; };
  b.mrep = code(combo_mrep_);
  b.srep = code(combo_srep_);
  b.del_boy = code(combo_del_boy_);
  b.lr_no = txt_lrno_->text();
  b.lr_date = document::date_of(tex_lrdate_->text());
  b.transporter = txt_transporter_->text();
  b.foot_note = txt_tag_->text();
  b.other_debit = core::leading_money(txt_debit_->text());
  b.debit_account = code(combo_debit_);
  b.other_credit = core::leading_money(txt_credit_->text());
  b.credit_account = code(combo_credit_);
  // This is a copy, so unticking below alters only the bill being handed over, not the window's
  // own list.
  b.credits = credits_;
  // What the receivable counts is what SAVE takes: none while CREDITS is empty.
  if (tot_credits_->text().isEmpty())
    for (auto& c : b.credits) c.adjust = false;
  return b;
}

// Goes in a fixed order: check, offer the open credits, write, then reset the window. The bill is
// gathered once at the start, so the status line and the print buttons get its values even after
// the controls change.
void InvoiceWindow::save() {
  const SaleBill bill = bill_head();
  if (auto check = check_sale_bill(bill, lines_.size(), totals_); !check.ok) {
    if (check.notice->focus == "g4") {
      // Reads the credits only when none are held, since a reload would drop the ticks already
      // made.
      show_open_credits(credits_.empty());
      g4_width_->widen(8000);
    }
    show_notice(*check.notice);
    return;
  }
  // A credit bill (any bill of a kind whose cash bills take credits) whose
  // customer has open credits shows them first, once.
  if ((!bill.cash || kind_.cash_takes_credits) && credits_.empty()) {
    // If credits turn up, SAVE stops here so that they can be ticked; the next SAVE finds credits_
    // filled and goes on. If there are none, the bill is saved at once.
    show_open_credits(true);
    if (!credits_.empty()) {
      g4_width_->widen(8000);
      g4_->setFocus();
      return;
    }
  }
  const SavedBill saved = save_sale_invoice(conn_, kind_, owner(), bill);
  // A refused save returns before the window is reset, so the entries remain for another try.
  if (!saved.outcome.ok) {
    show_notice(*saved.outcome.notice);
    return;
  }
  saved_vno_ = saved.vno;
  saved_bill_no_ = saved.bill_no;
  core::show_on_status_line(this, core::bill_saved_text(bill.cash, saved.bill_no, saved.vno));
  // The buttons are looked up because the window may not have them; they are told which bill to
  // print before the reset.
  if (auto* print = findChild<InvoicePrintButtons*>())
    print->bill_saved({saved.vno, saved.kind, bill.customer, bill.invoice_date, kind_.kind});
  set_invoice();
  g4_width_->collapse();
  opt_cash_->setEnabled(true);
  opt_credit_->setEnabled(true);
  paint_kind();
  // Must follow paint_kind(), which paints the ordinary backgrounds as well; this call replaces
  // them and leaves its text colours.
  paint_back_all(opt_cash_->isChecked() ? kCashSavedColour : kind_colours(kind_.kind).opening);
  // The rate tick and the two discount boxes each open only to a user holding that particular
  // right.
  check1_->setEnabled(core::holds_right(core::Right::RateChanges));
  panel_->txt_dis1->setEnabled(core::holds_right(core::Right::DiscountInStockOut));
  panel_->txt_dis2->setEnabled(core::holds_right(core::Right::SchemeDiscount));
  combo_bills_->setEnabled(true);
  panel_->cmd_add->setEnabled(true);
  combo_accounts_->setFocus();
}

}  // namespace pelm::sale
