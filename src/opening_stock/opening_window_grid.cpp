// The opening stock windows' lines: the grid `g1` showing the window's
// lines (never read back), the two sorts, the column widths a right click
// toggles, and a line loaded back into the boxes.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "document/date_boxes.h"
#include "opening_stock/opening_window.h"
#include "stock_in/line_rules.h"
#include "platform/db/retry.h"

namespace pelm::opening_stock {
namespace {

// Keeps the grid g1_ in step with lines_: row r of the grid shows lines_[r], and that shared index
// ties the methods together. The sorts reorder lines_ and have show_lines refill the grid through
// show_line, row by row. load_line goes the other way, from a line into the entry boxes, where the
// boxes' change rules run as the texts are set, so the order of its writes matters.
QString two(Money m) { return core::money_text(m, 2); }
QString two(Percent p) { return core::percent_text(p, 2); }
// A column does not get narrower than 12 pixels: 1200 twips give 80, but 0 gives 12.
int pixels(int twips) { return std::max(12, twips / 15); }

}  // namespace

void OpeningStockWindow::show_line(int row) {
  const OpeningLine& line = lines_[row];
  const OpeningBatch& b = line.batch;
  // Reuses the cell's item when there is one, so a refill only swaps texts. The row must exist
  // already: setItem does nothing for a row beyond the table.
  auto put = [&](int col, const QString& text) {
    if (auto* item = g1_->item(row, col)) item->setText(text);
    else g1_->setItem(row, col, new QTableWidgetItem(text));
  };
  put(kProduct, line.product);
  put(kPack, line.pack);
  put(kBatch, b.batch.trimmed());
  put(kExp, document::month_text(b.expiry));
  put(kQty, QString::number(b.qty));
  put(kFreeQty, QString::number(b.free));
  put(kRate, two(b.p_rate));
  put(kPTax, two(b.p_tax));
  put(kExcise, two(b.excise));
  put(kMrp, two(b.mrp));
  put(kMrpIn, two(b.mrp_in));
  put(kRate1, two(b.s_rate1));
  put(kRate2, two(b.s_rate2));
  put(kDisc, two(b.disc));
  put(kIncl, b.inclusive ? "TRUE" : "FALSE");
  put(kPSchDis, two(b.scheme_disc));
  put(kSSchDis, two(b.scheme_sale_percent));
  put(kVat, two(b.tax_rate));
  put(kTaxType, QString::number(b.tax_type));
  put(kStockType, QString::number(b.stk_status));
  put(kShortQty, b.rack ? QString::number(*b.rack) : QString());
  put(kShortFreeQty, {});
  put(kAvailQty, line.available_qty);
  put(kAvailFreeQty, line.available_free);
  put(kNote, line.tag);
  put(kCheck, line.checked);
  put(kMcode, QString::number(b.mcode));
  put(kInvCode, QString::number(line.code));
  // Worked out anew from the batch at each fill and held only in the cells, so a changed batch
  // needs show_line to bring its totals up to date.
  const stock_in::LineCost cost = stock_in::cost_opening_line(
      {b.tax_type, b.qty, b.free, b.mrp, b.p_rate, b.p_tax, b.excise, b.disc, b.scheme_disc});
  put(kBasicValue, two(cost.basic));
  put(kExciseValue, two(cost.excise));
  put(kSubTotal, two(cost.sub_total));
  put(kDiscount, two(cost.discount));
  put(kTax, cost.tax ? two(*cost.tax) : QString());
  put(kTaxColOn, cost.tax_col_on ? two(*cost.tax_col_on) : QString());
  put(kTotal, two(cost.total));
  put(kInDate, document::date_text(b.vdate));
}

void OpeningStockWindow::show_lines() {
  g1_->setUpdatesEnabled(false);
  g1_->setRowCount(static_cast<int>(lines_.size()));
  for (int r = 0; r < static_cast<int>(lines_.size()); ++r) show_line(r);
  g1_->setUpdatesEnabled(true);
}

int OpeningStockWindow::current_line() const {
  // A single row counts as chosen even when no cell is current; otherwise the result is -1 without
  // a current cell, which callers must check.
  if (g1_->rowCount() == 1) return 0;
  return g1_->currentRow();
}

void OpeningStockWindow::sort_as_fed() {
  // Batch codes grow with every ADD: ordered by them the lines come back in
  // the order they were stored.
  std::stable_sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  show_lines();
}

void OpeningStockWindow::sort_on_product() {
  // Stable, so batches of one product keep the order they had: after sort_as_fed they stay in code
  // order.
  std::stable_sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) { return a.product < b.product; });
  show_lines();
}

void OpeningStockWindow::toggle_column_width(int column) {
  const auto width_of = [this](int c) { return g1_->columnWidth(c) * 15; };
  for (const auto& [c, twips] : stock_in::toggled_batch_widths(column, width_of)) g1_->setColumnWidth(c, pixels(twips));
}

void OpeningStockWindow::load_line(int row) {
  if (row < 0 || row >= static_cast<int>(lines_.size())) return;
  const OpeningLine& line = lines_[row];
  const OpeningBatch& b = line.batch;
  product_search_on_ = true;
  txt_product_->setText(line.product);
  // Set after the name: setText runs search_products, which for a name under three characters
  // zeroes the code and clears the pack.
  product_code_ = b.mcode;
  txt_pack_->setText(line.pack);
  txt_batch_->setText(b.batch.trimmed());
  tex_exp_->setText(document::month_text(b.expiry));
  // In the Agent window a changed purchase rate is copied into txt_s_rate2_, so the stored second
  // rate has to be written after it.
  const std::pair<QLineEdit*, QString> boxes[] = {
      {txt_p_qty_, QString::number(b.qty)}, {txt_p_fqty_, QString::number(b.free)},
      {txt_p_rate_, two(b.p_rate)},         {txt_p_tax_, two(b.p_tax)},
      {txt_p_excise_, two(b.excise)},       {txt_mrp_, two(b.mrp)},
      {txt_mrp_in_, two(b.mrp_in)},         {txt_s_rate1_, two(b.s_rate1)},
      {txt_s_rate2_, two(b.s_rate2)},       {txt_disc_, two(b.disc)}};
  for (const auto& [box, text] : boxes) box->setText(text);
  (b.inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  txt_schm_percent_->setText(two(b.scheme_disc));
  // Written after txt_schm_percent_, whose change puts a computed sale percent into this box.
  txt_schm_s_percent_->setText(two(b.scheme_sale_percent));
  txt_tax_rate_->setText(two(b.tax_rate));
  // Takes the entries as numbered from 1 in list order: type 2 selects index 1, and 0 gives -1, no
  // selection, which read_batch reads back as 0.
  combo_inv_type_->setCurrentIndex(b.tax_type - 1);
  combo_stock_type_->setCurrentIndex(b.stk_status - 1);
  if (b.rack)
    if (const int i = combo_rak_->findData(*b.rack); i >= 0) combo_rak_->setCurrentIndex(i);
  tex_->setText(document::date_text(b.vdate));
  // The questions of MODIFY compare with this product's latest purchase.
  try {
    db::BoundedRead tx(conn_);
    history_ = stock_in::purchase_history(tx, product_code_, trade_);
  } catch (const std::exception&) {
    history_.clear();
  }
  // Makes the loaded line the current one, which MODIFY and DELETE find through current_line.
  g1_->setCurrentCell(row, 0);
  txt_product_->setFocus();
}

}  // namespace pelm::opening_stock
