// The opening stock windows: the line rules as the boxes change and are
// left, ADD, MODIFY and DELETE of a batch (each a stored batch at once),
// the document's ways in (a product's batches recalled) and the clearing of
// the line.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "stock_in/line_rules.h"
#include "stock_in/stock_in_costing.h"
#include "opening_stock/opening_window.h"

namespace pelm::opening_stock {

// The stock-in line rules the batch grid and the line boxes follow.
using namespace stock_in;
namespace {

using core::leading_money;
using core::leading_percent;

// Carries one opening stock line from the entry boxes to the database and the grid. While the
// boxes change, the connected rules derive margin, MRP and scheme sale percent. ADD and MODIFY
// pass run_checks, store the batch, and only on success change lines_ and g1_; DELETE keeps the
// same order without the checks. lines_ and the grid must keep equal length and order, because a
// row number indexes both and the line's code names the stored batch. Recalling a product replaces
// the lines altogether.
QString two(Money m) { return core::money_text(m, 2); }
std::int64_t whole(const QLineEdit* box) { return static_cast<std::int64_t>(core::leading_number(box->text())); }
QString blank_if_zero(long n) { return n == 0 ? QString() : QString::number(n); }

}  // namespace

void OpeningStockWindow::connect_rules() {
  // textChanged also fires when code sets a new text, so load_line, clear_line and
  // take_lot_defaults set off these rules too. The radio buttons' clicked and the list's activated
  // do not fire on setChecked or setCurrentIndex, so code that selects there must call the rule
  // itself. Connect once, or each rule runs twice per change.
  connect(txt_p_rate_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // One way only: a purchase rate of 45.50 becomes the second sale rate too, which can then be
    // typed over until the purchase rate changes again.
    if (kind_ == StockKind::Agent) txt_s_rate2_->setText(text);
    update_margin(false);
  });
  connect(txt_s_rate1_, &QLineEdit::textChanged, this, [this] { update_margin(false); });
  connect(txt_disc_, &QLineEdit::textChanged, this, [this] { update_margin(true); });
  connect(txt_mrp_in_, &QLineEdit::textChanged, this, &OpeningStockWindow::update_mrp_for_tax);
  connect(txt_tax_rate_, &QLineEdit::textChanged, this, &OpeningStockWindow::update_mrp_for_tax);
  connect(opt_inclusive_, &QRadioButton::clicked, this, &OpeningStockWindow::update_mrp_for_tax);
  connect(opt_exclusive_, &QRadioButton::clicked, this, &OpeningStockWindow::update_mrp_for_tax);
  connect(txt_schm_percent_, &QLineEdit::textChanged, this, &OpeningStockWindow::update_scheme_percent);
  connect(txt_product_, &QLineEdit::textChanged, this, &OpeningStockWindow::search_products);
  connect(combo_mrp_, qOverload<int>(&QComboBox::activated), this, &OpeningStockWindow::take_lot_defaults);
}

void OpeningStockWindow::update_margin(bool disc_typed) {
  profit_sale_->setText(
      margin_label({txt_p_rate_->text(), txt_disc_->text(), txt_p_excise_->text(), txt_s_rate1_->text(), disc_typed}));
}

void OpeningStockWindow::update_mrp_for_tax() {
  if (auto mrp = mrp_for_tax(txt_mrp_in_->text(), opt_inclusive_->isChecked(), txt_tax_rate_->text(),
                             core::logon_state().vat_regime))
    txt_mrp_->setText(*mrp);
}

void OpeningStockWindow::update_scheme_percent() {
  txt_schm_s_percent_->setText(
      scheme_sale_percent(txt_p_rate_->text(), txt_disc_->text(), txt_schm_percent_->text(), txt_s_rate1_->text()));
}

void OpeningStockWindow::step_vat() {
  if (auto next = next_vat_rate(txt_tax_rate_->text(), core::logon_state().vat_regime, kind_)) {
    // The new text also recomputes the MRP through textChanged; selecting it lets the next key
    // replace it.
    txt_tax_rate_->setText(*next);
    txt_tax_rate_->selectAll();
  }
}

bool OpeningStockWindow::check_on_leave(QLineEdit* box) {
  // False means the box's text will not do. Text that money_in cannot read fails without a
  // message; a negative sale rate or a bad date gets one. A box not named below passes.
  const bool number = core::money_in(box->text()).has_value();
  if (box == txt_p_qty_ || box == txt_p_fqty_ || box == txt_p_excise_ || box == txt_disc_ || box == txt_mrp_in_)
    return number;
  if (box == txt_p_rate_ || box == txt_p_tax_) {
    if (!number) return false;
    box->setText(two(*core::money_in(box->text())));
    return true;
  }
  if (box == txt_s_rate1_ || box == txt_s_rate2_) {
    if (!number) return false;
    if (core::money_in(box->text())->is_negative()) {
      lbl_msg_->setText("INVALID DATA");
      return false;
    }
    return true;
  }
  if (box == tex_) {
    const QDate d = document::date_of(tex_->text());
    const auto& s = core::logon_state();
    // The year's limits count only when both dates are valid, and both end days lie inside. An
    // unreadable date is refused by the isValid test below in either case.
    const bool outside = s.fy_start.isValid() && s.fy_end.isValid() && (d < s.fy_start || d > s.fy_end);
    if (d.isValid() && !outside) return true;
    lbl_msg_->setText("INVALID DATE");
    return false;
  }
  return true;
}

OpeningBatch OpeningStockWindow::read_batch() const {
  // Takes the boxes as they stand; judging them is left to run_checks. The product is
  // product_code_, not the typed name, so 0 here means none was picked.
  OpeningBatch b;
  b.mcode = product_code_;
  b.vdate = document::date_of(tex_->text());
  b.expiry = document::month_of(tex_exp_->text());
  b.batch = txt_batch_->text();
  b.qty = whole(txt_p_qty_);
  b.free = whole(txt_p_fqty_);
  b.p_rate = leading_money(txt_p_rate_->text());
  b.s_rate1 = leading_money(txt_s_rate1_->text());
  b.s_rate2 = leading_money(txt_s_rate2_->text());
  b.mrp = leading_money(txt_mrp_->text());
  b.mrp_in = leading_money(txt_mrp_in_->text());
  b.excise = leading_money(txt_p_excise_->text());
  b.p_tax = leading_percent(txt_p_tax_->text());
  b.disc = leading_percent(txt_disc_->text());
  b.tax_rate = leading_percent(txt_tax_rate_->text());
  b.scheme_disc = leading_percent(txt_schm_percent_->text());
  b.scheme_sale_percent = leading_percent(txt_schm_s_percent_->text());
  b.inclusive = opt_inclusive_->isChecked();
  b.scheme = txt_scheme_->text();
  // The number is read from the entry's text, not its position; with nothing selected it is 0.
  b.tax_type = combo_inv_type_->currentIndex() >= 0 ? entry_number(combo_inv_type_->currentText()) : 0;
  b.stk_status = combo_stock_type_->currentIndex() >= 0 ? entry_number(combo_stock_type_->currentText()) : 0;
  if (combo_rak_->currentIndex() >= 0) b.rack = combo_rak_->currentData().toInt();
  return b;
}

void OpeningStockWindow::refuse(const LineRefusal& r) {
  lbl_msg_->setText(r.text);
  // mark and focus are Qt object names, so renaming a box breaks the lookup silently: the message
  // still shows, but nothing is marked or focused.
  if (!r.mark.isEmpty())
    if (auto* box = findChild<QLineEdit*>(r.mark)) box->setText("?");
  if (!r.focus.isEmpty())
    if (auto* w = findChild<QWidget*>(r.focus)) w->setFocus();
}

bool OpeningStockWindow::run_checks(LineAction action) {
  const OpeningBatch b = read_batch();
  const LineContext c{kind_, action, core::logon_state().vat_regime, profit_sale_->text()};
  // Three stages: refusals, then questions, then refusals that wait for the answers. The first
  // failure ends the run, before anything is stored.
  if (auto r = check_before_questions(b, c)) return refuse(*r), false;
  std::optional<LastPurchase> last;
  // The front entry stands for the latest purchase; one without a sale profit counts as 0 percent.
  if (!history_.empty()) last = LastPurchase{history_.front().s_profit.value_or(Percent{}), history_.front().vat};
  for (const auto& q : questions(b, c, last)) {
    const auto answer = core::show_message(
        {q.title, q.text, q.stop_icon ? core::Icon::Critical : core::Icon::Question, core::Buttons::YesNo, {}}, this);
    // Any answer but Yes gives up the whole action, and the later questions are not asked.
    if (answer != core::Answer::Yes) {
      if (auto* w = findChild<QWidget*>(q.focus_on_no)) w->setFocus();
      return false;
    }
  }
  if (auto r = check_after_questions(b, c)) return refuse(*r), false;
  return true;
}

void OpeningStockWindow::show_notice(const core::Notice& n) {
  const core::Icon icon = n.icon == core::NoticeIcon::Critical      ? core::Icon::Critical
                          : n.icon == core::NoticeIcon::Information ? core::Icon::Information
                                                                    : core::Icon::None;
  core::show_message({n.title, n.text, icon, core::Buttons::Ok, n.details}, this);
}

void OpeningStockWindow::add_batch() {
  if (!run_checks(LineAction::Add)) return;
  const OpeningBatch b = read_batch();
  // Stored first: on failure the boxes, lines_ and the grid stay as they were, so the user can
  // correct the line and try again.
  const StoreResult r = add_opening_batch(conn_, kind_, b, core::logon_state().cur_user_id);
  if (!r.ok) return show_outcome(r);
  combo_accounts_->setEnabled(false);
  // Goes in before the grid row is filled, as show_line reads lines_[row]. r.code is what MODIFY
  // and DELETE later name the batch by. A new line goes to the end, whichever sort was used last.
  lines_.push_back({r.code, txt_product_->text(), txt_pack_->text(), b, blank_if_zero(b.qty), blank_if_zero(b.free),
                    {}, {}});
  g1_->insertRow(g1_->rowCount());
  show_line(g1_->rowCount() - 1);
  // The boxes are cleared for the next line (the discount, and in the own
  // window the taxes, stay).
  clear_line(false);
  txt_product_->setFocus();
}

void OpeningStockWindow::modify_batch() {
  if (lines_.empty()) return;
  const int row = current_line();
  if (row < 0 || !run_checks(LineAction::Modify)) return;
  const OpeningBatch b = read_batch();
  OpeningLine& line = lines_[row];
  const StoreResult r = modify_opening_batch(conn_, kind_, line.code, b, core::logon_state().cur_user_id);
  if (!r.ok) return show_outcome(r);
  // The line keeps its code, tag and check mark; what the boxes hold and the two available
  // quantities derived from it are replaced.
  line.product = txt_product_->text();
  line.pack = txt_pack_->text();
  line.batch = b;
  line.available_qty = blank_if_zero(b.qty);
  line.available_free = blank_if_zero(b.free);
  show_line(row);
  clear_line(false);
  txt_product_->setFocus();
}

void OpeningStockWindow::show_outcome(const StoreResult& r) {
  // A failed store without a notice passes in silence.
  if (r.notice) show_notice(*r.notice);
}

void OpeningStockWindow::delete_batch() {
  if (lines_.empty()) return;
  const int row = current_line();
  if (row < 0) return;
  const StoreResult r = delete_opening_batch(conn_, lines_[row].code);
  if (!r.ok) return show_outcome(r);  // a batch already gone: the line stays, nothing is said
  // The same index leaves lines_ and then the grid; dropping one without the other would put the
  // later rows one line off.
  lines_.erase(lines_.begin() + row);
  if (lines_.empty()) {
    g1_->setRowCount(0);
    close_summary();
  } else {
    g1_->removeRow(row);
  }
}

void OpeningStockWindow::recall() {
  if (combo_accounts_->currentIndex() < 0) return txt_product_->setFocus();
  open(document::OpenMode::Reopen, combo_accounts_->currentData().toInt());
}

bool OpeningStockWindow::open_document(document::OpenMode mode, int id) {
  switch (mode) {
    case document::OpenMode::New:
      lines_.clear();
      g1_->setRowCount(0);
      clear_line(false);
      return true;
    case document::OpenMode::Recover: return false;  // every batch is stored at ADD: nothing is pending
    case document::OpenMode::Reopen:
    case document::OpenMode::View: return recall_batches(id);
  }
  return false;
}

// The product's stored opening batches in place of the window's lines.
bool OpeningStockWindow::recall_batches(int mcode) {
  // Emptied before the read, so a failed read or a product without batches leaves an empty window
  // rather than another product's lines.
  lines_.clear();
  g1_->setRowCount(0);
  const auto batches =
      core::read(this, conn_, "THE OPENING STOCK", [&](auto& tx) { return recall_opening_batches(tx, kind_, mcode); });
  // No value means the read failed; an empty list means it worked and found nothing, which gets
  // its own message.
  if (!batches) return false;
  if (batches->empty()) {
    if (kind_ == StockKind::Own)
      core::show_message({"Pelm : DATA NOT FOUND", "NO OPENING STOCK FOUND", core::Icon::Information,
                          core::Buttons::Ok, {}}, this);
    else
      core::show_message({"Pelm", "NO OPENIENG STOCK FOUND", core::Icon::None, core::Buttons::Ok, {}}, this);
    return false;
  }
  for (const auto& s : *batches)
    lines_.push_back({s.code, s.product, s.packing, s.batch, QString::number(s.available_qty),
                      QString::number(s.available_free), s.tag, QString::number(s.checked)});
  show_lines();
  if (kind_ == StockKind::Own) {
    g1_->setFocus();
    g1_->setCurrentCell(0, 0);
    g1_->selectRow(0);
  }
  return true;
}

void OpeningStockWindow::clear_line(bool clear_discount) {
  // Off before the name is cleared, so that its textChanged does not run the search. It stays off
  // until something such as load_line turns it on.
  product_search_on_ = false;
  txt_batch_->clear();
  tex_exp_->clear();
  for (QLineEdit* e : {txt_p_rate_, txt_p_excise_, txt_mrp_, txt_mrp_in_, txt_s_rate1_, txt_s_rate2_})
    e->setText("0.00");
  txt_p_qty_->setText("0");
  txt_p_fqty_->setText("0");
  if (clear_discount) txt_disc_->setText("0.00");
  txt_scheme_->clear();
  txt_product_->clear();
  product_code_ = 0;
  g3_->hide();
  txt_pack_->clear();
  combo_mrp_->clear();
  combo_rak_->setCurrentIndex(-1);
  if (kind_ == StockKind::Agent) {
    txt_p_tax_->setText("0.00");
    txt_tax_rate_->setText("0");
  }
}

}  // namespace pelm::opening_stock
