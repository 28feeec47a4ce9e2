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
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "purchase/stock_in_costing.h"

namespace pelm::purchase {

namespace {

std::string text(const QLineEdit* b) { return b->text().toStdString(); }
Money money_of(const QLineEdit* b) { return leading_money(text(b)); }
Percent percent_of(const QLineEdit* b) { return leading_percent(text(b)); }
QString q(const std::string& s) { return QString::fromStdString(s); }
QString money_text(Money m) { return q(m.to_string(2)); }
QString percent_text(Percent p) { return q(p.to_string(2)); }
int leading_code(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentText().section('.', 0, 0).toInt(); }

QString cell(const QTableWidget* g, int row, int col) {
  auto* it = g->item(row, col);
  return it ? it->text() : QString();
}
void set_cell(QTableWidget* g, int row, int col, const QString& value) {
  if (col >= g->columnCount()) return;
  g->setItem(row, col, new QTableWidgetItem(value));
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

void PurchaseWindow::write_row(int row, const PurchaseLine& l, long code, const QString& product, const QString& pack) {
  auto* g1 = lines_grid();
  const bool agent = kind_ == PurchaseKind::Agent;
  set_cell(g1, row, kProduct, product);
  set_cell(g1, row, kPack, pack);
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
  set_cell(g1, row, kNote, q(l.note));
  set_cell(g1, row, kCheck, chk1_->isChecked() ? "TRUE" : "FALSE");
  set_cell(g1, row, kMcode, QString::number(l.mcode));
  if (code > 0) set_cell(g1, row, kInvCode, QString::number(code));
}

void PurchaseWindow::cost_row(int row) {
  auto* g1 = lines_grid();
  const auto m = [&](int c) { return leading_money(cell(g1, row, c).toStdString()); };
  const auto p = [&](int c) { return leading_percent(cell(g1, row, c).toStdString()); };
  StockInLineInput in;
  in.tax_type = cell(g1, row, kTaxType).toInt();
  in.qty = leading_whole(cell(g1, row, kPQty).toStdString());
  in.free = leading_whole(cell(g1, row, kPFQty).toStdString());
  in.mrp = m(kMrpForTax);
  in.rate = m(kPRate);
  in.ptax = p(kPTax);
  in.excise = m(kExcise);
  in.disc = p(kDisc);
  in.scheme = p(kPSchDis);
  in.excise_in_trp_base = kind_ == PurchaseKind::Own;
  const auto cost = cost_stock_in_line(in);
  set_cell(g1, row, kBasicValue, money_text(cost.basic));
  set_cell(g1, row, kExciseValue, money_text(cost.excise));
  set_cell(g1, row, kSubTotal, money_text(cost.sub_total));
  set_cell(g1, row, kDiscount, money_text(cost.discount));
  if (cost.tax) set_cell(g1, row, kTax, money_text(*cost.tax));
  if (cost.tax_col_on) set_cell(g1, row, kTaxColOn, money_text(*cost.tax_col_on));
  set_cell(g1, row, kTotal, money_text(cost.total));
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
  auto* g1 = lines_grid();
  const int row = g1->rowCount();
  g1->setRowCount(row + 1);
  write_row(row, *line, code, txt_product_->text(), txt_pack_->text());
  set_cell(g1, row, kAQty, line->qty ? QString::number(line->qty) : QString());
  set_cell(g1, row, kAFQty, line->free ? QString::number(line->free) : QString());
  cost_row(row);
  clear_line_fields();
  txt_product_->setFocus();
}

void PurchaseWindow::modify_line() {
  auto* g1 = lines_grid();
  if (g1->rowCount() == 0 || g1->currentRow() < 0) return;
  if (!check_line(false)) return;
  const int row = g1->currentRow();
  const long code = cell(g1, row, kInvCode).toLong();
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
  write_row(row, *line, 0, txt_product_->text(), txt_pack_->text());
  cost_row(row);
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
    delete_purchase_line(conn_, cell(g1, row, kInvCode).toLong());
  } catch (const document::LineRefused& e) {
    core::show_message({q(e.title()), q(e.text()), core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  } catch (const std::exception& e) {
    core::show_db_failure(e, "DATA CAN NOT BE UPDATED. TRY AGAIN.", this);
    return;
  }
  g1->removeRow(row);
  if (pur_sum_ && pur_sum_->isVisible()) {
    if (g1->rowCount() == 0) pur_sum_->close();
    else show_line_summary();
  }
}

void PurchaseWindow::take_back_row(int row) {
  auto* g1 = lines_grid();
  if (row < 0 || row >= g1->rowCount()) return;
  if (pur_sum_) pur_sum_->close();
  product_typing_ = false;
  txt_product_->setProperty("mcode", cell(g1, row, kMcode).toInt());
  txt_product_->setText(cell(g1, row, kProduct));
  txt_pack_->setText(cell(g1, row, kPack));
  txt_batch_->setText(cell(g1, row, kBatch));
  tex_exp_->setText(document::month_text(document::month_of(cell(g1, row, kExp))));
  const std::pair<QLineEdit*, int> boxes[] = {
      {txt_p_qty_, kPQty},      {txt_p_fqty_, kPFQty},  {txt_p_rate_, kPRate},   {txt_p_tax_, kPTax},
      {txt_p_excise_, kExcise}, {txt_mrp_in_, kMrpIncl}, {txt_s_rate1_, kRate1}, {txt_s_rate2_, kRate2},
      {txt_disc_, kDisc},       {txt_schm_percent_, kPSchDis}, {txt_schm_s_percent_, kSSchDis},
      {txt_tax_rate_, kVat}};
  for (const auto& [b, c] : boxes) b->setText(cell(g1, row, c));
  (cell(g1, row, kIncl) == "TRUE" ? opt_inclusive_ : opt_exclusive_)->setChecked(true);
  // The MRP for tax as the line holds it (the VAT box's change derived it again).
  txt_mrp_->setText(cell(g1, row, kMrpForTax));
  if (kind_ == PurchaseKind::Own) txt_scheme_->setText(cell(g1, row, kScheme));
  combo_inv_type_->setCurrentIndex(cell(g1, row, kTaxType).toInt() - 1);
  combo_stock_type_->setCurrentIndex(cell(g1, row, kStockType).toInt() - 1);
  if (int i = combo_rak_->findData(cell(g1, row, kRack).toInt()); i >= 0) combo_rak_->setCurrentIndex(i);
  if (kind_ == PurchaseKind::Own) txt_tag1_->setText(cell(g1, row, kNote));
  else txt_tag_->setText(cell(g1, row, kNote));
  chk1_->setChecked(cell(g1, row, kCheck) == "TRUE");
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
    picks_ = purchase::search_products(tx, typed.toStdString(), combo_man_->currentData().toInt(),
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
  auto* g1 = lines_grid();
  std::vector<ClassLine> lines;
  for (int r = 0; r < g1->rowCount(); ++r) {
    const auto m = [&](int c) { return leading_money(cell(g1, r, c).toStdString()); };
    lines.push_back({leading_percent(cell(g1, r, kVat).toStdString()), cell(g1, r, kTaxType).toInt(), m(kBasicValue),
                     m(kExciseValue), m(kDiscount), m(kTax), m(kTaxColOn)});
  }
  return total_by_vat_class(lines);
}

void PurchaseWindow::show_line_summary() {
  auto* g1 = lines_grid();
  if (g1->rowCount() == 0) return;
  if (!pur_sum_) pur_sum_ = new PurchaseSummaryPopup(core::logon_state().vat_regime);
  const int row = std::max(0, g1->currentRow());
  std::vector<QString> cells;
  for (int c = 0; c < g1->columnCount(); ++c) cells.push_back(cell(g1, row, c));
  pur_sum_->fill(this, cells, class_totals(),
                 [this] { delete_line(); }, [this] { focus_heads(); });
  pur_sum_->show();
  pur_sum_->raise();
}

void PurchaseWindow::save() {
  if (pur_sum_) pur_sum_->close();
  auto* g1 = lines_grid();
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
  for (int r = 0; r < g1->rowCount(); ++r) {
    bill.lots.push_back(cell(g1, r, kInvCode).toLong());
    if (cell(g1, r, kTaxType).toInt() > 2) bill.has_mrp_tax_lines = true;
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
  lines_grid()->setRowCount(0);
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

void PurchaseWindow::add_lot_row(const pqxx::row& lot, const QString& name, const QString& pack) {
  PurchaseLine l;
  l.mcode = lot["mcode"].as<int>();
  l.batch = lot["batch"].c_str();
  if (!lot["exp_dt"].is_null()) l.expiry = QDate::fromString(lot["exp_dt"].c_str(), Qt::ISODate);
  l.qty = lot["p_sqty"].as<long>();
  l.free = lot["p_fqty"].as<long>();
  l.rate = lot["p_rate"].as<Money>();
  l.s_rate1 = lot["s_rate1"].as<Money>();
  l.s_rate2 = lot["s_rate2"].as<Money>();
  l.mrp = lot["mrp"].as<Money>();
  l.mrp_in = lot["mrp_in"].as<Money>();
  l.inclusive = lot["incl"].as<int>() == 1;
  l.scheme = lot["scheme"].c_str();
  l.excise = lot["p_excise"].as<Money>();
  l.ptax = lot["p_tax"].as<Percent>();
  l.disc = lot["disc"].as<Percent>();
  l.tax_rate = lot["tax_rate"].as<Percent>();
  l.scheme_disc = lot["schm_disc"].as<Percent>();
  l.sale_scheme_percent = lot["schm_s_percent"].as<Percent>();
  l.note = lot["tag"].c_str();
  l.tax_type = lot["tax_type"].as<int>();
  l.stock_status = lot["stk_status"].as<int>();
  l.rack = lot["rak_id"].as<int>();
  auto* g1 = lines_grid();
  const int row = g1->rowCount();
  g1->setRowCount(row + 1);
  write_row(row, l, lot["code"].as<long>(), name, pack);
  set_cell(g1, row, kCheck, lot["checked"].as<int>() ? "TRUE" : "FALSE");
  const long a = lot["a_sqty"].as<long>(), af = lot["a_fqty"].as<long>();
  set_cell(g1, row, kAQty, a ? QString::number(a) : QString());
  set_cell(g1, row, kAFQty, af ? QString::number(af) : QString());
  cost_row(row);
}

bool PurchaseWindow::recover_lines() {
  const auto holder = purchase_holder(core::logon_state().cur_user_id, kind_);
  int vno = 0, supplier = 0;
  try {
    pqxx::read_transaction tx(conn_);
    const auto lots = document::unsaved_lines(tx, document::LineTable::Inventory, holder);
    if (lots.empty()) return false;
    for (const auto& lot : lots) {
      auto product = tx.exec_params("select upper(mname), packing from medicines where mcode = $1",
                                    lot["mcode"].as<int>());
      add_lot_row(lot, product.empty() ? QString() : QString(product[0][0].c_str()),
                  product.empty() ? QString() : QString(product[0][1].c_str()));
    }
    const auto& first = lots[0];
    vno = first["vno"].as<int>();
    supplier = first["supcode"].as<int>();
    if (std::string bill = first["pur_bill_no"].c_str(); bill != "-") txt_bill_no_->setText(q(bill));
    if (!first["pur_bill_dt"].is_null())
      tex1_->setText(document::date_text(QDate::fromString(first["pur_bill_dt"].c_str(), Qt::ISODate)));
    if (!first["vdate"].is_null())
      tex_->setText(document::date_text(QDate::fromString(first["vdate"].c_str(), Qt::ISODate)));
  } catch (const std::exception& e) {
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
