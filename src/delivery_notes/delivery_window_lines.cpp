// The delivery note window's lines: the product list as the user types, the
// lot list with its automatic allotment, the quantity checks and the
// conversion between a lot's sale and free quantity, ADD, and the totals.
// See delivery_window.h.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/supervisor_prompt.h"
#include "core/settings/cust_options.h"
#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/delivery_window.h"
#include "document/date_boxes.h"
#include "document/document_checks.h"
#include "sale_invoice/invoice_window_parts.h"

namespace pelm::delivery {

using namespace sale::window_parts;

namespace {

QTableWidgetItem* cell(const QString& text, bool right = false) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QString qty_text(long q) { return q == 0 ? QString() : QString::number(q); }

void select(QTableWidget* g, int row) {
  if (row < 0 || row >= g->rowCount()) return;
  g->setCurrentCell(row, 0);
  g->selectRow(row);
  g->scrollToItem(g->item(row, 0), row >= 7 ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

}  // namespace

void DeliveryWindow::clear_line_fields(bool with_trade_discount) {
  for (QLineEdit* b : {txt_packing_, txt_batch_, txt_sqty_, txt_fqty_, txt_rate_, txt_dis2_}) b->clear();
  if (with_trade_discount) txt_dis1_->clear();
  txt_sqty_->setProperty("avail", 0);
  txt_fqty_->setProperty("avail", 0);
  for (QLineEdit* b : {txt_sqty_, txt_fqty_}) {
    b->setEnabled(true);
    b->setStyleSheet({});
  }
  chosen_product_ = chosen_lot_ = -1;
}

void DeliveryWindow::product_changed() {
  clear_line_fields(false);
  if (g2_->isVisible()) {
    g2_->hide();
    return;
  }
  if (txt_product_->text().trimmed().size() >= sale::kSearchFrom) {
    search_products();
  } else {
    g6_->hide();
    g_->hide();
  }
}

void DeliveryWindow::search_products() {
  const QDate d = note_date();
  if (!d.isValid()) return;
  const auto found = core::read(this, conn_, "THE PRODUCT LIST", [&](pqxx::read_transaction& tx) {
    return sale::search_products(tx, txt_product_->text(), d, combo_man_->currentData().toInt());
  });
  if (!found) return;
  products_ = *found;
  customer_panel_ = false;
  g_->setUpdatesEnabled(false);
  g_->setShowGrid(true);
  g_->horizontalHeader()->show();
  g_->setColumnCount(9);
  g_->setHorizontalHeaderLabels(product_headers());
  g_->setRowCount(static_cast<int>(products_.size()));
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    const auto& p = products_[i];
    auto* name = cell(p.name);
    if (p.fqty > 0) name->setBackground(kFreeStock);
    else if (p.sqty <= 0) name->setBackground(kNoStock);
    g_->setItem(i, 0, name);
    g_->setItem(i, 1, cell(p.packing));
    g_->setItem(i, 2, cell(qty_text(p.sqty), true));
    g_->setItem(i, 3, cell(qty_text(p.fqty), true));
    g_->setItem(i, 4, cell(qty_text(p.eqty), true));
    g_->setItem(i, 5, cell(QString::number(p.mcode), true));
    g_->setItem(i, 6, cell(QString::number(p.box), true));
    g_->setItem(i, 7, cell(p.manufacturer));
    g_->setItem(i, 8, cell(p.disc_app ? "1" : "0"));
  }
  g_->setColumnWidth(0, 270);
  g_->setUpdatesEnabled(true);
  if (products_.empty()) {
    g_->hide();
    return;
  }
  select(g_, 0);
  g_->show();
  g_->raise();
  tex_->setEnabled(false);
}

bool DeliveryWindow::product_key(QKeyEvent* event) {
  lbl_msg_->clear();
  const bool lots_shown = g2_->isVisible();
  const bool listed = g_->isVisible() && !customer_panel_ && !products_.empty();
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (lots_shown) move_lot(event->key() == Qt::Key_Down ? 1 : -1);
      else if (listed) select(g_, std::clamp(g_->currentRow() + (event->key() == Qt::Key_Down ? 1 : -1), 0, g_->rowCount() - 1));
      return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      if (!lots_shown && listed)
        select(g_, std::clamp(g_->currentRow() + (event->key() == Qt::Key_PageDown ? 5 : -5), 0, g_->rowCount() - 1));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!listed) return txt_product_->text().trimmed().isEmpty() ? false : true;
      if (lots_shown) {
        choose_batch();
      } else {
        const int row = g_->currentRow();
        if (row >= 0 && (products_[row].sqty != 0 || products_[row].fqty != 0)) fill_batch_grid();
        else lbl_msg_->setText("NO STOCK");
      }
      return true;
    case Qt::Key_Escape:
      if (lots_shown) g2_->hide();
      else if (g_->isVisible()) g_->hide();
      return true;
    case Qt::Key_F8:
      if (!lines_.empty()) {
        lines_grid()->setFocus();
        lines_grid()->selectRow(lines_grid()->rowCount() - 1);
      }
      return true;
    case Qt::Key_Plus:
      if ((event->modifiers() & Qt::KeypadModifier) && txt_product_->text().isEmpty() && !lots_shown &&
          !last_product_.isEmpty()) {
        txt_product_->setText(last_product_);
        product_changed();
        if (g_->isVisible() && !products_.empty()) fill_batch_grid();
      }
      return true;  // "+" is never typed
    case Qt::Key_Apostrophe: return true;
    default: return false;
  }
}

void DeliveryWindow::click_product(int row) {
  if (customer_panel_ || row < 0 || row >= static_cast<int>(products_.size())) return;
  g2_->hide();
  select(g_, row);
  if (products_[row].sqty != 0 || products_[row].fqty != 0) {
    fill_batch_grid();
    txt_product_->setFocus();
    return;
  }
  if (core::show_message({"Pelm", "SELECTED PRODUCT OUT OF STOCK DISPLAY PREVIUOS RATES?", core::Icon::Critical,
                          core::Buttons::YesNo, {}},
                         this) != core::Answer::Yes)
    return;
  const int mcode = products_[row].mcode;
  const auto rates = core::read(this, conn_, "THE PURCHASE RATES",
                                [&](pqxx::read_transaction& tx) { return sale::last_purchase_rates(tx, mcode); });
  if (!rates) return;
  if (rates->empty()) {
    core::inform("Pelm", "PRODUCT PURCHASES NOT FOUND", this);
    return;
  }
  core::show_message({"", sale::purchase_rates_text(*rates), core::Icon::None, core::Buttons::Ok, {}}, this);
}

void DeliveryWindow::fill_batch_grid() {
  const int row = g_->currentRow();
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const int mcode = products_[row].mcode;
  const bool rates_wanted = chk_pre_rates_->isChecked() && customer_;
  struct Found {
    std::vector<sale::Lot> lots;
    std::vector<sale::EarlierRate> rates;
  };
  const auto found = core::read(this, conn_, "THE BATCHES", [&](pqxx::read_transaction& tx) {
    Found f{sale::salable_lots(tx, mcode, note_date(), core::cust_opt().sort_batch == 1), {}};
    if (rates_wanted) f.rates = sale::earlier_rates(tx, customer_->code, mcode);
    return f;
  });
  if (!found) return;
  if (rates_wanted) {
    g6_->setRowCount(static_cast<int>(found->rates.size()));
    for (int i = 0; i < static_cast<int>(found->rates.size()); ++i) {
      const auto& r = found->rates[i];
      g6_->setItem(i, 0, cell(core::money_text(r.rate), true));
      g6_->setItem(i, 1, cell(r.batch));
      g6_->setItem(i, 2, cell(r.type.isEmpty() ? QString() : QString::number(r.doc_no)));
      g6_->setItem(i, 3, cell(r.type.isEmpty() ? QString() : document::date_text(r.date)));
      g6_->setItem(i, 4, cell(r.type));
      g6_->setItem(i, 5, cell(core::percent_text(r.disc1), true));
      g6_->setItem(i, 6, cell(core::percent_text(r.disc2), true));
    }
    g6_->show();
  }
  chosen_product_ = row;
  lots_ = found->lots;
  if (lots_.empty()) {
    lbl_msg_->setText("STOCKS NOT AVAILABLE FOR DATE SELECTED.");
    g2_->setRowCount(0);
    return;
  }
  g2_->setUpdatesEnabled(false);
  g2_->setRowCount(static_cast<int>(lots_.size()));
  for (int i = 0; i < static_cast<int>(lots_.size()); ++i) {
    const sale::Lot& l = lots_[i];
    const QString cols[] = {l.batch,
                            l.exp_dt.toString("MM/yyyy"),
                            QString::number(l.a_sqty),
                            QString::number(l.a_fqty),
                            l.bill_no,
                            document::date_text(l.bill_dt),
                            l.scheme,
                            core::money_text(l.s_rate1),
                            core::percent_text(l.tax_rate),
                            core::money_text(l.mrp_in),
                            core::money_text(l.mrp),
                            QString::number(l.code),
                            core::money_text(l.l_cost),
                            l.dealer_margin() ? core::percent_text(*l.dealer_margin()) : "ERROR",
                            l.retail_margin() ? core::percent_text(*l.retail_margin()) : "ERROR",
                            QString::number(l.incl),
                            core::percent_text(l.schm_s_percent),
                            QString::number(l.tax_type),
                            QString()};
    for (int c = 0; c < 19; ++c) g2_->setItem(i, c, cell(cols[c], c == 2 || c == 3 || c == 7));
  }
  for (int c : {11, 12, 13, 18}) g2_->setColumnHidden(c, true);
  g2_->setUpdatesEnabled(true);
  select(g2_, 0);  // the automatic allotment: the first lot of the order
  g2_->show();
  g2_->raise();
}

void DeliveryWindow::move_lot(int step) {
  if (sale::lot_choice_needs_password(core::logon_state().cur_user_id, core::cust_opt().opt_auto_batch,
                                      batch_choice_confirmed_)) {
    if (!core::SupervisorPrompt::ask(password_check_, this)) {
      core::show_message({"Pelm", "PERMISSION DENIED", core::Icon::Critical, core::Buttons::Ok, {}}, this);
      return;
    }
    batch_choice_confirmed_ = true;
  }
  select(g2_, std::clamp(g2_->currentRow() + step, 0, g2_->rowCount() - 1));
}

void DeliveryWindow::click_lot(int row) {
  if (core::logon_state().is_admin() || row == 0) {
    select(g2_, row);
    choose_batch();
  } else {
    select(g2_, 0);  // another user takes the automatic allotment
  }
}

void DeliveryWindow::choose_batch() {
  const int prow = chosen_product_ >= 0 ? chosen_product_ : g_->currentRow();
  const int lrow = g2_->currentRow();
  if (prow < 0 || prow >= static_cast<int>(products_.size()) || lrow < 0 || lrow >= static_cast<int>(lots_.size()))
    return;
  const sale::ProductRow product = products_[prow];
  const sale::Lot lot = lots_[lrow];
  const bool admin = core::logon_state().is_admin();
  if (!product.disc_app) {
    party_discount_ = core::leading_percent(txt_dis1_->text());
    txt_dis1_->blockSignals(true);
    txt_dis1_->setText("0");
    txt_dis1_->blockSignals(false);
    txt_dis2_->setText("0");
    txt_dis1_->setEnabled(false);
    txt_dis2_->setEnabled(false);
  } else {
    txt_dis1_->setText(core::percent_text(party_discount_));
    if (admin || core::holds_right(core::Right::DiscountInStockOut)) txt_dis1_->setEnabled(true);
    if (admin || core::holds_right(core::Right::SchemeDiscount)) txt_dis2_->setEnabled(true);
  }
  txt_product_->setText(product.name);
  clear_line_fields(false);
  g2_->hide();
  chosen_product_ = prow;
  chosen_lot_ = lrow;
  txt_product_->setProperty("mcode", product.mcode);
  txt_packing_->setText(product.packing);
  txt_batch_->setText(lot.batch);
  txt_batch_->setProperty("lot", lot.code);
  txt_sqty_->setProperty("avail", static_cast<qlonglong>(lot.a_sqty));
  txt_fqty_->setProperty("avail", static_cast<qlonglong>(lot.a_fqty));
  txt_rate_->setText(core::money_text(lot.s_rate1));
  if (core::cust_opt().opt_taxation_type == 5 && lot.tax_type >= 1 && lot.tax_type <= 4)
    combo_inv_type_->setCurrentIndex(lot.tax_type - 1);
  lbl_msg_->setText(QString("A S Q = %1\nA F Q = %2").arg(lot.a_sqty).arg(lot.a_fqty));
  if (core::cust_opt().conv_qty == 0) {
    for (auto [b, avail] : {std::pair{txt_sqty_, lot.a_sqty}, std::pair{txt_fqty_, lot.a_fqty}}) {
      b->setEnabled(avail > 0);
      b->setStyleSheet(avail > 0 ? QString() : QString("background: %1").arg(kNoStock.name()));
    }
  }
  g_->hide();
  g6_->hide();
  if (txt_sqty_->isEnabled()) txt_sqty_->setFocus();
  else if (txt_fqty_->isEnabled()) txt_fqty_->setFocus();
}

bool DeliveryWindow::check_quantity_box(bool sale) {
  QLineEdit* box = sale ? txt_sqty_ : txt_fqty_;
  QLineEdit* other = sale ? txt_fqty_ : txt_sqty_;
  if (chosen_lot_ < 0) return true;
  const long typed = box->text().trimmed().toLong();
  const long other_typed = other->text().trimmed().toLong();
  const long avail = box->property("avail").toLongLong();
  const long other_avail = other->property("avail").toLongLong();
  switch (sale::check_quantity(typed, other_typed, avail, other_avail, core::cust_opt().conv_qty)) {
    case sale::QtyVerdict::Accept: return true;
    case sale::QtyVerdict::Refuse: return false;
    case sale::QtyVerdict::InvalidLabel:
      box->selectAll();
      lbl_msg1_->setText("INVALID QUANTITY");
      return false;
    case sale::QtyVerdict::InvalidBox:
      core::show_message({"Pelm : INVALID DATA", "INVALID QUANTIY", core::Icon::Critical, core::Buttons::Ok, {}}, this);
      return false;
    case sale::QtyVerdict::AskConvert: {
      if (core::show_message({"Pelm", sale ? "CONVERT FROM FREE QTY" : "CONVERT FROM SALE QTY", core::Icon::None,
                              core::Buttons::YesNo, {}},
                             this) != core::Answer::Yes)
        return false;
      const long d = typed - avail;
      // Its own transaction: the conversion stays even if the line is not added.
      const auto done = sale::convert_lot_quantity(conn_, lots_[chosen_lot_].code, sale ? d : -d);
      if (!done.ok) {
        core::show_message({"Pelm", "ERROR REPORTED. RESELCT PRODUCT AND TRY AGAIN.", core::Icon::Critical,
                            core::Buttons::Ok, done.notice ? done.notice->details : QString()},
                           this);
        txt_product_->clear();
        txt_product_->setFocus();
        return true;
      }
      box->setProperty("avail", static_cast<qlonglong>(typed));
      other->setProperty("avail", static_cast<qlonglong>(other_avail - d));
      lbl_msg_->setText(QString("A S Q = %1\nA F Q = %2")
                            .arg(txt_sqty_->property("avail").toLongLong())
                            .arg(txt_fqty_->property("avail").toLongLong()));
      return true;
    }
  }
  return true;
}

void DeliveryWindow::add_line() {
  const int customer = combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
  if (customer <= 0) {
    lbl_msg1_->setText("INVALID CUSTOMER NAME");
    combo_accounts_->setFocus();
    return;
  }
  const QDate d = note_date();
  if (tex_->reading().problem != core::DateProblem::None || !d.isValid()) {
    lbl_msg1_->setText("INVALID DATE");
    tex_->setEnabled(true);
    tex_->selectAll();
    tex_->setFocus();
    return;
  }
  if (combo_inv_type_->currentIndex() < 0) {
    lbl_msg1_->setText("INVALID SELECTION");
    combo_inv_type_->setFocus();
    return;
  }
  if (chosen_lot_ < 0 || chosen_product_ < 0) {
    txt_product_->setText("?");
    clear_line_fields(false);
    g_->hide();
    g2_->hide();
    lbl_msg_->setText("Invalid selection of 'PRODUCT'.");
    txt_product_->setFocus();
    return;
  }
  const sale::Lot lot = lots_[chosen_lot_];
  const sale::ProductRow product = products_[chosen_product_];
  sale::NewLine line;
  line.customer = customer;
  line.invoice_date = d;
  line.vno = note_vno_;
  line.mcode = product.mcode;
  line.lot = lot.code;
  line.input.rate = core::leading_money(txt_rate_->text()).rounded(2);
  line.input.sqty = txt_sqty_->text().trimmed().toLong();
  line.input.fqty = txt_fqty_->text().trimmed().toLong();
  line.input.disc1 = core::leading_percent(txt_dis1_->text());
  line.input.disc2 = core::leading_percent(txt_dis2_->text());
  line.input.mrp = lot.mrp;
  line.lot_rate = lot.s_rate1;
  line.tax_rate = lot.tax_rate;
  line.tax_type = combo_inv_type_->currentIndex() + 1;
  if (line.input.sqty == 0 && line.input.fqty == 0) {
    txt_sqty_->setText("?");
    txt_sqty_->setSelection(0, 1);
    lbl_msg1_->setText("Invalid S Q or F Q.");
    txt_sqty_->setFocus();
    return;
  }
  if (!sale::guarded_line_figures(line.input, line.tax_type, line.tax_rate)) {
    show_notice({"", document::kInvalidDataText, core::NoticeIcon::HelpLine, sale::oversized_box(line.input)});
    return;
  }
  // The net unit rate against the landing cost raised by the low-profit margin.
  const Money net = core::net_unit_rate(line.input);
  const Money floor = lot.l_cost + lot.l_cost.percent(core::cust_opt().low_profit);
  bool low_margin = false;
  if (net < floor) {
    if (core::show_message({"Pelm", "LOW PROFIT MARGINE. PROCEED?", core::Icon::Critical, core::Buttons::YesNo, {}},
                           this) != core::Answer::Yes) {
      txt_product_->setFocus();
      return;
    }
    low_margin = true;
  }
  const sale::AddResult r = sale::add_invoice_line(conn_, delivery_kind(), owner(), line);
  if (!r.outcome.ok) {
    show_notice(*r.outcome.notice);
    if (r.outcome.notice->icon != core::NoticeIcon::HelpLine) txt_product_->clear();
    return;
  }
  sale::InvoiceLine added;
  added.code = r.code;
  added.mcode = product.mcode;
  added.lot = lot.code;
  added.product = product.name;
  added.packing = product.packing;
  added.batch = lot.batch;
  added.exp_dt = lot.exp_dt;
  added.input = line.input;
  added.tax_rate = lot.tax_rate;
  added.mrp_in = lot.mrp_in;
  added.tax_type = line.tax_type;
  added.l_cost = lot.l_cost;
  added.figures = r.figures;
  append_line_row(added, low_margin);
  mark_changed();
  combo_inv_type_->setEnabled(false);
  tex_->setEnabled(false);
  combo_accounts_->setEnabled(false);
  recompute_totals();
  last_product_ = product.name;
  clear_line_fields(false);
  txt_product_->clear();
  lbl_msg_->setText("Hit '+' on num pad to select previous product.");
  batch_choice_confirmed_ = false;
  txt_product_->setFocus();
  lines_grid()->scrollToBottom();
}

void DeliveryWindow::append_line_row(const sale::InvoiceLine& l, bool low_margin) {
  lines_.push_back(l);
  QTableWidget* g1 = lines_grid();
  const int row = g1->rowCount();
  g1->insertRow(row);
  const auto& f = l.figures;
  QString cols[kNoteColumnCount];
  cols[kColProduct] = l.product;
  cols[kColPacking] = l.packing;
  cols[kColBatch] = l.batch;
  cols[kColQty] = QString::number(l.input.sqty);
  cols[kColFreeQty] = QString::number(l.input.fqty);
  cols[kColDisc] = core::percent_text(l.input.disc1);
  cols[kColSchemeDisc] = core::percent_text(l.input.disc2);
  cols[kColRate] = core::money_text(l.input.rate);
  cols[kColAmount] = core::money_text(f.gross);
  cols[kColExpiry] = l.exp_dt.toString("MM/yy");
  cols[kColTaxRate] = core::percent_text(l.tax_rate);
  cols[kColMrpIn] = core::money_text(l.mrp_in);
  cols[kColMrp] = core::money_text(l.input.mrp);
  switch (f.vat_class) {
    case sale::VatClass::Low:
      cols[kColSalesLow] = core::money_text(f.net);
      cols[kColVatLow] = core::money_text(f.vat);
      cols[kColDiscLow] = core::money_text(f.discount);
      break;
    case sale::VatClass::High:
      cols[kColSalesHigh] = core::money_text(f.net);
      cols[kColVatHigh] = core::money_text(f.vat);
      cols[kColDiscHigh] = core::money_text(f.discount);
      break;
    case sale::VatClass::Exempt:
      cols[kColSalesExempt] = core::money_text(f.net);
      cols[kColDiscExempt] = core::money_text(f.discount);
      break;
    case sale::VatClass::None: break;
  }
  cols[kColCode] = QString::number(l.code);
  cols[kColTaxType] = QString::number(l.tax_type);
  cols[kColTaxable] = core::money_text(f.taxable);
  for (int c = 0; c < kNoteColumnCount; ++c) {
    auto* item = cell(cols[c], c >= kColQty && c != kColExpiry && c != kColCode);
    if (low_margin) item->setBackground(kLowMargin);
    g1->setItem(row, c, item);
  }
}

// The totals by class, the rounding to the rupee and the note value: the
// sale invoice's one classification of every line.
void DeliveryWindow::recompute_totals() {
  std::vector<sale::LineFigures> figures;
  for (const auto& l : lines_) figures.push_back(l.figures);
  totals_ = sale::invoice_totals(figures);
  tot_vat_sales4_->setText(core::money_text(totals_.low.sales));
  tot_dis4_->setText(core::money_text(totals_.low.discount));
  tot_vat4_->setText(core::money_text(totals_.low.vat));
  tot_mrp_4_->setText(core::money_text(totals_.low.taxable));
  tot_vat_sales12_->setText(core::money_text(totals_.high.sales));
  tot_dis12_->setText(core::money_text(totals_.high.discount));
  tot_vat12_->setText(core::money_text(totals_.high.vat));
  tot_mrp_12_->setText(core::money_text(totals_.high.taxable));
  tot_te_sales_->setText(core::money_text(totals_.exempt.sales));
  tot_dis0_->setText(core::money_text(totals_.exempt.discount));
  txt_round_->setText(core::money_text(totals_.rounding));
  inv_value_->setText(core::money_text(totals_.inv_value));
  tot_payable_->setText(core::money_text(totals_.inv_value + core::leading_money(tot_debits_->text())));
}

}  // namespace pelm::delivery
