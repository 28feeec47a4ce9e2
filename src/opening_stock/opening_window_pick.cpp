// The opening stock windows' product pick: the list `g` under the product
// box, the product's earlier MRPs in `combo_mrp` and its purchase history
// `g3`, and the defaults an earlier batch gives the line boxes.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "document/date_boxes.h"
#include "opening_stock/opening_window.h"
#include "stock_in/line_rules.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::opening_stock {

using namespace stock_in;

namespace {

using core::qtext;

// Turns a typed product name into a chosen product and fills the line from an earlier batch.
// search_products lists the matches in g_ and keeps them in picks_; move_pick moves the current
// row and pick_product takes picks_ at that row, so list and vector must match row for row. The
// pick sets product_code_ and history_, which the checks of ADD and MODIFY use, and fills
// combo_mrp_ with earlier lots. Choosing one of those runs take_lot_defaults, which copies its
// rates and taxes into the boxes.
QString two(Money m) { return core::money_text(m, 2); }
QString two(Percent p) { return core::percent_text(p, 2); }
QString profit_text(const std::optional<Percent>& p) { return p ? two(*p) : QString(stock_in::kInvalidParameterText); }

const QColor kNoSaleStock(0xFF, 0xC0, 0xC0);  // &HC0C0FF
const QColor kFreeStock(0xC0, 0xFF, 0xC0);    // &HC0FFC0

}  // namespace

void OpeningStockWindow::search_products() {
  if (!product_search_on_) return;
  const QString typed = txt_product_->text();
  // Spaces around the name do not count: " ab " has two characters and stops here. Shortening a
  // name this far also drops the product already picked.
  if (typed.trimmed().size() < 3) {
    g_->hide();
    g3_->hide();
    combo_mrp_->clear();
    product_code_ = 0;
    txt_pack_->clear();
    return;
  }
  const auto found = core::read(this, conn_, "THE PRODUCTS", [&](auto& tx) {
    return stock_in::search_products(tx, core::std_text(typed), combo_man_->currentData().toInt(), trade_,
                                     Discontinued::Listed);
  });
  if (!found) return;
  picks_ = *found;
  g_->setUpdatesEnabled(false);
  g_->setRowCount(0);
  for (const auto& p : picks_) {
    const int r = g_->rowCount();
    g_->insertRow(r);
    auto qty = [](const std::optional<long>& q) { return q && *q != 0 ? QString::number(*q) : QString(); };
    const QStringList cells = {qtext(p.name), qtext(p.packing), qty(p.sqty), qty(p.fqty), qty(p.eqty),
                               QString::number(p.mcode), QString::number(p.box), qtext(p.maker)};
    for (int c = 0; c < cells.size(); ++c) g_->setItem(r, c, new QTableWidgetItem(cells[c]));
    // Free stock wins: 5 free and none for sale gives kFreeStock. A missing sale quantity counts
    // as zero.
    if (p.fqty && *p.fqty != 0) g_->item(r, 0)->setBackground(kFreeStock);
    else if (!p.sqty || *p.sqty == 0) g_->item(r, 0)->setBackground(kNoSaleStock);
  }
  if (!picks_.empty()) {
    g_->setCurrentCell(0, 0);
    g_->show();
  }
  g_->setUpdatesEnabled(true);
  const QPoint at = txt_product_->mapTo(this, QPoint(0, txt_product_->height()));
  g_->setGeometry(at.x(), at.y(), width() - at.x(), 3550 / 15);
  g_->raise();
}

void OpeningStockWindow::move_pick(int step) {
  if (g_->rowCount() == 0) return;
  // Stops at both ends: in five rows a step of +1 from row 4 stays at 4, and from no current row
  // (-1) it reaches 0.
  const int row = std::clamp(g_->currentRow() + step, 0, g_->rowCount() - 1);
  g_->setCurrentCell(row, 0);
}

void OpeningStockWindow::pick_product() {
  if (kind_ == StockKind::Own && combo_rak_->count() > 0) combo_rak_->setCurrentIndex(0);
  if (!g_->isVisible() || picks_.empty() || g_->currentRow() < 0) return;
  const stock_in::PickRow pick = picks_[g_->currentRow()];
  combo_mrp_->clear();
  g_->hide();
  const auto earlier = core::read(this, conn_, "THE PRODUCT'S EARLIER BATCHES", [&](auto& tx) {
    return stock_in::earlier_lots(tx, pick.mcode, trade_, true);
  });
  // On a failed read the list is already hidden, but the former product code and history stay.
  if (!earlier) return;
  const std::vector<stock_in::MrpEntry>& mrps = earlier->mrps;
  history_ = earlier->history;
  // Must be off before the name is set, or its textChanged would search for the full name and show
  // the list again.
  product_search_on_ = false;
  product_code_ = pick.mcode;
  txt_product_->setText(qtext(pick.name));
  txt_pack_->setText(qtext(pick.packing));
  // history_ is already taken, so the checks have it even though g3_ is not filled on this way
  // out.
  if (mrps.empty()) {
    txt_batch_->setFocus();
    return;
  }
  for (const auto& e : mrps) combo_mrp_->addItem(qtext(stock_in::mrp_entry_text(e)), static_cast<qlonglong>(e.lot));
  // Nothing is preselected, and setting the index from code does not fire activated, so the boxes
  // wait for the user's choice.
  combo_mrp_->setCurrentIndex(-1);
  g3_->setRowCount(0);
  for (const auto& h : history_) {
    const int r = g3_->rowCount();
    g3_->insertRow(r);
    const QStringList cells = {profit_text(h.p_profit), profit_text(h.s_profit), qtext(h.bill_no),
                               document::date_text(h.bill_date), qtext(h.scheme), qtext(stock_in::shortest(h.scheme_disc)),
                               qtext(stock_in::shortest(h.disc)), qtext(stock_in::shortest(h.rate)),
                               qtext(stock_in::shortest(h.s_rate)), qtext(stock_in::shortest(h.excise)),
                               qtext(stock_in::shortest(h.vat))};
    for (int c = 0; c < cells.size(); ++c) g3_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  if (!history_.empty()) {
    g3_->setGeometry(g1_->geometry().x(), g1_->geometry().y(), 7000 / 15, std::min(g1_->height(), 160));
    g3_->show();
    g3_->raise();
  }
  combo_mrp_->setFocus();
}

void OpeningStockWindow::take_lot_defaults() {
  const auto read = core::read(this, conn_, "THE EARLIER BATCH", [&](auto& tx) {
    return stock_in::lot_defaults(tx, combo_mrp_->currentData().toLongLong());
  });
  // Two levels: the outer is empty when the read failed, the inner when the lot gave no defaults.
  if (!read || !*read) return;
  const stock_in::LotDefaults* d = &**read;
  txt_mrp_->setText(two(d->mrp));
  txt_mrp_in_->setText(two(d->mrp_in));
  txt_p_rate_->setText(two(d->rate));
  txt_s_rate1_->setText(two(d->s_rate1));
  txt_s_rate2_->setText(two(d->s_rate2));
  txt_p_tax_->setText(two(d->ptax));
  txt_p_excise_->setText(two(d->excise));
  const QString scheme = qtext(d->scheme);
  // A scheme that reads as an amount gets two decimals, 5 becoming 5.00; other text goes in as it
  // is.
  txt_scheme_->setText(core::money_in(scheme) ? two(*core::money_in(scheme)) : scheme);
  txt_disc_->setText(two(d->disc));
  txt_tax_rate_->setText(two(d->tax_rate));
  // Comes after the rates and the discount, which update_scheme_percent reads when this text
  // changes.
  txt_schm_percent_->setText(two(d->scheme_disc));
  if (const int i = combo_rak_->findData(d->rack); i >= 0) combo_rak_->setCurrentIndex(i);
  (d->inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  // setChecked does not fire clicked, so the MRP rule is called by hand, once the tax rate,
  // txt_mrp_in_ and the tax mode are all in place.
  update_mrp_for_tax();
  select_by_number(combo_inv_type_, d->tax_type);
  select_by_number(combo_stock_type_, d->stock_status);
}

void OpeningStockWindow::select_by_number(QComboBox* list, int number) {
  for (int i = 0; i < list->count(); ++i)
    if (entry_number(list->itemText(i)) == number) return list->setCurrentIndex(i);
  // No match selects the last entry; an empty list gives -1, no selection.
  list->setCurrentIndex(list->count() - 1);
}

}  // namespace pelm::opening_stock
