// The credit-note windows' lines: the line panel's rules and checks, ADD,
// MODIFY, DELETE ROW, a line recalled from the grid, and the grid itself
// (its rows, sorts and column widths). See credit_note_window.h.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_window.h"
#include "document/date_boxes.h"
#include "document/line_store.h"
#include "stock_in/line_rules.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::credit_notes {
namespace {

using core::std_text;

// These three readers hand back a plain value, never an empty result, so the rules can run on
// half-typed text. Whether a box really holds a number is asked separately, in check_on_leave,
// through core::money_in and core::percent_in.
Money money_of(const QLineEdit* box) { return stock_in::leading_money(std_text(box->text())); }
Percent percent_of(const QLineEdit* box) { return stock_in::leading_percent(std_text(box->text())); }
std::int64_t whole_of(const QLineEdit* box) { return stock_in::leading_whole(std_text(box->text())); }
// Two decimals is the form in which both the grid and a recalled line's boxes show amounts and
// percents.
QString text2(Money m) { return core::qtext(m.to_string(2)); }
QString text2(Percent p) { return core::qtext(p.to_string(2)); }
// A list's code: the number its chosen entry's text begins with.
int code_of(const QComboBox* list) {
  // No choice gives 0, which read_line and stock_type_chosen meet as an ordinary code. The entry
  // "5. REDUCTION ON MRP" gives 5 although its index in the list is 4, so codes and indexes must
  // not be mixed.
  return list->currentIndex() < 0 ? 0 : static_cast<int>(core::leading_number(list->currentText()));
}

}  // namespace

// Most rules hang on textChanged, which also fires when the program writes a box, so recall_line
// and clear_line_entry set them off too. One change can travel: inclusive MRP to MRP for tax, from
// there to the rate under tax type 5, and from the rate to the margin.
void CreditNoteWindow::connect_rules() {
  for (QLineEdit* e : {txt_mrp_in_, txt_tax_rate_})
    connect(e, &QLineEdit::textChanged, this, &CreditNoteWindow::update_mrp_for_tax);
  // A switch between the two buttons raises toggled on both, once off and once on; the test of
  // `on` runs the rule a single time.
  for (QRadioButton* o : {opt_inclusive_, opt_exclusive_})
    connect(o, &QRadioButton::toggled, this, [this](bool on) { if (on) update_mrp_for_tax(); });
  connect(txt_mrp_, &QLineEdit::textChanged, this, [this] {
    if (combo_inv_type_->currentIndex() == 4) txt_p_rate_->setText(txt_mrp_->text());
  });
  connect(combo_inv_type_, qOverload<int>(&QComboBox::currentIndexChanged), this, &CreditNoteWindow::rate_from_mrp);
  connect(combo_stock_type_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CreditNoteWindow::stock_type_chosen);
  for (QLineEdit* e : {txt_p_rate_, txt_s_rate1_, txt_disc_})
    connect(e, &QLineEdit::textChanged, this, &CreditNoteWindow::update_margin);
  // The agent trade's dealer rate follows the rate.
  connect(txt_p_rate_, &QLineEdit::textChanged, this, [this] {
    if (trade_ == Trade::Agent) txt_s_rate2_->setText(txt_p_rate_->text());
  });
  connect(txt_schm_percent_, &QLineEdit::textChanged, this, &CreditNoteWindow::update_scheme_percent);
  // textEdited fires on typing alone, so a product name written by the program starts no search.
  // Code that empties the box and wants the search has to call it, as grid_clicked does.
  connect(txt_product_, &QLineEdit::textEdited, this, &CreditNoteWindow::search_products);
  // activated reports a choice made by the user; emptying this list in clear_line_entry therefore
  // takes no lot defaults.
  connect(combo_mrp_, qOverload<int>(&QComboBox::activated), this, &CreditNoteWindow::take_lot_defaults);
  connect(g1_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { recall_line(row); });
}

// Gives true when the focus may leave the field. A field with no rule here passes, as does a
// widget that is not a line edit.
bool CreditNoteWindow::check_on_leave(QWidget* field) {
  if (field == combo_rak_) return combo_rak_->currentIndex() >= 0;
  if (field == tex_ || field == tex1_ || field == tex_due_) {
    // Only the I/P date is held to the financial year.
    const auto* box = static_cast<core::DateBox*>(field);
    const bool ok = box == tex_ ? box->reading().problem == core::DateProblem::None : box->date().isValid();
    if (!ok) lbl_msg_->setText("INVALID DATE");
    return ok;
  }
  auto* box = qobject_cast<QLineEdit*>(field);
  if (!box) return true;
  const auto number = core::money_in(box->text());
  // A number is also rewritten in the form money_text gives, and that write runs the rules tied to
  // the box.
  if (box == txt_p_rate_ || box == txt_p_tax_) {
    if (number) box->setText(core::money_text(*number));
    return number.has_value();
  }
  // Zero passes. A negative number is refused with a message, a text that is no number without
  // one.
  if (box == txt_s_rate2_) {
    if (number && number->is_negative()) lbl_msg_->setText("INVALID DATA");
    return number && !number->is_negative();
  }
  for (QLineEdit* numeric : {txt_p_qty_, txt_p_fqty_, txt_p_excise_, txt_disc_, txt_mrp_in_})
    if (box == numeric) return number.has_value();
  // The agent trade knows the VAT classes 0, 4 and 12.5 alone.
  if (box == txt_tax_rate_ && trade_ == Trade::Agent) {
    const auto vat = core::percent_in(box->text());
    return vat && vat_class(*vat, trade_, 0).has_value();
  }
  return true;
}

void CreditNoteWindow::update_mrp_for_tax() {
  // The agent trade knows only 0, 4 and 12.5, whatever the regime: any
  // other class leaves an inclusive MRP for tax as it stands.
  const int regime = trade_ == Trade::Agent ? 0 : vat_regime_;
  if (trade_ == Trade::Agent && opt_inclusive_->isChecked() && !vat_class(percent_of(txt_tax_rate_), trade_, 0))
    return;
  // Without a result the MRP for tax keeps its text. With one, the write raises the rule that
  // carries it on to the rate under tax type 5.
  if (auto mrp = stock_in::mrp_for_tax(txt_mrp_in_->text(), opt_inclusive_->isChecked(), txt_tax_rate_->text(), regime))
    txt_mrp_->setText(*mrp);
}

void CreditNoteWindow::rate_from_mrp() {
  // "5. REDUCTION ON MRP": the goods are credited at the MRP for tax, as on
  // every change of it; the return tax is added on that, so a MRP that holds
  // its VAT is not credited with the VAT twice.
  if (combo_inv_type_->currentIndex() == 4) txt_p_rate_->setText(txt_mrp_->text());
}

// Codes that allow no sale close the sale boxes and put them to zero. Going back to a code with
// sale opens them again but does not bring the earlier rates back.
void CreditNoteWindow::stock_type_chosen() {
  const int c = code_of(combo_stock_type_);
  // In the own trade 5 still has a sale rate and 6 has none; in the agent trade 13 has one and 14
  // has none. With nothing chosen the code is 0 and the boxes stay open.
  const bool no_sale = trade_ == Trade::Agent ? c == 14 : c > 5;
  for (QLineEdit* e : {txt_s_rate1_, txt_s_rate2_, txt_scheme_}) e->setEnabled(!no_sale);
  if (no_sale) {
    txt_s_rate1_->setText("0");
    txt_s_rate2_->setText("0");
    txt_scheme_->clear();
  } else {
    txt_schm_percent_->setEnabled(true);
  }
}

void CreditNoteWindow::update_margin() {
  stock_in::MarginBoxes b{txt_p_rate_->text(), txt_disc_->text(), txt_p_excise_->text(), txt_s_rate1_->text(), true};
  profit_sale_->setText(stock_in::margin_label(b));
}

void CreditNoteWindow::update_scheme_percent() {
  txt_schm_s_percent_->setText(stock_in::scheme_sale_percent(txt_p_rate_->text(), txt_disc_->text(),
                                                             txt_schm_percent_->text(), txt_s_rate1_->text()));
}

void CreditNoteWindow::step_vat() {
  // When no next rate comes back, the box is left as it is. After a step the text stands selected,
  // so typing replaces it.
  if (auto next = stock_in::next_vat_rate(txt_tax_rate_->text(), vat_regime_, trade_)) {
    txt_tax_rate_->setText(*next);
    txt_tax_rate_->selectAll();
  }
}

// Shows a hint and, when a field is given, moves the focus there with its text selected. With
// `mark` a line edit's entry is overwritten by "?", which also runs the rules tied to that box; on
// other widgets `mark` does nothing.
void CreditNoteWindow::message(const QString& text, QWidget* focus, bool mark) {
  if (auto* box = qobject_cast<QLineEdit*>(focus); box && mark) box->setText("?");
  if (focus) {
    focus->setFocus();
    if (auto* box = qobject_cast<QLineEdit*>(focus)) box->selectAll();
  }
  // After the focus: the field taking it may write a hint of its own.
  lbl_msg_->setText(text);
}

// Turns the panel into a NoteLine for add_line and modify_line. The checks run in a fixed order
// and the first that fails names its field and ends the reading, so the user sees one complaint at
// a time. Nothing is written to the database here.
std::optional<NoteLine> CreditNoteWindow::read_line() {
  // No choice counts as code 0, so it is turned back here as well.
  if (trade_ == Trade::Agent && code_of(combo_stock_type_) < 13) {
    combo_stock_type_->setFocus();
    return std::nullopt;
  }
  // Done ahead of the other checks, so the box shows 0 even when the line is then refused. The
  // line's own excise is not filled from it.
  txt_p_excise_->setText("0");
  // message returns nothing; the comma makes the whole expression yield the empty result, as in
  // the checks below.
  if (customer() <= 0) return message("INVALID ACCOUNT NAME", combo_accounts_), std::nullopt;
  if (product_code_ <= 0) return message("INVALID PRODUCT", txt_product_, true), std::nullopt;
  NoteLine l;
  l.vat = percent_of(txt_tax_rate_);
  if (!vat_rate_taken(l.vat, trade_, vat_regime_)) return message("INVALID TAX RATE", txt_tax_rate_, true), std::nullopt;
  if (txt_batch_->text().trimmed().isEmpty()) return message("INVALID BATCH NO.", txt_batch_, true), std::nullopt;
  l.expiry = document::month_of(tex_exp_->text());
  if (!l.expiry.isValid()) return message("INVALID EXPIRY.", tex_exp_), std::nullopt;
  l.qty = whole_of(txt_p_qty_);
  l.free = whole_of(txt_p_fqty_);
  // Either quantity may be zero but not both: 0 with 5 free passes, 0 with 0 free is refused.
  if (l.qty + l.free < 1) return message("INVALID QUANTITY.", txt_p_qty_), std::nullopt;
  l.mrp = money_of(txt_mrp_);
  l.mrp_in = money_of(txt_mrp_in_);
  if (l.mrp.is_zero()) return message("INVALID MRP.", txt_mrp_, true), std::nullopt;
  // The MRP for tax may equal the inclusive MRP but not exceed it: 100 within 112 passes, 112
  // against 100 is refused. The inclusive box gets the "?" while the focus goes to the MRP for
  // tax.
  if (l.mrp_in.is_zero() || l.mrp > l.mrp_in) {
    txt_mrp_in_->setText("?");
    return message("INVALID INCLUSIVE MRP.", txt_mrp_), std::nullopt;
  }
  l.stk_status = code_of(combo_stock_type_);
  l.s_rate1 = money_of(txt_s_rate1_);
  // Codes from 6 up need no sale rate, and that takes in the agent trade, whose codes here are 13
  // or more.
  if (l.stk_status < 6 && l.s_rate1.is_zero()) return message("INVALID SALE RATE.", txt_s_rate1_, true), std::nullopt;
  if (combo_inv_type_->currentIndex() < 0) return message("INVALID SELECTION", combo_inv_type_), std::nullopt;
  if (combo_stock_type_->currentIndex() < 0) return message("INVALID SELECTION", combo_stock_type_), std::nullopt;
  if (combo_rak_->currentIndex() < 0) return message("INVALID SELECTION", combo_rak_), std::nullopt;
  l.mcode = product_code_;
  l.batch = txt_batch_->text().trimmed();
  l.rate = money_of(txt_p_rate_);
  l.p_tax = percent_of(txt_p_tax_);
  l.disc = percent_of(txt_disc_);
  l.inclusive = opt_inclusive_->isChecked();
  l.scheme_disc = percent_of(txt_schm_percent_);
  l.scheme_sale_percent = percent_of(txt_schm_s_percent_);
  l.s_rate2 = money_of(txt_s_rate2_);
  l.scheme = txt_scheme_->text().trimmed();
  l.tax_type = code_of(combo_inv_type_);
  // The rack's code is the entry's data, not the number in its text; recall_line finds the entry
  // again by the same data.
  l.rack = combo_rak_->currentData().toInt();
  l.note = txt_tag_->text().trimmed();
  l.checked = chk1_->isChecked();
  return l;
}

// Empties what belongs to one lot. Discount, scheme percents, tax type, stock type, the inclusive
// choice and the note stay for the next line.
void CreditNoteWindow::clear_line_entry() {
  txt_batch_->clear();
  tex_exp_->clear();
  txt_p_rate_->setText("0.00");
  txt_p_tax_->setText("0.00");
  txt_p_qty_->setText("0");
  txt_p_fqty_->setText("0");
  txt_mrp_->setText("0.00");
  txt_mrp_in_->setText("0.00");
  txt_s_rate1_->setText("0.00");
  txt_s_rate2_->setText("0.00");
  txt_scheme_->clear();
  txt_tax_rate_->setText("0");
  txt_product_->clear();
  product_code_ = 0;
  txt_pack_->clear();
  combo_mrp_->clear();
  combo_rak_->setCurrentIndex(-1);
  // MODIFY has no target from here until another line is recalled.
  recalled_code_ = 0;
  g3_->hide();
  history_unread_->hide();
  // A history still being read for the product just cleared now carries an old generation and is
  // dropped when it arrives.
  ++history_generation_;
}

// The lot is written first and the window's own list follows. If the write is refused or fails,
// the method returns with lines_ and the entry boxes untouched, so the user can correct and try
// again.
void CreditNoteWindow::add_line() {
  const auto line = read_line();
  if (!line) return;
  const QString product = txt_product_->text(), pack = txt_pack_->text(), exp = tex_exp_->text();
  const int code_customer = customer();
  long lot = 0;
  try {
    lot = add_note_line(conn_, trade_, vat_regime_, user_, vno_, code_customer, *line);
  } catch (const core::Refused& r) {
    return show_refusal(r.notice());
  } catch (const std::exception& e) {
    return core::show_failure(this, "THE LINE", e);
  }
  // The grid row is shown once the lot is committed.
  StoredLine s;
  s.code = lot;
  s.product = product;
  s.packing = pack;
  s.line = *line;
  // A new lot starts with its whole quantity available; modify_line later shifts this by the
  // difference.
  s.available_qty = line->qty;
  s.available_free = line->free;
  lines_.push_back({s, exp});
  redraw_lines();
  show_totals();
  clear_line_entry();
  lbl_msg_->clear();
  txt_product_->setFocus();
}

// Puts a kept line back into the entry boxes and remembers its lot code for modify_line. The order
// of the writes matters, because many of them set off rules that fill other boxes. A row outside
// the list is ignored.
void CreditNoteWindow::recall_line(int row) {
  if (row < 0 || row >= static_cast<int>(lines_.size())) return;
  const Line& l = lines_[row];
  const NoteLine& n = l.stored.line;
  // Disarmed before the boxes are written, so that the product lookup does not act on the recalled
  // line.
  lookup_armed_ = false;
  g_->hide();
  recalled_code_ = l.stored.code;
  // The line's tax type stands in the list before the boxes are written, so
  // that the list of the line before does not rewrite this line's rate.
  {
    const QSignalBlocker quiet(combo_inv_type_);
    // The list is taken to hold tax type n at index n - 1, so type 5 stands at index 4.
    combo_inv_type_->setCurrentIndex(n.tax_type - 1);
  }
  // In the order of the grid's columns, each box raising its own rules.
  product_code_ = n.mcode;
  txt_product_->setText(l.stored.product);
  txt_product_->setCursorPosition(0);
  txt_pack_->setText(l.stored.packing);
  txt_batch_->setText(n.batch);
  tex_exp_->setText(l.exp_text);
  txt_p_qty_->setText(QString::number(n.qty));
  txt_p_fqty_->setText(QString::number(n.free));
  txt_p_rate_->setText(text2(n.rate));
  txt_p_tax_->setText(text2(n.p_tax));
  txt_p_excise_->setText(text2(n.excise));
  txt_mrp_->setText(text2(n.mrp));
  txt_mrp_in_->setText(text2(n.mrp_in));
  txt_s_rate1_->setText(text2(n.s_rate1));
  // Comes after the rate, since in the agent trade writing the rate copies it into this box; the
  // stored dealer rate then replaces that copy.
  txt_s_rate2_->setText(text2(n.s_rate2));
  txt_disc_->setText(text2(n.disc));
  (n.inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  txt_schm_percent_->setText(text2(n.scheme_disc));
  // Comes after the scheme percent, whose change works out a sale percent of its own; the stored
  // one has the last word.
  txt_schm_s_percent_->setText(text2(n.scheme_sale_percent));
  txt_tax_rate_->setText(text2(n.vat));
  // Needed as a direct call: the tax type was set with its signals blocked, and a MRP whose text
  // did not change raises none.
  rate_from_mrp();  // a line reduced on the MRP takes MRP Tax as its rate
  combo_stock_type_->setCurrentIndex(n.stk_status - 1);
  // Called outright because setting the index the list already has raises no signal, and the sale
  // boxes must still be opened or closed for this line.
  stock_type_chosen();
  if (const int rack = combo_rak_->findData(n.rack); rack >= 0) combo_rak_->setCurrentIndex(rack);
  txt_tag_->setText(n.note);
  chk1_->setChecked(n.checked);
  lbl_msg_->setText(QString("LINE %1 RECALLED").arg(row + 1));
  txt_product_->setFocus();
}

void CreditNoteWindow::modify_line() {
  // MODIFY changes the lot of the line recalled with Enter, never the row
  // the grid happens to stand on.
  if (lines_.empty()) return;
  // Searched by lot code, so a sort between the recall and MODIFY does not change which line is
  // meant.
  const auto it = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.stored.code == recalled_code_; });
  if (recalled_code_ == 0 || it == lines_.end()) return message("SELECT A LINE WITH ENTER FIRST", g1_);
  const auto line = read_line();
  if (!line) return;
  try {
    modify_note_line(conn_, trade_, vat_regime_, user_, recalled_code_, *line);
  } catch (const core::Refused& r) {
    return show_refusal(r.notice());
  } catch (const document::LineRefused& r) {
    core::show_message({core::qtext(r.title()), core::qtext(r.text()), core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  } catch (const std::exception& e) {
    return core::show_failure(this, "THE LINE", e);
  }
  StoredLine& s = it->stored;
  // Must run before s.line is replaced, as it needs the old quantity. With 10 on the line and 7
  // available, a change to 12 gives 7 + 12 - 10 = 9 available.
  s.available_qty += line->qty - s.line.qty;
  s.available_free += line->free - s.line.free;
  s.line = *line;
  s.product = txt_product_->text();
  s.packing = txt_pack_->text();
  it->exp_text = tex_exp_->text();
  redraw_lines();
  show_totals();
  clear_line_entry();
  lbl_msg_->clear();
  txt_product_->setFocus();
}

void CreditNoteWindow::delete_row() {
  if (lines_.empty()) return;
  auto refuse = [this](const char* title, const char* text) {
    core::show_message({title, text, core::Icon::Critical, core::Buttons::Ok, {}}, this);
  };
  // A saved note keeps at least one line (the operation refuses it too).
  if (lines_.size() == 1 && modifying_note()) return refuse(kLastRowTitle, kLastRowText);
  // A single line needs no selection. With more, the grid's current row is taken, which is -1 when
  // there is none and is refused below.
  const int row = lines_.size() == 1 ? 0 : g1_->currentRow();
  if (row < 0 || row >= static_cast<int>(lines_.size())) return message("INVALID SELECTION", g1_);
  try {
    delete_note_line(conn_, user_, lines_[row].stored.code);
  } catch (const core::Refused& r) {
    return show_refusal(r.notice());
  } catch (const document::LineRefused& r) {
    if (lines_.size() > 1) g1_->setFocus();
    return refuse(r.title().c_str(), r.text().c_str());
  } catch (const std::exception& e) {
    return core::show_failure(this, "THE LINE", e);
  }
  // Otherwise the recalled code would still name a lot that is gone.
  if (lines_[row].stored.code == recalled_code_) recalled_code_ = 0;
  lines_.erase(lines_.begin() + row);
  redraw_lines();
  show_totals();
}

void CreditNoteWindow::grid_clicked() {
  txt_product_->clear();
  // clear() raises no textEdited, so the search is called directly.
  search_products();  // only while the lookup is armed
}

void CreditNoteWindow::toggle_column_width(int column) {
  // Widths are kept in the design's twips, 15 to a pixel.
  const auto width_of = [this](int c) { return g1_->columnWidth(c) * 15; };
  // A column 100 pixels wide is handed over as 1500 twips, and a returned 1350 becomes 90 pixels.
  // The division drops any remainder.
  for (const auto& [c, twips] : stock_in::toggled_batch_widths(column, width_of)) g1_->setColumnWidth(c, twips / 15);
}

// Orders by lot code. The sorts rearrange lines_ itself and not just the view, so that a grid row
// keeps meaning the same index in lines_.
void CreditNoteWindow::sort_as_fed() {
  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.stored.code < b.stored.code; });
  redraw_lines();
}

void CreditNoteWindow::sort_on_product() {
  // The sort is stable: lines of one product, whatever its letter case, keep the order they had,
  // so sorting as fed first leaves them by lot code.
  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
    return a.stored.product.compare(b.stored.product, Qt::CaseInsensitive) < 0;
  });
  redraw_lines();
}

// The lines come in the order of the last sort, without lot codes or available quantities.
std::vector<NoteLine> CreditNoteWindow::note_lines() const {
  std::vector<NoteLine> out;
  for (const auto& l : lines_) out.push_back(l.stored.line);
  return out;
}

// Rebuilds the whole grid so that row r shows lines_[r]. recall_line and delete_row rely on that
// match, so each change to lines_ has to be followed by this call.
void CreditNoteWindow::redraw_lines() {
  g1_->setUpdatesEnabled(false);
  g1_->setRowCount(static_cast<int>(lines_.size()));
  for (int r = 0; r < static_cast<int>(lines_.size()); ++r) {
    const StoredLine& s = lines_[r].stored;
    const NoteLine& n = s.line;
    // The amounts are worked out afresh from the line at each drawing; they are not kept in
    // lines_.
    const LineAmounts a = line_amounts(n);
    // Starts with an empty text for each column, so one that is not filled below, such as
    // kShortFreeQty, shows blank.
    QStringList c(kGridColumnCount);
    c[kProduct] = s.product;
    c[kPack] = s.packing;
    c[kBatch] = n.batch;
    c[kExp] = lines_[r].exp_text;
    c[kQty] = QString::number(n.qty);
    c[kFreeQty] = QString::number(n.free);
    c[kRate] = text2(n.rate);
    c[kPTax] = text2(n.p_tax);
    c[kExcise] = text2(n.excise);
    c[kMrp] = text2(n.mrp);
    c[kMrpIn] = text2(n.mrp_in);
    c[kRate1] = text2(n.s_rate1);
    c[kRate2] = text2(n.s_rate2);
    c[kDisc] = text2(n.disc);
    c[kIncl] = n.inclusive ? "TRUE" : "FALSE";
    c[kPSchDis] = text2(n.scheme_disc);
    c[kSSchDis] = text2(n.scheme_sale_percent);
    c[kVat] = text2(n.vat);
    c[kTaxType] = QString::number(n.tax_type);
    c[kStockType] = QString::number(n.stk_status);
    // This column carries the rack's code.
    c[kShortQty] = QString::number(n.rack);
    // Nothing available shows as a blank cell, not as 0.
    c[kAvailQty] = s.available_qty ? QString::number(s.available_qty) : QString();
    c[kAvailFreeQty] = s.available_free ? QString::number(s.available_free) : QString();
    c[kNote] = n.note;
    c[kCheck] = n.checked ? "TRUE" : "FALSE";
    c[kMcode] = QString::number(n.mcode);
    c[kInvCode] = QString::number(s.code);
    c[kBasicValue] = text2(a.basic);
    c[kExciseValue] = text2(a.excise);
    c[kSubTotal] = text2(a.sub_total);
    c[kDiscount] = text2(a.discount);
    c[kTax] = text2(a.tax);
    c[kTotal] = text2(a.total);
    c[kTaxColOn] = text2(a.tax_col_on);
    // The table owns the items and deletes the one it replaces, so the old cells need no freeing.
    for (int col = 0; col < kGridColumnCount; ++col) g1_->setItem(r, col, new QTableWidgetItem(c[col]));
  }
  // Fresh items have the plain font, so the current cell is made bold again after each redraw.
  if (QTableWidgetItem* current = g1_->currentItem()) {
    QFont f = current->font();
    f.setBold(true);
    current->setFont(f);
  }
  // Painting was held back while the cells were filled; a return added above this line would leave
  // the grid frozen.
  g1_->setUpdatesEnabled(true);
}

}  // namespace pelm::credit_notes
