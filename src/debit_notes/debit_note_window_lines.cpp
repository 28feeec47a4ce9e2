// The debit note window's lines: the product and batch pick, ADD, Delete,
// FILL NON SALABLE PRODUCTS, DIS % and the class totals. See
// debit_note_window.h.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "core/settings/cust_options.h"
#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "debit_notes/debit_fill.h"
#include "debit_notes/debit_note_window.h"

namespace pelm::debit {

namespace {

const QColor kNoStock{0xFF, 0xC0, 0xC0};    // &HC0C0FF
const QColor kFreeStock{0xC0, 0xFF, 0xC0};  // &HC0FFC0

QString money(Money m) { return QString::fromStdString(m.to_string(2)); }
QString percent(Percent p) { return QString::fromStdString(p.to_string(2)); }
QString qty(long q) { return q ? QString::number(q) : QString(); }

// The leading number of a box's text, 0 when there is none.
QString leading_number(const QString& text) {
  QString out;
  for (QChar c : text.trimmed()) {
    if (c.isDigit() || (c == '.' && !out.contains('.')) || (c == '-' && out.isEmpty())) out += c;
    else break;
  }
  return out.isEmpty() || out == "-" || out == "." ? "0" : out;
}
Money money_of(const QLineEdit* box) { return Money::parse(leading_number(box->text()).toStdString()).value_or(Money{}); }
Percent percent_of(const QLineEdit* box) {
  return Percent::parse(leading_number(box->text()).toStdString()).value_or(Percent{});
}
long long_of(const QLineEdit* box) { return static_cast<long>(leading_number(box->text()).toDouble()); }

void set_cell(QTableWidget* t, int row, int col, const QString& text) { t->setItem(row, col, new QTableWidgetItem(text)); }

}  // namespace

void DebitNoteWindow::clear_line_entry(bool with_discount) {
  for (QLineEdit* b : {txt_packing_, txt_batch_, txt_sqty_, txt_fqty_, txt_rate_}) {
    b->clear();
    b->setProperty("tag", QVariant());
  }
  txt_dis1_->setProperty("tag", QVariant());
  if (with_discount) txt_dis1_->clear();
  for (QLineEdit* q : {txt_sqty_, txt_fqty_}) {
    q->setEnabled(true);
    q->setStyleSheet({});
  }
}

void DebitNoteWindow::product_changed() {
  clear_line_entry(false);
  txt_product_->setProperty("tag", QVariant());
  if (g2_->isVisible()) return g2_->hide();
  if (txt_product_->text().trimmed().size() < kSearchFrom) return g_->hide();
  list_products();
}

void DebitNoteWindow::list_products() {
  const int man = combo_man_->currentIndex() >= 1 ? combo_man_->currentData().toInt() : 0;
  const auto rows = core::read(this, conn_, "THE PRODUCTS", [&](auto& tx) {
    return search_products(tx, kind_, txt_product_->text(), note_date(), man);
  });
  if (!rows) return;
  products_ = *rows;
  g_->clear();
  g_->setColumnCount(9);
  g_->setHorizontalHeaderLabels({"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", "Non S. QTY", "Code", "BOX TQY",
                                 "MANUFACTURER", ""});
  g_->horizontalHeader()->show();
  g_->setRowCount(static_cast<int>(products_.size()));
  for (int r = 0; r < static_cast<int>(products_.size()); ++r) {
    const auto& p = products_[r];
    set_cell(g_, r, 0, p.name);
    set_cell(g_, r, 1, p.packing);
    set_cell(g_, r, 2, qty(p.sqty));
    set_cell(g_, r, 3, qty(p.fqty));
    set_cell(g_, r, 4, qty(p.eqty));
    set_cell(g_, r, 5, QString::number(p.mcode));
    set_cell(g_, r, 6, QString::number(p.box));
    set_cell(g_, r, 7, p.manufacturer);
    if (p.sqty == 0) g_->item(r, 0)->setBackground(kNoStock);
    if (p.fqty != 0) g_->item(r, 0)->setBackground(kFreeStock);
  }
  if (products_.empty()) return;
  g_->setCurrentCell(0, 0);
  g_->show();
  // The salable rule depends on the note's month: it is fixed from here.
  tex_->setEnabled(false);
}

void DebitNoteWindow::list_batches() {
  const int row = g_->currentRow();
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const int mcode = products_[row].mcode;
  const auto rows = core::read(this, conn_, "THE BATCHES", [&](auto& tx) {
    return product_batches(tx, kind_, mcode, note_date(), core::cust_opt().sort_batch == 1);
  });
  if (!rows) return;
  batches_ = *rows;
  if (batches_.empty()) return void(lbl_msg_->setText("STOCKS NOT AVAILABLE FOR DATE SELECTED."));
  g2_->setRowCount(static_cast<int>(batches_.size()));
  for (int r = 0; r < static_cast<int>(batches_.size()); ++r) {
    const auto& b = batches_[r];
    const QString cells[] = {b.batch, b.exp_dt.toString("MM/yyyy"), QString::number(b.a_sqty),
                             QString::number(b.a_fqty), b.bill_no, b.bill_dt.toString("dd/MM/yy"), b.scheme,
                             money(b.s_rate1), percent(b.tax_rate), money(b.mrp_in), money(b.mrp),
                             QString::number(b.code), "", "",
                             b.mrp > Money{} ? percent(percent_ratio(b.mrp - b.s_rate1, b.mrp, 2).value_or(Percent{}))
                                             : QString(),
                             QString::number(b.incl), percent(b.schm_s_percent)};
    for (int c = 0; c < 17; ++c) set_cell(g2_, r, c, cells[c]);
  }
  g2_->setCurrentCell(0, 0);
  g2_->show();
  g2_->raise();
}

void DebitNoteWindow::choose_batch() {
  const int prow = g_->currentRow(), brow = g2_->currentRow();
  if (prow < 0 || prow >= static_cast<int>(products_.size()) || brow < 0 ||
      brow >= static_cast<int>(batches_.size()))
    return;
  const ProductRow& p = products_[prow];
  const Batch& b = batches_[brow];
  txt_product_->setText(p.name);
  txt_product_->setProperty("tag", p.mcode);
  txt_packing_->setText(p.packing);
  txt_batch_->setText(b.batch);
  txt_batch_->setProperty("tag", b.code);
  txt_sqty_->setProperty("tag", static_cast<qlonglong>(b.a_sqty));
  txt_fqty_->setProperty("tag", static_cast<qlonglong>(b.a_fqty));
  txt_rate_->setText(money(b.s_rate1));
  if (kind_.trade == Trade::Own && core::cust_opt().opt_taxation_type == 5 && b.tax_type >= 1 && b.tax_type <= 4)
    combo_inv_type_->setCurrentIndex(b.tax_type - 1);
  lbl_msg_->setText(QString("A S Q = %1\rA F Q = %2").arg(b.a_sqty).arg(b.a_fqty));
  txt_fqty_->setEnabled(b.a_fqty != 0);
  txt_fqty_->setStyleSheet(b.a_fqty != 0 ? QString() : "background: #FFC0C0");
  txt_sqty_->setEnabled(b.a_sqty != 0);
  txt_sqty_->setStyleSheet(b.a_sqty != 0 ? QString() : "background: #FFC0C0");
  g_->hide();
  g2_->hide();
  (txt_sqty_->isEnabled() ? txt_sqty_ : txt_fqty_)->setFocus();
}

bool DebitNoteWindow::product_key(int key) {
  lbl_msg_->clear();
  if (key == Qt::Key_Plus && txt_product_->text().isEmpty() && combo_man_->property("tag").isValid()) {
    txt_product_->setText(combo_man_->property("tag").toString());
    list_products();
    if (!products_.empty()) list_batches();
    return true;
  }
  if (key == Qt::Key_Plus || key == Qt::Key_Apostrophe) return true;
  if (key == Qt::Key_Escape) {
    if (g2_->isVisible()) return g2_->hide(), true;
    if (g_->isVisible()) return g_->hide(), true;
    return false;
  }
  QTableWidget* list = g2_->isVisible() ? g2_ : g_;
  if ((key == Qt::Key_Down || key == Qt::Key_Up) && list->isVisible() && list->rowCount() > 0) {
    const int row = std::clamp(list->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, list->rowCount() - 1);
    list->setCurrentCell(row, 0);
    return true;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && g_->isVisible() && !products_.empty()) {
    if (g2_->isVisible()) {
      choose_batch();
    } else {
      const auto& p = products_[std::max(0, g_->currentRow())];
      if (p.sqty || p.fqty || p.eqty) list_batches();
      else lbl_msg_->setText("NO STOCK");
    }
    return true;
  }
  return false;
}

bool DebitNoteWindow::check_quantity_box(bool sale) {
  QLineEdit* b = sale ? txt_sqty_ : txt_fqty_;
  if (!b->property("tag").isValid()) return true;
  if (long_of(b) > b->property("tag").toLongLong()) {
    b->selectAll();
    lbl_msg1_->setText("INVALID QUANTITY");
    return false;
  }
  return true;
}

void DebitNoteWindow::add_line() {
  // The agent window takes the options' sale type on every line.
  if (kind_.trade == Trade::Agent) {
    const int type = core::cust_opt().opt_taxation_type;
    if (type >= 1 && type <= 4) combo_inv_type_->setCurrentIndex(type - 1);
  }
  NewDebitLine line;
  line.party = combo_accounts_->code();
  line.note_date = note_date();
  line.vno = saved_note_open_ ? note_vno_ : 0;
  line.tax_type = combo_inv_type_->currentIndex() + 1;
  line.lot = txt_batch_->property("tag").toInt();
  line.rate = money_of(txt_rate_);
  line.sqty = long_of(txt_sqty_);
  line.fqty = long_of(txt_fqty_);
  line.disc1 = percent_of(txt_dis1_);
  line.disc2 = percent_of(txt_dis2_);
  if (line.lot <= 0) txt_product_->setText("?");
  if (line.lot > 0 && line.sqty == 0 && line.fqty == 0) txt_sqty_->setText("?");
  const AddedLine added = add_debit_line(conn_, kind_, owner(), line);
  if (!added.outcome.ok) {
    if (added.outcome.notice->icon != core::NoticeIcon::HelpLine) txt_product_->clear();
    return show_notice(*added.outcome.notice);
  }
  lines_.push_back(added.line);
  append_line_row(added.line);
  mark_changed();
  combo_accounts_->setEnabled(false);
  tex_->setEnabled(false);
  combo_inv_type_->setEnabled(false);
  recompute_totals();
  combo_man_->setProperty("tag", added.line.product);
  clear_line_entry(false);
  txt_product_->clear();
  txt_product_->setProperty("tag", QVariant());
  lbl_msg_->setText("Hit '+' on num pad to select previous product.");
  txt_product_->setFocus();
}

void DebitNoteWindow::append_line_row(const DebitLine& l) {
  QTableWidget* g1 = lines_grid();
  const int r = g1->rowCount();
  g1->insertRow(r);
  const auto& f = l.figures;
  const bool low = f.vat_class == sale::VatClass::Low, high = f.vat_class == sale::VatClass::High,
             exempt = f.vat_class == sale::VatClass::Exempt;
  const QString blank;
  const QString cells[kLineColumnCount] = {
      l.product, l.packing, l.batch, QString::number(l.input.sqty), QString::number(l.input.fqty),
      percent(l.input.disc1), percent(l.input.disc2), money(l.input.rate), money(f.gross), l.exp_dt.toString("MM/yy"),
      percent(l.tax_rate), money(l.mrp_in), money(l.input.mrp), low ? money(f.net) : blank, low ? money(f.vat) : blank,
      high ? money(f.net) : blank, high ? money(f.vat) : blank, exempt ? money(f.net) : blank,
      low ? money(f.discount) : blank, high ? money(f.discount) : blank, exempt ? money(f.discount) : blank,
      QString::number(l.code), QString::number(l.tax_type), money(f.taxable), blank, blank};
  for (int c = 0; c < kLineColumnCount; ++c) set_cell(g1, r, c, cells[c]);
}

void DebitNoteWindow::delete_line() {
  QTableWidget* g1 = lines_grid();
  const int row = g1->currentRow();
  if (row < 0 || row >= static_cast<int>(lines_.size())) return;
  const core::Outcome done = delete_debit_line(conn_, kind_, owner(), lines_[row].code);
  if (!done.ok) return show_notice(*done.notice);
  lines_.erase(lines_.begin() + row);
  g1->removeRow(row);
  mark_changed();
  recompute_totals();
}

void DebitNoteWindow::fill_non_salable_lines() {
  FillRequest rq;
  rq.man_code = combo_man_->currentIndex() >= 1 ? combo_man_->currentData().toInt() : 0;
  rq.party = combo_accounts_->code();
  rq.vno = saved_note_open_ ? note_vno_ : 0;
  rq.note_date = note_date();
  rq.tax_type = combo_inv_type_->currentIndex() + 1;
  const FillResult filled = fill_non_salable(conn_, kind_, owner(), rq);
  if (!filled.outcome.ok) return show_notice(*filled.outcome.notice);
  for (const auto& l : filled.lines) {
    lines_.push_back(l);
    append_line_row(l);
  }
  mark_changed();
  combo_inv_type_->setEnabled(false);
  tex_->setEnabled(false);
  combo_accounts_->setEnabled(false);
  recompute_totals();
}

void DebitNoteWindow::note_discount() {
  if (lines_.empty()) return;
  const DiscountResult d =
      apply_note_discount(conn_, kind_, owner(), percent_of(txt_dis1_), combo_inv_type_->currentIndex() + 1);
  if (!d.outcome.ok) return show_notice(*d.outcome.notice);
  lines_ = d.lines;
  lines_grid()->setRowCount(0);
  for (const auto& l : lines_) append_line_row(l);
  mark_changed();
  recompute_totals();
}

void DebitNoteWindow::recompute_totals() {
  const sale::InvoiceTotals t = note_totals(lines_);
  tot_vat_sales4_->setText(money(t.low.sales));
  tot_vat_sales12_->setText(money(t.high.sales));
  tot_te_sales_->setText(money(t.exempt.sales));
  tot_vat4_->setText(money(t.low.vat));
  tot_vat12_->setText(money(t.high.vat));
  tot_dis4_->setText(money(t.low.discount));
  tot_dis12_->setText(money(t.high.discount));
  tot_dis0_->setText(money(t.exempt.discount));
  tot_mrp_4_->setText(money(t.low.taxable));
  tot_mrp_12_->setText(money(t.high.taxable));
  txt_round_->setText(money(t.rounding));
  inv_value_->setText(money(t.inv_value));
  tot_debits_->setText("0.00");
  tot_payable_->setText(money(t.inv_value));
}

}  // namespace pelm::debit
