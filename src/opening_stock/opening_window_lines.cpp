// The opening stock windows: the line rules as the boxes change and are
// left, the product pick with the earlier MRPs and the purchase history,
// ADD, MODIFY, DELETE, the recall and the clearing of the line.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/shared/messages.h"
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
using core::qtext;

QString two(Money m) { return core::money_text(m, 2); }
QString two(Percent p) { return core::percent_text(p, 2); }
std::int64_t whole(const QLineEdit* box) { return static_cast<std::int64_t>(core::leading_number(box->text())); }
QString blank_if_zero(long n) { return n == 0 ? QString() : QString::number(n); }
QString cell(const QTableWidget* g, int row, int col) { return g->item(row, col) ? g->item(row, col)->text() : QString(); }
QString profit_text(const std::optional<Percent>& p) { return p ? two(*p) : QString(kInvalidParameterText); }

const QColor kNoSaleStock(0xFF, 0xC0, 0xC0);  // &HC0C0FF
const QColor kFreeStock(0xC0, 0xFF, 0xC0);    // &HC0FFC0

}  // namespace

void OpeningStockWindow::connect_rules() {
  connect(txt_p_rate_, &QLineEdit::textChanged, this, [this](const QString& text) {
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
    txt_tax_rate_->setText(*next);
    txt_tax_rate_->selectAll();
  }
}

bool OpeningStockWindow::check_on_leave(QLineEdit* box) {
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
    const bool outside = s.fy_start.isValid() && s.fy_end.isValid() && (d < s.fy_start || d > s.fy_end);
    if (d.isValid() && !outside) return true;
    lbl_msg_->setText("INVALID DATE");
    return false;
  }
  return true;
}

void OpeningStockWindow::search_products() {
  if (!product_search_on_) return;
  const QString typed = txt_product_->text();
  if (typed.trimmed().size() < 3) {
    g_->hide();
    g3_->hide();
    combo_mrp_->clear();
    product_code_ = 0;
    txt_pack_->clear();
    return;
  }
  try {
    pqxx::read_transaction tx(conn_);
    picks_ = stock_in::search_products(tx, core::std_text(typed), combo_man_->currentData().toInt(), trade_);
  } catch (const std::exception& e) {
    core::load_failed("THE PRODUCTS", e, this);
    return;
  }
  g_->setUpdatesEnabled(false);
  g_->setRowCount(0);
  for (const auto& p : picks_) {
    const int r = g_->rowCount();
    g_->insertRow(r);
    auto qty = [](const std::optional<long>& q) { return q && *q != 0 ? QString::number(*q) : QString(); };
    const QStringList cells = {qtext(p.name), qtext(p.packing), qty(p.sqty), qty(p.fqty), qty(p.eqty),
                               QString::number(p.mcode), QString::number(p.box), qtext(p.maker)};
    for (int c = 0; c < cells.size(); ++c) g_->setItem(r, c, new QTableWidgetItem(cells[c]));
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
  const int row = std::clamp(g_->currentRow() + step, 0, g_->rowCount() - 1);
  g_->setCurrentCell(row, 0);
}

void OpeningStockWindow::pick_product() {
  if (kind_ == StockKind::Own && combo_rak_->count() > 0) combo_rak_->setCurrentIndex(0);
  if (!g_->isVisible() || picks_.empty() || g_->currentRow() < 0) return;
  const stock_in::PickRow pick = picks_[g_->currentRow()];
  combo_mrp_->clear();
  g_->hide();
  std::vector<stock_in::MrpEntry> mrps;
  try {
    pqxx::read_transaction tx(conn_);
    mrps = stock_in::mrp_list(tx, pick.mcode, trade_);
    history_ = stock_in::purchase_history(tx, pick.mcode, trade_);
  } catch (const std::exception& e) {
    core::load_failed("THE PRODUCT'S EARLIER BATCHES", e, this);
    return;
  }
  product_search_on_ = false;
  product_code_ = pick.mcode;
  txt_product_->setText(qtext(pick.name));
  txt_pack_->setText(qtext(pick.packing));
  if (mrps.empty()) {
    txt_batch_->setFocus();
    return;
  }
  for (const auto& e : mrps) combo_mrp_->addItem(qtext(stock_in::mrp_entry_text(e)), static_cast<qlonglong>(e.lot));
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
  std::optional<stock_in::LotDefaults> d;
  try {
    pqxx::read_transaction tx(conn_);
    d = stock_in::lot_defaults(tx, combo_mrp_->currentData().toLongLong());
  } catch (const std::exception& e) {
    core::load_failed("THE EARLIER BATCH", e, this);
    return;
  }
  if (!d) return;
  txt_mrp_->setText(two(d->mrp));
  txt_mrp_in_->setText(two(d->mrp_in));
  txt_p_rate_->setText(two(d->rate));
  txt_s_rate1_->setText(two(d->s_rate1));
  txt_s_rate2_->setText(two(d->s_rate2));
  txt_p_tax_->setText(two(d->ptax));
  txt_p_excise_->setText(two(d->excise));
  const QString scheme = qtext(d->scheme);
  txt_scheme_->setText(core::money_in(scheme) ? two(*core::money_in(scheme)) : scheme);
  txt_disc_->setText(two(d->disc));
  txt_tax_rate_->setText(two(d->tax_rate));
  txt_schm_percent_->setText(two(d->scheme_disc));
  if (const int i = combo_rak_->findData(d->rack); i >= 0) combo_rak_->setCurrentIndex(i);
  (d->inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  update_mrp_for_tax();
  select_by_number(combo_inv_type_, d->tax_type);
  select_by_number(combo_stock_type_, d->stock_status);
}

void OpeningStockWindow::select_by_number(QComboBox* list, int number) {
  for (int i = 0; i < list->count(); ++i)
    if (entry_number(list->itemText(i)) == number) return list->setCurrentIndex(i);
  list->setCurrentIndex(list->count() - 1);
}

OpeningBatch OpeningStockWindow::read_batch() const {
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
  b.tax_type = combo_inv_type_->currentIndex() >= 0 ? entry_number(combo_inv_type_->currentText()) : 0;
  b.stk_status = combo_stock_type_->currentIndex() >= 0 ? entry_number(combo_stock_type_->currentText()) : 0;
  if (combo_rak_->currentIndex() >= 0) b.rack = combo_rak_->currentData().toInt();
  return b;
}

void OpeningStockWindow::refuse(const LineRefusal& r) {
  lbl_msg_->setText(r.text);
  if (!r.mark.isEmpty())
    if (auto* box = findChild<QLineEdit*>(r.mark)) box->setText("?");
  if (!r.focus.isEmpty())
    if (auto* w = findChild<QWidget*>(r.focus)) w->setFocus();
}

bool OpeningStockWindow::run_checks(LineAction action) {
  const OpeningBatch b = read_batch();
  const LineContext c{kind_, action, core::logon_state().vat_regime, profit_sale_->text()};
  if (auto r = check_before_questions(b, c)) return refuse(*r), false;
  std::optional<LastPurchase> last;
  if (!history_.empty()) last = LastPurchase{history_.front().s_profit.value_or(Percent{}), history_.front().vat};
  for (const auto& q : questions(b, c, last)) {
    const auto answer = core::show_message(
        {q.title, q.text, q.stop_icon ? core::Icon::Critical : core::Icon::Question, core::Buttons::YesNo, {}}, this);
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

void OpeningStockWindow::write_row(int row, const OpeningBatch& b, const QString& product, const QString& pack,
                                   long code, const QString& available_qty, const QString& available_free) {
  auto put = [&](int col, const QString& text) {
    if (auto* item = g1_->item(row, col)) item->setText(text);
    else g1_->setItem(row, col, new QTableWidgetItem(text));
  };
  put(kProduct, product);
  put(kPack, pack);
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
  put(kAvailQty, available_qty);
  put(kAvailFreeQty, available_free);
  for (int c : {kNote, kCheck}) if (!g1_->item(row, c)) put(c, {});
  put(kMcode, QString::number(b.mcode));
  put(kInvCode, QString::number(code));
  const LineCost cost =
      cost_opening_line({b.tax_type, b.qty, b.free, b.mrp, b.p_rate, b.p_tax, b.excise, b.disc, b.scheme_disc});
  put(kBasicValue, two(cost.basic));
  put(kExciseValue, two(cost.excise));
  put(kSubTotal, two(cost.sub_total));
  put(kDiscount, two(cost.discount));
  if (cost.tax) put(kTax, two(*cost.tax));
  if (cost.tax_col_on) put(kTaxColOn, two(*cost.tax_col_on));
  for (int c : {kTax, kTaxColOn}) if (!g1_->item(row, c)) put(c, {});
  put(kTotal, two(cost.total));
  put(kInDate, document::date_text(b.vdate));
}

void OpeningStockWindow::add_batch() {
  if (!run_checks(LineAction::Add)) return;
  const OpeningBatch b = read_batch();
  const StoreResult r = add_opening_batch(conn_, kind_, b, core::logon_state().cur_user_id);
  if (!r.ok) return show_outcome(r);
  combo_accounts_->setEnabled(false);
  g1_->insertRow(g1_->rowCount());
  show_stored_line(g1_->rowCount() - 1, b, r.code);
}

void OpeningStockWindow::modify_batch() {
  if (g1_->rowCount() == 0) return;
  const int row = current_line();
  if (row < 0 || !run_checks(LineAction::Modify)) return;
  const OpeningBatch b = read_batch();
  const long code = cell(g1_, row, kInvCode).toLong();
  const StoreResult r = modify_opening_batch(conn_, kind_, code, b, core::logon_state().cur_user_id);
  if (!r.ok) return show_outcome(r);
  show_stored_line(row, b, code);
}

// The stored batch into its grid line; the boxes are cleared for the next
// line (the discount, and in the own window the taxes, stay).
void OpeningStockWindow::show_stored_line(int row, const OpeningBatch& b, long code) {
  write_row(row, b, txt_product_->text(), txt_pack_->text(), code, blank_if_zero(b.qty), blank_if_zero(b.free));
  clear_line(false);
  txt_product_->setFocus();
}

void OpeningStockWindow::show_outcome(const StoreResult& r) {
  if (r.notice) show_notice(*r.notice);
}

void OpeningStockWindow::delete_batch() {
  if (g1_->rowCount() == 0) return;
  const int row = current_line();
  if (row < 0) return;
  const StoreResult r = delete_opening_batch(conn_, cell(g1_, row, kInvCode).toLong());
  if (!r.ok) return show_outcome(r);  // a batch already gone: the line stays, nothing is said
  if (g1_->rowCount() == 1) {
    g1_->setRowCount(0);
    close_summary();
  } else {
    g1_->removeRow(row);
  }
}

void OpeningStockWindow::recall() {
  if (combo_accounts_->currentIndex() < 0) return txt_product_->setFocus();
  g1_->setRowCount(0);
  std::vector<StoredBatch> batches;
  try {
    pqxx::read_transaction tx(conn_);
    batches = recall_opening_batches(tx, kind_, combo_accounts_->currentData().toInt());
  } catch (const std::exception& e) {
    core::load_failed("THE OPENING STOCK", e, this);
    return;
  }
  if (batches.empty()) {
    if (kind_ == StockKind::Own)
      core::show_message({"Pelm : DATA NOT FOUND", "NO OPENING STOCK FOUND", core::Icon::Information,
                          core::Buttons::Ok, {}}, this);
    else
      core::show_message({"Pelm", "NO OPENIENG STOCK FOUND", core::Icon::None, core::Buttons::Ok, {}}, this);
    return;
  }
  for (const auto& s : batches) {
    const int row = g1_->rowCount();
    g1_->insertRow(row);
    write_row(row, s.batch, s.product, s.packing, s.code, QString::number(s.available_qty),
              QString::number(s.available_free));
    g1_->item(row, kNote)->setText(s.tag);
    g1_->item(row, kCheck)->setText(QString::number(s.checked));
  }
  if (kind_ == StockKind::Own) {
    g1_->setFocus();
    g1_->setCurrentCell(0, 0);
    g1_->selectRow(0);
  }
}

void OpeningStockWindow::load_line(int row) {
  if (row < 0 || row >= g1_->rowCount()) return;
  auto at = [&](int col) { return cell(g1_, row, col); };
  product_search_on_ = true;
  product_code_ = at(kMcode).toInt();
  txt_product_->setText(at(kProduct));
  product_code_ = at(kMcode).toInt();
  txt_pack_->setText(at(kPack));
  txt_batch_->setText(at(kBatch));
  tex_exp_->setText(at(kExp));
  txt_p_qty_->setText(at(kQty));
  txt_p_fqty_->setText(at(kFreeQty));
  txt_p_rate_->setText(at(kRate));
  txt_p_tax_->setText(at(kPTax));
  txt_p_excise_->setText(at(kExcise));
  txt_mrp_->setText(at(kMrp));
  txt_mrp_in_->setText(at(kMrpIn));
  txt_s_rate1_->setText(at(kRate1));
  txt_s_rate2_->setText(at(kRate2));
  txt_disc_->setText(at(kDisc));
  (at(kIncl) == "TRUE" ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  txt_schm_percent_->setText(at(kPSchDis));
  txt_schm_s_percent_->setText(at(kSSchDis));
  txt_tax_rate_->setText(at(kVat));
  combo_inv_type_->setCurrentIndex(at(kTaxType).toInt() - 1);
  combo_stock_type_->setCurrentIndex(at(kStockType).toInt() - 1);
  if (const int i = combo_rak_->findData(at(kShortQty).toInt()); i >= 0) combo_rak_->setCurrentIndex(i);
  tex_->setText(at(kInDate));
  // The questions of MODIFY compare with this product's latest purchase.
  try {
    pqxx::read_transaction tx(conn_);
    history_ = stock_in::purchase_history(tx, product_code_, trade_);
  } catch (const std::exception&) {
    history_.clear();
  }
  g1_->setCurrentCell(row, 0);
  txt_product_->setFocus();
}

void OpeningStockWindow::clear_line(bool clear_discount) {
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
