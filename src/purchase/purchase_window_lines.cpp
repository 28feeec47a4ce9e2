// The purchase window's line panel: ADD, MODIFY and DELETE of a line (each
// a lot written at once as the user's unsaved row), the grid `g1` showing
// the window's lines, the sorts, and a grid row taken back into the boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/shared/db_failure.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "document/document_checks.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_line_checks.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "purchase/purchase_window_parts.h"
#include "stock_in/stock_in_costing.h"
#include "platform/db/retry.h"

namespace pelm::purchase {

using namespace stock_in;
using namespace parts;

namespace {

// Keeps the bill's lines in `lines_` and shows them in the grid, where row r always stands for
// `lines_[r]`. ADD and MODIFY pass `check_line`, read the boxes with `read_line` and write the lot
// to the database; DELETE removes it there. Only when that has succeeded do `lines_` and the grid
// change, so a failed write leaves both as they were. `take_back_row` goes the other way, filling
// the boxes from a line and loading the history that the questions of MODIFY compare with.
Money money_of(const QLineEdit* b) { return leading_money(text_of(b)); }
Percent percent_of(const QLineEdit* b) { return leading_percent(text_of(b)); }
QString money_text(Money m) { return q(m.to_string(2)); }
QString percent_text(Percent p) { return q(p.to_string(2)); }
// The number before the first dot of the chosen text, so an entry starting "3." gives 3. It is 0
// when nothing is chosen or the part before the dot is not a number.
int leading_code(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentText().section('.', 0, 0).toInt(); }

// A column the grid does not have is skipped, so `show_line` can name every column whatever the
// grid's width. The grid owns the new item and deletes the one it replaces.
void set_cell(QTableWidget* g, int row, int col, const QString& value) {
  if (col >= g->columnCount()) return;
  g->setItem(row, col, new QTableWidgetItem(value));
}

core::Icon icon_of(QuestionIcon i) {
  return i == QuestionIcon::Critical ? core::Icon::Critical : i == QuestionIcon::Question ? core::Icon::Question
                                                                                         : core::Icon::None;
}

}  // namespace

void PurchaseWindow::refuse(const PurchaseRefusal& r) {
  // Text, mark and focus are independent, and an empty text or mark is passed over. A mark
  // overwrites what was typed in the named box with "?".
  if (!r.text.isEmpty()) lbl_msg_->setText(r.text);
  if (!r.mark.isEmpty())
    if (auto* b = findChild<QLineEdit*>(r.mark)) b->setText("?");
  // The box refused is marked, so that it is seen which of the lists an
  // "INVALID SELECTION" is about.
  core::mark_field(findChild<QWidget*>(r.focus));
}

// The checks and questions of ADD (adding) and MODIFY; true when the line
// may be written.
bool PurchaseWindow::check_line(bool adding) {
  // The draft holds the line together with what can be known only from the widgets, such as
  // whether a list has a choice, so the check functions need no access to the window.
  LineDraft d;
  d.line = read_line();
  d.adding = adding;
  d.supplier_chosen = combo_accounts_->currentIndex() >= 0;
  d.bill_date_valid = document::date_of(tex1_->text()).isValid();
  d.ip_date_valid = document::date_of(tex_->text()).isValid();
  d.inv_type_chosen = combo_inv_type_->currentIndex() >= 0;
  d.stock_type_chosen = combo_stock_type_->currentIndex() >= 0;
  d.rack_chosen = combo_rak_->currentIndex() >= 0;
  d.stock_type_index = combo_stock_type_->currentIndex();
  d.margin_label = profit_sale_->text();
  const int regime = core::logon_state().vat_regime;
  // The checks that need no answer come first, so that the user is not asked about a line that
  // would be refused anyway. The comma runs `refuse` and then returns false.
  if (auto r = check_before_questions(d, kind_, regime)) return refuse(*r), false;
  std::optional<EarlierPurchase> last;
  // Only the first history entry is compared with, and a missing profit in it counts as 0 %. With
  // an empty history `last` stays unset and the questions have no earlier purchase to go by.
  if (!history_.empty()) last = EarlierPurchase{history_.front().s_profit.value_or(Percent{}), history_.front().vat};
  for (const auto& question : line_questions(d, kind_, last)) {
    // Anything but Yes stops the line, closing the box included, and the focus goes to the field
    // the question names. The questions after it are not asked.
    if (core::show_message({question.title, question.text, icon_of(question.icon), core::Buttons::YesNo, {}}, this) ==
        core::Answer::Yes)
      continue;
    if (auto* w = findChild<QWidget*>(question.focus_on_no)) w->setFocus();
    return false;
  }
  if (auto r = check_after_questions(d, kind_, regime)) return refuse(*r), false;
  return true;
}

// Only reads: nothing is checked or changed here, so it can be called for the checks and again for
// the write. The callers must have run `check_line` before they store the result.
PurchaseLine PurchaseWindow::read_line() const {
  PurchaseLine l;
  // The product is known by the code kept as a property on its box, not by the text shown; 0 means
  // that no product is held.
  l.mcode = txt_product_->property("mcode").toInt();
  l.batch = txt_batch_->text().trimmed().toStdString();
  l.expiry = document::month_of(tex_exp_->text());
  l.qty = leading_whole(text_of(txt_p_qty_));
  l.free = leading_whole(text_of(txt_p_fqty_));
  l.rate = money_of(txt_p_rate_);
  l.s_rate1 = money_of(txt_s_rate1_);
  l.s_rate2 = money_of(txt_s_rate2_);
  l.mrp = money_of(txt_mrp_);
  l.mrp_in = money_of(txt_mrp_in_);
  l.inclusive = opt_inclusive_->isChecked();
  l.scheme = txt_scheme_->text().trimmed().toStdString();
  l.excise = money_of(txt_p_excise_);
  l.ptax = percent_of(txt_p_tax_);
  l.disc = percent_of(txt_disc_);
  l.tax_rate = percent_of(txt_tax_rate_);
  l.scheme_disc = percent_of(txt_schm_percent_);
  l.sale_scheme_percent = percent_of(txt_schm_s_percent_);
  l.note = txt_tag_->text().trimmed().toStdString();
  l.tax_type = leading_code(combo_inv_type_);
  l.stock_status = leading_code(combo_stock_type_);
  // With no rack chosen the data is empty and reads as 0.
  l.rack = combo_rak_->currentData().toInt();
  return l;
}

// Rewrites the whole row from `lines_`, the cost columns included, which are worked out anew from
// the line. The row must exist already: the callers set the row count first.
void PurchaseWindow::show_line(int row) {
  auto* g1 = lines_grid();
  const EnteredLine& e = lines_[row];
  const PurchaseLine& l = e.line;
  const bool agent = kind_ == PurchaseKind::Agent;
  // Zero is shown as a blank cell in the two columns that use this, while the quantity and free
  // columns show "0".
  const auto qty = [](std::int64_t v) { return v ? QString::number(v) : QString(); };
  set_cell(g1, row, kProduct, e.product);
  set_cell(g1, row, kPack, e.pack);
  set_cell(g1, row, kBatch, q(l.batch));
  set_cell(g1, row, kExp, document::month_text(l.expiry));
  set_cell(g1, row, kPQty, QString::number(l.qty));
  set_cell(g1, row, kPFQty, QString::number(l.free));
  set_cell(g1, row, kPRate, money_text(l.rate));
  set_cell(g1, row, kPTax, percent_text(l.ptax));
  set_cell(g1, row, kExcise, money_text(l.excise));
  set_cell(g1, row, kMrpForTax, money_text(l.mrp));
  set_cell(g1, row, kMrpIncl, money_text(l.mrp_in));
  set_cell(g1, row, kRate1, money_text(l.s_rate1));
  set_cell(g1, row, kRate2, money_text(l.s_rate2));
  set_cell(g1, row, kDisc, percent_text(l.disc));
  set_cell(g1, row, kIncl, l.inclusive ? "TRUE" : "FALSE");
  set_cell(g1, row, kPSchDis, percent_text(l.scheme_disc));
  set_cell(g1, row, kSSchDis, percent_text(l.sale_scheme_percent));
  set_cell(g1, row, kVat, percent_text(l.tax_rate));
  set_cell(g1, row, kTaxType, QString::number(l.tax_type));
  set_cell(g1, row, kStockType, QString::number(l.stock_status));
  set_cell(g1, row, kRack, QString::number(l.rack));
  if (!agent) set_cell(g1, row, kScheme, q(l.scheme));
  set_cell(g1, row, kAQty, qty(e.a_qty));
  set_cell(g1, row, kAFQty, qty(e.a_fqty));
  set_cell(g1, row, kNote, q(l.note));
  set_cell(g1, row, kCheck, e.checked ? "TRUE" : "FALSE");
  set_cell(g1, row, kMcode, QString::number(l.mcode));
  set_cell(g1, row, kInvCode, e.code > 0 ? QString::number(e.code) : QString());
  const StockInLineCost cost = purchase_line_cost(kind_, l);
  set_cell(g1, row, kBasicValue, money_text(cost.basic));
  set_cell(g1, row, kExciseValue, money_text(cost.excise));
  set_cell(g1, row, kSubTotal, money_text(cost.sub_total));
  set_cell(g1, row, kDiscount, money_text(cost.discount));
  // No tax figure gives a blank cell, which keeps it apart from a tax that comes to 0.00.
  set_cell(g1, row, kTax, cost.tax ? money_text(*cost.tax) : QString());
  set_cell(g1, row, kTaxColOn, cost.tax_col_on ? money_text(*cost.tax_col_on) : QString());
  set_cell(g1, row, kTotal, money_text(cost.total));
}

void PurchaseWindow::show_lines() {
  auto* g1 = lines_grid();
  // Painting is held back while the rows are filled, so the grid is redrawn once and not cell by
  // cell.
  g1->setUpdatesEnabled(false);
  g1->setRowCount(static_cast<int>(lines_.size()));
  for (int r = 0; r < static_cast<int>(lines_.size()); ++r) show_line(r);
  g1->setUpdatesEnabled(true);
}

void PurchaseWindow::sort_lines(bool by_product) {
  // The lot codes grow with every ADD: ordered by them the lines come back
  // in the order they were added.
  std::stable_sort(lines_.begin(), lines_.end(), [by_product](const EnteredLine& a, const EnteredLine& b) {
    return by_product ? a.product < b.product : a.code < b.code;
  });
  show_lines();
}

void PurchaseWindow::clear_line_fields() {
  for (QLineEdit* b : {txt_batch_, txt_scheme_, txt_product_, txt_pack_}) b->clear();
  tex_exp_->clear();
  for (QLineEdit* b : {txt_p_rate_, txt_p_excise_, txt_mrp_, txt_mrp_in_, txt_s_rate1_, txt_s_rate2_}) b->setText("0.00");
  txt_p_qty_->setText("0");
  txt_p_fqty_->setText("0");
  // The code has to go with the text; otherwise `read_line` would still return the product just
  // cleared.
  txt_product_->setProperty("mcode", 0);
  g3_->hide();
  // The history belongs to the product that was in the boxes and must not be compared with the
  // next one.
  history_.clear();
  combo_mrp_->clear();
  // The rack stays chosen for the next line, as the tax and stock types do:
  // the next product brings its own, and a line is never refused for a rack
  // the clerk had chosen.
  if (kind_ == PurchaseKind::Agent) {
    txt_p_tax_->setText("0.00");
    txt_tax_rate_->setText("0");
  }
}

void PurchaseWindow::add_line() {
  if (!check_line(true)) return;
  const auto line = read_line();
  // The lot is written before the bill is saved, so it carries the supplier, bill number and dates
  // as they stand on the screen now. The voucher number is 0 while the bill is new, as
  // `reset_screen` leaves it.
  LotHeader header;
  header.supplier = combo_accounts_->currentData().toInt();
  header.bill_no = txt_bill_no_->text().trimmed().toStdString();
  header.bill_date = document::date_of(tex1_->text());
  header.ip_date = document::date_of(tex_->text());
  header.vno = txt_vno_->text().toInt();
  // From the first line on, the bill's supplier stays.
  combo_accounts_->setEnabled(false);
  long code = 0;
  try {
    // The code returned is what MODIFY, DELETE and SAVE later use to name this lot, so the line
    // joins `lines_` only once it is known.
    code = add_purchase_line(conn_, kind_, core::logon_state().cur_user_id, header, line);
  } catch (const std::exception& e) {
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return;
  }
  // The quantity and the free quantity are given a second time as values of their own;
  // `modify_line` replaces the line but leaves these two as they were at ADD.
  lines_.push_back({code, txt_product_->text(), txt_pack_->text(), line, chk1_->isChecked(), line.qty, line.free});
  auto* g1 = lines_grid();
  g1->setRowCount(static_cast<int>(lines_.size()));
  // The new line is the last of `lines_` and so the last row, even if the grid was sorted by
  // product before.
  show_line(g1->rowCount() - 1);
  clear_line_fields();
  lbl_msg_->clear();  // an earlier refusal is answered by the line taken
  txt_product_->setFocus();
}

void PurchaseWindow::modify_line() {
  auto* g1 = lines_grid();
  if (g1->rowCount() == 0 || g1->currentRow() < 0) return;
  if (!check_line(false)) return;
  const int row = g1->currentRow();
  // The code is kept, so the same lot is changed and no new one is made.
  const long code = lines_[row].code;
  const auto line = read_line();
  try {
    // A refusal of the line brings its own title and text and is caught ahead of the general
    // handler, which would show only the common failure message.
    modify_purchase_line(conn_, kind_, core::logon_state().cur_user_id, code, line);
  } catch (const document::LineRefused& e) {
    core::show_message({q(e.title()), q(e.text()), core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  } catch (const std::exception& e) {
    core::show_db_failure(e, "DATA CAN NOT BE UPDATE. RETRY.", this);
    return;
  }
  EnteredLine& e = lines_[row];
  e.product = txt_product_->text();
  e.pack = txt_pack_->text();
  e.line = line;
  e.checked = chk1_->isChecked();
  // Only this row is redrawn. The lines are not sorted again, so a changed product name stays in
  // its place until the next sort.
  show_line(row);
  clear_line_fields();
  lbl_msg_->clear();
  txt_product_->setFocus();
}

void PurchaseWindow::delete_line() {
  auto* g1 = lines_grid();
  // A saved bill being modified must keep at least one line, so its last one is refused here
  // before anything is deleted. A new bill may lose all its lines.
  if (g1->rowCount() == 1 && is_modification_) {
    core::show_message({"Pelm", "LAST ROW IN MODIFICATION CANNOT BE DELETED.", core::Icon::None, core::Buttons::Ok, {}},
                       this);
    return;
  }
  if (g1->rowCount() == 0) return;
  // A single row is deleted even when it is not selected. With more rows the current one is taken,
  // and with none current (-1) nothing happens.
  const int row = g1->rowCount() == 1 ? 0 : g1->currentRow();
  if (row < 0) return;
  try {
    delete_purchase_line(conn_, lines_[row].code);
  } catch (const document::LineRefused& e) {
    core::show_message({q(e.title()), q(e.text()), core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  } catch (const std::exception& e) {
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return;
  }
  // Both are shortened at the same index, so the rows below move up together and still match their
  // lines.
  lines_.erase(lines_.begin() + row);
  g1->removeRow(row);
  // Shown or not before, the pop-up now shows the line left current with the
  // bill's totals recomputed, or closes with the last line.
  show_line_summary();
}

void PurchaseWindow::take_back_row(int row) {
  // A row outside the list, such as -1 for no current row, is ignored.
  if (row < 0 || row >= static_cast<int>(lines_.size())) return;
  if (pur_sum_) pur_sum_->close();
  product_typing_ = false;
  const EnteredLine& e = lines_[row];
  const PurchaseLine& l = e.line;
  txt_product_->setProperty("mcode", l.mcode);
  txt_product_->setText(e.product);
  txt_pack_->setText(e.pack);
  txt_batch_->setText(q(l.batch));
  tex_exp_->setText(document::month_text(l.expiry));
  const std::pair<QLineEdit*, QString> boxes[] = {
      {txt_p_qty_, QString::number(l.qty)},       {txt_p_fqty_, QString::number(l.free)},
      {txt_p_rate_, money_text(l.rate)},           {txt_p_tax_, percent_text(l.ptax)},
      {txt_p_excise_, money_text(l.excise)},       {txt_mrp_in_, money_text(l.mrp_in)},
      {txt_s_rate1_, money_text(l.s_rate1)},       {txt_s_rate2_, money_text(l.s_rate2)},
      {txt_disc_, percent_text(l.disc)},           {txt_schm_percent_, percent_text(l.scheme_disc)},
      {txt_schm_s_percent_, percent_text(l.sale_scheme_percent)}, {txt_tax_rate_, percent_text(l.tax_rate)}};
  // The VAT rate is among these boxes, so the MRP for tax can only be set after this loop.
  for (const auto& [b, text] : boxes) b->setText(text);
  (l.inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  // The MRP for tax as the line holds it (the VAT box's change derived it again).
  txt_mrp_->setText(money_text(l.mrp));
  if (kind_ == PurchaseKind::Own) txt_scheme_->setText(q(l.scheme));
  // The lists hold their codes in order from 1, so code 3 is at index 2. Code 0 gives -1, which
  // leaves nothing chosen.
  combo_inv_type_->setCurrentIndex(l.tax_type - 1);
  combo_stock_type_->setCurrentIndex(l.stock_status - 1);
  // A rack that is no longer in the list leaves the present choice standing instead of clearing
  // it.
  if (int i = combo_rak_->findData(l.rack); i >= 0) combo_rak_->setCurrentIndex(i);
  if (kind_ == PurchaseKind::Own) txt_tag1_->setText(q(l.note));
  else txt_tag_->setText(q(l.note));
  chk1_->setChecked(e.checked);
  // The history MODIFY compares with is that of the product taken back.
  try {
    db::BoundedRead tx(conn_);
    history_ = purchase_history(tx, txt_product_->property("mcode").toInt(),
                                kind_ == PurchaseKind::Own ? Trade::Own : Trade::Agent);
  } catch (const std::exception&) {
    // A history that cannot be read does not stop the line being taken back. It is left empty, so
    // that MODIFY does not compare with another product's purchases.
    history_.clear();
  }
  txt_product_->setFocus();
}

}  // namespace pelm::purchase
