// The purchase window's product pick (the list `g` under the product box,
// the product's earlier MRPs in `combo_mrp` and its purchase history `g3`),
// the defaults taken from an earlier lot, and the live figures of the line
// panel (MRP for tax, margin, sale scheme per cent).
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "purchase/purchase_window.h"
#include "purchase/purchase_window_parts.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {

using namespace stock_in;
using namespace parts;

namespace {
// Carries a purchase line from typed product text to filled-in rates. Typing searches the products
// into `picks_` and the list `g_`; picking a row stores the product's code in the "mcode"
// property, loads its earlier lots into `combo_mrp_` and shows `history_` in `g3_`; activating an
// MRP copies that lot's values into the boxes. Those writes fire the same textChanged slots as
// typing, so the live figures follow, and the order of writes matters. `product_typing_` keeps a
// name written by the program from starting a search.
Money money_of(const QLineEdit* b) { return leading_money(text_of(b)); }
Percent percent_of(const QLineEdit* b) { return leading_percent(text_of(b)); }
QString money_text(Money m) { return q(m.to_string(2)); }
QString percent_text(Percent p) { return q(p.to_string(2)); }
}  // namespace

void PurchaseWindow::connect_live_figures() {
  connect(txt_mrp_in_, &QLineEdit::textChanged, this, &PurchaseWindow::update_mrp_for_tax);
  connect(txt_tax_rate_, &QLineEdit::textChanged, this, &PurchaseWindow::update_mrp_for_tax);
  // QRadioButton emits clicked for the user only, not for setChecked, so code that sets these
  // buttons must call update_mrp_for_tax itself.
  connect(opt_inclusive_, &QRadioButton::clicked, this, &PurchaseWindow::update_mrp_for_tax);
  connect(opt_exclusive_, &QRadioButton::clicked, this, &PurchaseWindow::update_mrp_for_tax);
  connect(txt_p_rate_, &QLineEdit::textChanged, this, [this] {
    // In the agent window the second sale rate mirrors the purchase rate at each change.
    if (kind_ == PurchaseKind::Agent) txt_s_rate2_->setText(txt_p_rate_->text());
    update_margin();
  });
  connect(txt_disc_, &QLineEdit::textChanged, this, &PurchaseWindow::update_margin);
  connect(txt_s_rate1_, &QLineEdit::textChanged, this, [this] {
    update_margin();
    update_sale_scheme();
  });
  connect(txt_schm_percent_, &QLineEdit::textChanged, this, &PurchaseWindow::update_sale_scheme);
  connect(txt_product_, &QLineEdit::textChanged, this, &PurchaseWindow::search_products);
  // activated fires on a user's choice only, so refilling or clearing the list loads no lot. It
  // also fires when the current entry is chosen again.
  connect(combo_mrp_, qOverload<int>(&QComboBox::activated), this, &PurchaseWindow::take_defaults_from_lot);
  for (QLineEdit* b : {txt_p_rate_, txt_p_tax_})
    connect(b, &QLineEdit::editingFinished, this, [b] { b->setText(q(leading_money(text_of(b)).to_string(2))); });
}

void PurchaseWindow::update_mrp_for_tax() {
  const auto mrp = derive_mrp_for_tax(money_of(txt_mrp_in_), opt_inclusive_->isChecked(), percent_of(txt_tax_rate_),
                                      core::logon_state().vat_regime);
  // Without a derived value the box keeps what it holds.
  if (mrp) txt_mrp_->setText(money_text(*mrp));
}

void PurchaseWindow::update_margin() {
  if (margin_not_begun(money_of(txt_p_rate_), money_of(txt_s_rate1_))) return profit_sale_->clear();
  const auto strict = [](const QLineEdit* b) { return is_number(text_of(b)); };
  // The money and percent helpers parse leniently, so purchase rate and excise must also pass
  // is_number before a margin is shown. Discount and sale rate get no such check.
  if (!strict(txt_p_rate_) || !strict(txt_p_excise_)) return profit_sale_->setText(kInvalidParameterText);
  profit_sale_->setText(q(margin_text(
      live_margin(money_of(txt_p_rate_), percent_of(txt_disc_), money_of(txt_p_excise_), money_of(txt_s_rate1_)))));
}

void PurchaseWindow::update_sale_scheme() {
  txt_schm_s_percent_->setText(
      percent_text(sale_scheme_percent(money_of(txt_p_rate_), percent_of(txt_schm_percent_), money_of(txt_s_rate1_))));
}

void PurchaseWindow::search_products() {
  if (!product_typing_) return;
  const QString typed = txt_product_->text();
  // Blanks at the ends do not count: " ab " has two characters and clears the pick, including the
  // product code, while a longer text is searched untrimmed.
  if (typed.trimmed().size() < 3) {
    g_->hide();
    g3_->hide();
    combo_mrp_->clear();
    txt_product_->setProperty("mcode", 0);
    txt_pack_->clear();
    return;
  }
  const auto found = core::read(this, conn_, "THE PRODUCTS", [&](auto& tx) {
    return stock_in::search_products(tx, typed.toStdString(), combo_man_->currentData().toInt(), kind_);
  });
  // After a failed read the old rows and `picks_` stay, still matching each other.
  if (!found) return;
  // pick_product uses the row number as an index into `picks_`, so the rows must be rebuilt from
  // it in the same order.
  picks_ = *found;
  g_->setUpdatesEnabled(false);
  g_->setRowCount(0);
  // An absent quantity shows blank, a stored zero shows "0".
  const auto qty = [](const std::optional<long>& v) { return v ? QString::number(*v) : QString(); };
  for (const auto& p : picks_) {
    const int r = g_->rowCount();
    g_->insertRow(r);
    const QString cells[] = {q(p.name), q(p.packing), qty(p.sqty), qty(p.fqty), qty(p.eqty),
                             QString::number(p.mcode), QString::number(p.box), q(p.maker), QString()};
    for (int c = 0; c < 9; ++c) g_->setItem(r, c, new QTableWidgetItem(cells[c]));
    // Green: free goods to sell; red: nothing to sell.
    if (p.fqty) g_->item(r, 0)->setBackground(QColor(0xC0, 0xFF, 0xC0));
    else if (!p.sqty) g_->item(r, 0)->setBackground(QColor(0xFF, 0xC0, 0xC0));
  }
  if (!picks_.empty()) {
    g_->setCurrentCell(0, 0);
    const QPoint at = txt_product_->mapTo(this, QPoint(0, txt_product_->height()));
    // The list reaches the window's right edge but is at least 300 wide; its height stops at 466
    // (7000 / 15 in whole numbers) or the window's foot.
    g_->setGeometry(at.x(), at.y(), std::max(300, width() - at.x()), std::min(7000 / 15, height() - at.y()));
    g_->raise();
    g_->show();
  }
  g_->setUpdatesEnabled(true);
}

void PurchaseWindow::pick_product() {
  // With no list open the call just moves the focus to the next field.
  if (!g_->isVisible()) {
    focusNextChild();
    return;
  }
  const int r = g_->currentRow();
  if (r < 0 || r >= static_cast<int>(picks_.size())) return;
  const PickRow pick = picks_[r];
  // Emptied before the read, so that a failure cannot leave another product's lots beside this
  // pick. The product list then stays open for another try.
  g3_->setRowCount(0);
  combo_mrp_->clear();
  const auto earlier = core::read(this, conn_, "THE PRODUCT'S LOTS", [&](auto& tx) { return earlier_lots(tx, pick.mcode, kind_); });
  if (!earlier) return;
  const std::vector<MrpEntry>& mrps = earlier->mrps;
  history_ = earlier->history;
  g_->hide();
  // Must come before the setText below, whose textChanged would otherwise run search_products on
  // the full name.
  product_typing_ = false;
  txt_product_->setText(q(pick.name));
  txt_pack_->setText(q(pick.packing));
  txt_product_->setProperty("mcode", pick.mcode);
  // The product brings its own rack; one without a rack of the list keeps
  // the rack chosen for the line before.
  if (const int i = combo_rak_->findData(pick.rack); pick.rack > 0 && i >= 0) combo_rak_->setCurrentIndex(i);
  // The batch and expiry preset follow the product picked: a product
  // without expiry takes "N.A." and five years on.
  if (kind_ == PurchaseKind::Own) {
    if (pick.exp_app == 0) {
      txt_batch_->setText("N.A.");
      tex_exp_->setText(document::month_text(QDate::currentDate().addMonths(60)));
    } else {
      txt_batch_->clear();
      tex_exp_->clear();
    }
  }
  if (mrps.empty()) {
    txt_batch_->setFocus();
    return;
  }
  for (const auto& e : mrps) combo_mrp_->addItem(q(mrp_entry_text(e)), static_cast<qlonglong>(e.lot));
  // Qt selects the first entry added to an empty list; -1 undoes that, so no MRP appears chosen
  // before the user picks one.
  combo_mrp_->setCurrentIndex(-1);
  show_history();
  combo_mrp_->setFocus();
}

void PurchaseWindow::show_history() {
  g3_->setUpdatesEnabled(false);
  g3_->setRowCount(0);
  for (const auto& h : history_) {
    const int r = g3_->rowCount();
    g3_->insertRow(r);
    const QString p_profit = h.p_profit ? percent_text(*h.p_profit) : kInvalidParameterText;
    const QString s_profit = h.s_profit ? percent_text(*h.s_profit) : kInvalidParameterText;
    const QString cells[] = {p_profit, s_profit, q(h.bill_no), document::date_text(h.bill_date), q(h.scheme),
                             q(shortest(h.scheme_disc)), q(shortest(h.disc)), q(shortest(h.rate)),
                             q(shortest(h.s_rate)), q(shortest(h.excise)), q(shortest(h.vat))};
    for (int c = 0; c < 11; ++c) g3_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  auto* g1 = lines_grid();
  // Laid over the lines grid from its top left corner, 673 wide for own purchases and 466
  // otherwise, at most 200 high.
  g3_->setGeometry(g1->mapTo(this, QPoint(0, 0)).x(), g1->mapTo(this, QPoint(0, 0)).y(),
                   (kind_ == PurchaseKind::Own ? 10100 : 7000) / 15, std::min(g1->height(), 200));
  g3_->raise();
  g3_->show();
  g3_->setUpdatesEnabled(true);
}

void PurchaseWindow::take_defaults_from_lot() {
  const auto read = core::read(this, conn_, "THE LOT", [&](auto& tx) { return lot_defaults(tx, combo_mrp_->currentData().toLongLong()); });
  // The outer optional is empty when the read failed, the inner one when it gave no defaults;
  // either way the boxes stay untouched.
  if (!read || !*read) return;
  const LotDefaults* d = &**read;
  txt_mrp_->setText(money_text(d->mrp));
  txt_mrp_in_->setText(money_text(d->mrp_in));
  txt_p_rate_->setText(money_text(d->rate));
  txt_s_rate1_->setText(money_text(d->s_rate1));
  // Has to follow the purchase rate, because in the agent window that write copies itself into
  // this box.
  txt_s_rate2_->setText(money_text(d->s_rate2));
  txt_p_tax_->setText(percent_text(d->ptax));
  txt_p_excise_->setText(money_text(d->excise));
  txt_scheme_->setText(q(d->scheme));
  txt_disc_->setText(percent_text(d->disc));
  txt_tax_rate_->setText(percent_text(d->tax_rate));
  txt_schm_percent_->setText(percent_text(d->scheme_disc));
  if (int i = combo_rak_->findData(d->rack); i >= 0) combo_rak_->setCurrentIndex(i);
  (d->inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  // setChecked emits no clicked, and the earlier writes ran the calculation with the old tax
  // choice, so the MRP for tax is worked out again once everything is in place.
  update_mrp_for_tax();
  // Entries are matched by the number before their first dot, so "2.X" answers to code 2. An
  // unmatched code selects the last entry.
  const auto select_code = [](QComboBox* c, int code) {
    for (int i = 0; i < c->count(); ++i)
      if (c->itemText(i).section('.', 0, 0).toInt() == code) return c->setCurrentIndex(i);
    c->setCurrentIndex(c->count() - 1);
  };
  select_code(combo_inv_type_, d->tax_type);
  select_code(combo_stock_type_, d->stock_status);
}

}  // namespace pelm::purchase
