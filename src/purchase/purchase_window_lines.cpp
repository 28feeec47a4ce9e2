// The purchase window's line panel (ADD, MODIFY, DELETE, taking a row back),
// the product pick, the live figures, the account heads and SAVE.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "core/shared/db_failure.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "document/document_checks.h"
#include "platform/db/db_error.h"
#include "platform/money/money_sql.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_saving.h"
#include "purchase/purchase_summary.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {

// The stock-in line rules and product pick the windows show.
using namespace stock_in;

namespace {

std::string text(const QLineEdit* b) { return b->text().toStdString(); }
Money money_of(const QLineEdit* b) { return leading_money(text(b)); }
Percent percent_of(const QLineEdit* b) { return leading_percent(text(b)); }
QString q(const std::string& s) { return QString::fromStdString(s); }
QString money_text(Money m) { return q(m.to_string(2)); }
QString percent_text(Percent p) { return q(p.to_string(2)); }
int leading_code(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentText().section('.', 0, 0).toInt(); }

void set_cell(QTableWidget* g, int row, int col, const QString& value) {
  if (col >= g->columnCount()) return;
  g->setItem(row, col, new QTableWidgetItem(value));
}

// The grid's figures of a line: the stock-in costing of the window's kind.
StockInLineCost cost_of(const PurchaseLine& l, PurchaseKind kind) {
  StockInLineInput in;
  in.tax_type = l.tax_type;
  in.qty = l.qty;
  in.free = l.free;
  in.mrp = l.mrp;
  in.rate = l.rate;
  in.ptax = l.ptax;
  in.excise = l.excise;
  in.disc = l.disc;
  in.scheme = l.scheme_disc;
  in.excise_in_trp_base = kind == PurchaseKind::Own;
  return cost_stock_in_line(in);
}

core::Answer ask(QWidget* parent, const QString& title, const QString& text, core::Icon icon) {
  return core::show_message({title, text, icon, core::Buttons::YesNo, {}}, parent);
}

}  // namespace

// ---- the line panel ----------------------------------------------------------

void PurchaseWindow::refuse(QWidget* field, const QString& message, bool question_mark) {
  if (!message.isEmpty()) lbl_msg_->setText(message);
  if (question_mark)
    if (auto* b = qobject_cast<QLineEdit*>(field)) b->setText("?");
  field->setFocus();
}

bool PurchaseWindow::validate_line() {
  const int regime = core::logon_state().vat_regime;
  const bool agent = kind_ == PurchaseKind::Agent;
  const Money mrp = money_of(txt_mrp_), mrp_in = money_of(txt_mrp_in_);
  const Percent vat = percent_of(txt_tax_rate_);
  const auto is = [&](const char* r) { return vat == Percent::parse(r).value(); };
  if (txt_batch_->text().trimmed().isEmpty()) return refuse(txt_batch_, "INVALID BATCH NO.", true), true;
  if (!document::month_of(tex_exp_->text()).isValid()) return refuse(tex_exp_, "INVALID EXPIRY."), true;
  if (leading_whole(text(txt_p_qty_)) + leading_whole(text(txt_p_fqty_)) < 1)
    return refuse(txt_p_qty_, "INVALID QUANTITY."), true;
  if (const auto line = read_line(); !guarded_line_cost(kind_, *line))
    return refuse(findChild<QWidget*>(oversized_box(*line)), document::kInvalidDataText), true;
  if (mrp.is_zero()) return refuse(txt_mrp_, "INVALID MRP.", true), true;
  if (mrp_in.is_zero() || mrp > mrp_in) {
    txt_mrp_in_->setText("?");
    return refuse(txt_mrp_, "INVALID INCLUSIVE MRP."), true;
  }
  if (money_of(txt_s_rate1_).is_zero()) return refuse(txt_s_rate1_, "INVALID SALE RATE.", true), true;
  if (combo_inv_type_->currentIndex() < 0) return refuse(combo_inv_type_, "INVALID SELECTION"), true;
  if (combo_stock_type_->currentIndex() < 0) return refuse(combo_stock_type_, "INVALID SELECTION"), true;
  if (combo_rak_->currentIndex() < 0) return refuse(combo_rak_, "INVALID SELECTION"), true;
  if (!agent && regime == 1 && !(is("0") || is("5") || is("4") || is("13.5"))) return refuse(txt_tax_rate_, {}), true;
  if (!agent && regime == 2 && !(is("0") || is("5") || is("12.5"))) return refuse(txt_tax_rate_, {}), true;
  return false;
}

// The checks and questions of ADD (adding) and MODIFY; true when the line
// may be written.
bool PurchaseWindow::check_line(bool adding) {
  const bool agent = kind_ == PurchaseKind::Agent;
  if (agent && combo_stock_type_->currentIndex() < 12) {
    combo_stock_type_->setFocus();
    return false;
  }
  if (adding) {
    if (combo_accounts_->currentIndex() < 0) return refuse(combo_accounts_, "INVALID CUSTOMER NAME"), false;
    if (!document::date_of(tex1_->text()).isValid()) return refuse(tex1_, "INVALID DATE"), false;
    if (!document::date_of(tex_->text()).isValid()) return refuse(tex_, "INVALID DATE"), false;
  }
  if (txt_product_->property("mcode").toInt() == 0) return refuse(txt_product_, "INVALID PRODUCT", true), false;
  const Percent vat = percent_of(txt_tax_rate_);
  const auto is = [&](const char* r) { return vat == Percent::parse(r).value(); };
  if (!agent && core::logon_state().vat_regime == 3 && !(is("0") || is("5") || is("14")))
    return refuse(txt_tax_rate_, "INVALID TAX RATE", true), false;
  if (adding && validate_line()) return false;
  if (!ask_about_margins(adding)) return false;
  if (!adding && validate_line()) return false;
  return true;
}

bool PurchaseWindow::ask_about_margins(bool adding) {
  const bool agent = kind_ == PurchaseKind::Agent;
  const Money margin = leading_money(profit_sale_->text().toStdString());
  if (margin.is_negative()) {
    if (agent) {
      lbl_msg_->setText(adding ? "WARING : NEGETIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED."
                               : "WARNING : NEGATIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.");
      txt_p_rate_->setFocus();
      return false;
    }
    if (ask(this, "Pelm", "NEGATIVE PROFIT MARGINS. PROCEED?", core::Icon::None) != core::Answer::Yes) {
      txt_p_rate_->setFocus();
      return false;
    }
  }
  if (history_.empty()) return true;
  const HistoryRow& last = history_.front();
  const Money last_margin = last.s_profit ? Money::parse(last.s_profit->to_string(2)).value() : Money();
  if (margin != last_margin) {
    const QString text = adding ? "WARING : VARIATIONS IN PROFIT MARGINS.PROCEED? PRESENT MARGINE " +
                                      profit_sale_->text() + " % "
                                : "WANRING : DIFFERENCE IN PROFIT MARGINS. PRESENT MARGINE " + profit_sale_->text() +
                                      " PROCEED?";
    if (ask(this, adding ? "Pelm WARING" : "Pelm WARNING", text, core::Icon::Question) != core::Answer::Yes) {
      if (adding) txt_p_rate_->setFocus();
      return false;
    }
  }
  if (percent_of(txt_tax_rate_) != last.vat) {
    const QString text = adding ? "EARILER TAX RATE AND PRESENT TAX RATE DIFFERS. PROCEED?"
                                : "DIFFERENCE IN PREVIOUS AND PRESENT TAX RATES. PROCEED?";
    if (ask(this, adding ? " Pelm INCOSISTENT DATA" : " Pelm : INCOSISTENT DATA", text, core::Icon::Critical) !=
        core::Answer::Yes) {
      txt_tax_rate_->setFocus();
      return false;
    }
  }
  return true;
}

std::optional<PurchaseLine> PurchaseWindow::read_line() {
  PurchaseLine l;
  l.mcode = txt_product_->property("mcode").toInt();
  l.batch = txt_batch_->text().trimmed().toStdString();
  l.expiry = document::month_of(tex_exp_->text());
  l.qty = leading_whole(text(txt_p_qty_));
  l.free = leading_whole(text(txt_p_fqty_));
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
  l.rack = combo_rak_->currentData().toInt();
  return l;
}

void PurchaseWindow::show_line(int row) {
  auto* g1 = lines_grid();
  const EnteredLine& e = lines_[row];
  const PurchaseLine& l = e.line;
  const bool agent = kind_ == PurchaseKind::Agent;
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
  const StockInLineCost cost = cost_of(l, kind_);
  set_cell(g1, row, kBasicValue, money_text(cost.basic));
  set_cell(g1, row, kExciseValue, money_text(cost.excise));
  set_cell(g1, row, kSubTotal, money_text(cost.sub_total));
  set_cell(g1, row, kDiscount, money_text(cost.discount));
  set_cell(g1, row, kTax, cost.tax ? money_text(*cost.tax) : QString());
  set_cell(g1, row, kTaxColOn, cost.tax_col_on ? money_text(*cost.tax_col_on) : QString());
  set_cell(g1, row, kTotal, money_text(cost.total));
}

void PurchaseWindow::show_lines() {
  auto* g1 = lines_grid();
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
  txt_product_->setProperty("mcode", 0);
  g3_->hide();
  history_.clear();
  combo_mrp_->clear();
  combo_rak_->setCurrentIndex(-1);
  if (kind_ == PurchaseKind::Agent) {
    txt_p_tax_->setText("0.00");
    txt_tax_rate_->setText("0");
  }
}

void PurchaseWindow::add_line() {
  if (!check_line(true)) return;
  const auto line = read_line();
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
    code = add_purchase_line(conn_, kind_, core::logon_state().cur_user_id, header, *line);
  } catch (const std::exception& e) {
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return;
  }
  lines_.push_back({code, txt_product_->text(), txt_pack_->text(), *line, chk1_->isChecked(), line->qty, line->free});
  mark_changed();
  auto* g1 = lines_grid();
  g1->setRowCount(static_cast<int>(lines_.size()));
  show_line(g1->rowCount() - 1);
  clear_line_fields();
  txt_product_->setFocus();
}

void PurchaseWindow::modify_line() {
  auto* g1 = lines_grid();
  if (g1->rowCount() == 0 || g1->currentRow() < 0) return;
  if (!check_line(false)) return;
  const int row = g1->currentRow();
  const long code = lines_[row].code;
  const auto line = read_line();
  try {
    modify_purchase_line(conn_, kind_, core::logon_state().cur_user_id, code, *line);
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
  e.line = *line;
  e.checked = chk1_->isChecked();
  mark_changed();
  show_line(row);
  clear_line_fields();
  txt_product_->setFocus();
}

void PurchaseWindow::delete_line() {
  auto* g1 = lines_grid();
  if (g1->rowCount() == 1 && is_modification_) {
    core::show_message({"Pelm", "LAST ROW IN MODIFICATION CANNOT BE DELETED.", core::Icon::None, core::Buttons::Ok, {}},
                       this);
    return;
  }
  if (g1->rowCount() == 0) return;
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
  lines_.erase(lines_.begin() + row);
  mark_changed();
  g1->removeRow(row);
  if (pur_sum_ && pur_sum_->isVisible()) {
    if (g1->rowCount() == 0) pur_sum_->close();
    else show_line_summary();
  }
}

void PurchaseWindow::take_back_row(int row) {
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
  for (const auto& [b, text] : boxes) b->setText(text);
  (l.inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  // The MRP for tax as the line holds it (the VAT box's change derived it again).
  txt_mrp_->setText(money_text(l.mrp));
  if (kind_ == PurchaseKind::Own) txt_scheme_->setText(q(l.scheme));
  combo_inv_type_->setCurrentIndex(l.tax_type - 1);
  combo_stock_type_->setCurrentIndex(l.stock_status - 1);
  if (int i = combo_rak_->findData(l.rack); i >= 0) combo_rak_->setCurrentIndex(i);
  if (kind_ == PurchaseKind::Own) txt_tag1_->setText(q(l.note));
  else txt_tag_->setText(q(l.note));
  chk1_->setChecked(e.checked);
  // The history MODIFY compares with is that of the product taken back.
  try {
    pqxx::read_transaction tx(conn_);
    history_ = purchase_history(tx, txt_product_->property("mcode").toInt(),
                                kind_ == PurchaseKind::Own ? Trade::Own : Trade::Agent);
  } catch (const std::exception&) {
    history_.clear();
  }
  txt_product_->setFocus();
}

// ---- live figures ----------------------------------------------------------

void PurchaseWindow::connect_live_figures() {
  connect(txt_mrp_in_, &QLineEdit::textChanged, this, &PurchaseWindow::update_mrp_for_tax);
  connect(txt_tax_rate_, &QLineEdit::textChanged, this, &PurchaseWindow::update_mrp_for_tax);
  connect(opt_inclusive_, &QRadioButton::clicked, this, &PurchaseWindow::update_mrp_for_tax);
  connect(opt_exclusive_, &QRadioButton::clicked, this, &PurchaseWindow::update_mrp_for_tax);
  connect(txt_p_rate_, &QLineEdit::textChanged, this, [this] {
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
  connect(combo_mrp_, qOverload<int>(&QComboBox::activated), this, &PurchaseWindow::take_defaults_from_lot);
  for (QLineEdit* b : {txt_p_rate_, txt_p_tax_})
    connect(b, &QLineEdit::editingFinished, this, [b] { b->setText(q(leading_money(text(b)).to_string(2))); });
}

void PurchaseWindow::update_mrp_for_tax() {
  const auto mrp = derive_mrp_for_tax(money_of(txt_mrp_in_), opt_inclusive_->isChecked(), percent_of(txt_tax_rate_),
                                      core::logon_state().vat_regime);
  if (mrp) txt_mrp_->setText(money_text(*mrp));
}

void PurchaseWindow::update_margin() {
  const auto strict = [](const QLineEdit* b) { return is_number(text(b)); };
  if (!strict(txt_p_rate_) || !strict(txt_p_excise_)) return profit_sale_->setText(kInvalidParameterText);
  profit_sale_->setText(q(margin_text(
      live_margin(money_of(txt_p_rate_), percent_of(txt_disc_), money_of(txt_p_excise_), money_of(txt_s_rate1_)))));
}

void PurchaseWindow::update_sale_scheme() {
  txt_schm_s_percent_->setText(
      percent_text(sale_scheme_percent(money_of(txt_p_rate_), percent_of(txt_schm_percent_), money_of(txt_s_rate1_))));
}

// ---- product pick -----------------------------------------------------------

void PurchaseWindow::search_products() {
  if (!product_typing_) return;
  const QString typed = txt_product_->text();
  if (typed.trimmed().size() < 3) {
    g_->hide();
    g3_->hide();
    combo_mrp_->clear();
    txt_product_->setProperty("mcode", 0);
    txt_pack_->clear();
    return;
  }
  try {
    pqxx::read_transaction tx(conn_);
    picks_ = stock_in::search_products(tx, typed.toStdString(), combo_man_->currentData().toInt(),
                                       kind_ == PurchaseKind::Own ? Trade::Own : Trade::Agent);
  } catch (const std::exception& e) {
    core::show_db_failure(e, "THE PRODUCTS COULD NOT BE READ.", this);
    return;
  }
  g_->setUpdatesEnabled(false);
  g_->setRowCount(0);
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
    g_->setGeometry(at.x(), at.y(), std::max(300, width() - at.x()), std::min(7000 / 15, height() - at.y()));
    g_->raise();
    g_->show();
  }
  g_->setUpdatesEnabled(true);
}

void PurchaseWindow::pick_product() {
  if (!g_->isVisible()) {
    focusNextChild();
    return;
  }
  const int r = g_->currentRow();
  if (r < 0 || r >= static_cast<int>(picks_.size())) return;
  const PickRow pick = picks_[r];
  g3_->setRowCount(0);
  combo_mrp_->clear();
  std::vector<MrpEntry> mrps;
  const Trade trade = kind_ == PurchaseKind::Own ? Trade::Own : Trade::Agent;
  try {
    pqxx::read_transaction tx(conn_);
    mrps = mrp_list(tx, pick.mcode, trade);
    history_ = mrps.empty() ? std::vector<HistoryRow>{} : purchase_history(tx, pick.mcode, trade);
  } catch (const std::exception& e) {
    core::show_db_failure(e, "THE PRODUCT'S LOTS COULD NOT BE READ.", this);
    return;
  }
  g_->hide();
  product_typing_ = false;
  txt_product_->setText(q(pick.name));
  txt_pack_->setText(q(pick.packing));
  txt_product_->setProperty("mcode", pick.mcode);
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
  g3_->setGeometry(g1->mapTo(this, QPoint(0, 0)).x(), g1->mapTo(this, QPoint(0, 0)).y(),
                   (kind_ == PurchaseKind::Own ? 10100 : 7000) / 15, std::min(g1->height(), 200));
  g3_->raise();
  g3_->show();
  g3_->setUpdatesEnabled(true);
}

void PurchaseWindow::take_defaults_from_lot() {
  std::optional<LotDefaults> d;
  try {
    pqxx::read_transaction tx(conn_);
    d = lot_defaults(tx, combo_mrp_->currentData().toLongLong());
  } catch (const std::exception& e) {
    core::show_db_failure(e, "THE LOT COULD NOT BE READ.", this);
    return;
  }
  if (!d) return;
  txt_mrp_->setText(money_text(d->mrp));
  txt_mrp_in_->setText(money_text(d->mrp_in));
  txt_p_rate_->setText(money_text(d->rate));
  txt_s_rate1_->setText(money_text(d->s_rate1));
  txt_s_rate2_->setText(money_text(d->s_rate2));
  txt_p_tax_->setText(percent_text(d->ptax));
  txt_p_excise_->setText(money_text(d->excise));
  txt_scheme_->setText(q(d->scheme));
  txt_disc_->setText(percent_text(d->disc));
  txt_tax_rate_->setText(percent_text(d->tax_rate));
  txt_schm_percent_->setText(percent_text(d->scheme_disc));
  if (int i = combo_rak_->findData(d->rack); i >= 0) combo_rak_->setCurrentIndex(i);
  (d->inclusive ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  update_mrp_for_tax();
  const auto select_code = [](QComboBox* c, int code) {
    for (int i = 0; i < c->count(); ++i)
      if (c->itemText(i).section('.', 0, 0).toInt() == code) return c->setCurrentIndex(i);
    c->setCurrentIndex(c->count() - 1);
  };
  select_code(combo_inv_type_, d->tax_type);
  select_code(combo_stock_type_, d->stock_status);
}

// ---- heads, totals and SAVE ----------------------------------------------------

PurchaseHeads PurchaseWindow::read_heads() const {
  PurchaseHeads h;
  for (int i = 0; i < kHeadCount; ++i) h.amount[i] = money_of(head_boxes_[i]);
  h.mrp_tot_4old = money_of(txt_mrp_tot4old_);
  h.mrp_tot_4 = money_of(txt_mrp_tot4_);
  h.mrp_tot_12 = money_of(txt_mrp_tot12_);
  h.debit_act = combo_debit_->currentIndex() < 0 ? 0 : combo_debit_->currentData().toInt();
  h.credit_act = combo_credit_->currentIndex() < 0 ? 0 : combo_credit_->currentData().toInt();
  return h;
}

void PurchaseWindow::update_total() { txt_tot_->setText(money_text(purchase_total(read_heads(), kind_))); }

bool PurchaseWindow::check_head_amount(QLineEdit* b, QComboBox* account, const QString& no_account_text) {
  const Money amount = money_of(b);
  if (amount.is_negative()) {
    lbl_msg_->setText("INVALID VALUE");
    QTimer::singleShot(0, b, [b] { b->setFocus(); });
    return false;
  }
  if (amount > Money() && account->currentIndex() < 0) {
    lbl_msg_->setText(no_account_text);
    QTimer::singleShot(0, account, [account] { account->setFocus(); });
    return false;
  }
  return true;
}

ClassTotals PurchaseWindow::class_totals() const {
  std::vector<ClassLine> lines;
  for (const EnteredLine& e : lines_) {
    const StockInLineCost c = cost_of(e.line, kind_);
    lines.push_back({e.line.tax_rate, e.line.tax_type, c.basic, c.excise, c.discount, c.tax.value_or(Money()),
                     c.tax_col_on.value_or(Money())});
  }
  return total_by_vat_class(lines);
}

void PurchaseWindow::save() {
  if (pur_sum_) pur_sum_->close();
  PurchaseBill bill;
  bill.kind = kind_;
  bill.vno = is_modification_ ? txt_vno_->text().toInt() : 0;
  bill.user = core::logon_state().cur_user_id;
  bill.supplier = combo_accounts_->currentIndex() < 0 ? 0 : combo_accounts_->currentData().toInt();
  bill.bill_no = txt_bill_no_->text().toStdString();
  bill.bill_date = document::date_of(tex1_->text());
  bill.ip_date = document::date_of(tex_->text());
  bill.due_date = document::date_of(tex_due_->text());
  bill.lr_no = txt_lrno_->text().toStdString();
  bill.lr_date = document::date_of(tex_lrdate_->text());
  bill.outside_state = out_state_->isChecked();
  bill.no_accounts = chk_account_->isChecked();
  bill.narration = txt_tag_->text().toStdString();
  bill.heads = read_heads();
  bill.head_codes = head_codes_;
  bill.returns = read_returns();
  for (const EnteredLine& e : lines_) {
    bill.lots.push_back(e.code);
    if (e.line.tax_type > 2) bill.has_mrp_tax_lines = true;
  }
  const auto& ls = core::logon_state();
  if (auto refusal = refused_bill(bill, ls.fy_start, ls.fy_end)) {
    if (kind_ == PurchaseKind::Own && refusal->control != "txt_mrp_tot4") update_total();
    lbl_msg_->setText(q(refusal->text));
    if (pic_creditnotes_->findChild<QWidget*>(q(refusal->control))) show_returns(true);
    if (auto* w = findChild<QWidget*>(q(refusal->control))) w->setFocus();
    return;
  }
  if (kind_ == PurchaseKind::Own) update_total();
  try {
    const SavedPurchase saved = save_purchase(conn_, bill, ls.fy_start, ls.fy_end);
    txt_vno_->setText(QString::number(saved.vno));
  } catch (const std::exception& e) {
    // Nothing was written: the bill stays on the screen to be saved again.
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return;
  }
  reset_screen();
  set_state(document::DocumentState::New);
  combo_accounts_->setFocus();
}

void PurchaseWindow::reset_screen() {
  bill_vno_ = txt_vno_->text().toInt();
  lines_.clear();
  lines_grid()->setRowCount(0);
  hide_rate_summary();
  combo_accounts_->setCurrentIndex(-1);
  combo_accounts_->setEnabled(true);
  combo_bills_->clear();
  for (int h = 0; h < kHeadCount; ++h)
    head_boxes_[h]->setText(h >= static_cast<int>(Head::Debit) ? "" : "0");
  for (QLineEdit* b : {txt_mrp_tot4old_, txt_mrp_tot4_, txt_mrp_tot12_}) b->setText("0");
  txt_tot_->setText("0.00");
  combo_debit_->setCurrentIndex(-1);
  combo_credit_->setCurrentIndex(-1);
  chk_account_->setChecked(false);
  txt_tag_->clear();
  head_codes_ = {};
  txt_vno_->setText("0");
  txt_bill_no_->clear();
  const QString today = document::date_text(QDate::currentDate());
  for (QLineEdit* d : {tex1_, tex_, tex_due_, tex_lrdate_}) d->setText(today);
  txt_lrno_->clear();
  option1_->setChecked(true);
  lbl_msg_->clear();
  reset_returns();
  view_only_ = false;
}

// ---- recovery ----------------------------------------------------------------

void PurchaseWindow::append_lot(const BillLot& b) {
  const pqxx::row& lot = b.lot;
  lines_.push_back({lot["code"].as<long>(), q(b.product), q(b.pack), line_of_lot(lot), lot["checked"].as<int>() != 0,
                    lot["a_sqty"].as<long>(), lot["a_fqty"].as<long>()});
}

bool PurchaseWindow::recover_lines() {
  int vno = 0, supplier = 0;
  try {
    pqxx::read_transaction tx(conn_);
    const auto lots = unsaved_lots(tx, kind_, core::logon_state().cur_user_id);
    if (lots.empty()) return false;
    for (const auto& lot : lots) append_lot(lot);
    show_lines();
    const auto& first = lots[0].lot;
    vno = first["vno"].as<int>();
    supplier = first["supcode"].as<int>();
    if (std::string bill = first["pur_bill_no"].c_str(); bill != "-") txt_bill_no_->setText(q(bill));
    if (!first["pur_bill_dt"].is_null())
      tex1_->setText(document::date_text(QDate::fromString(first["pur_bill_dt"].c_str(), Qt::ISODate)));
    if (!first["vdate"].is_null())
      tex_->setText(document::date_text(QDate::fromString(first["vdate"].c_str(), Qt::ISODate)));
  } catch (const std::exception& e) {
    lines_.clear();
    lines_grid()->setRowCount(0);
    core::load_failed("THE UNSAVED PURCHASE LINES", e, this);
    return false;
  }
  // The lines were entered for this supplier: the list stays on it.
  if (int i = combo_accounts_->findData(supplier); i >= 0) combo_accounts_->setCurrentIndex(i);
  txt_vno_->setText(QString::number(vno));
  if (vno > 0) set_state(document::DocumentState::Modification);
  combo_accounts_->setEnabled(false);
  QTimer::singleShot(0, this, [this] {
    core::show_message({"Pelm", "UN SAVED PURCHASE ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
  });
  after_recovery(vno, supplier);
  return true;
}

}  // namespace pelm::purchase
