// The invoice window's lines: the product list as the user types, the lot
// list and the automatic allotment, the quantity checks, ADD, removing a
// line and the bill discount. See invoice_window.h.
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
#include "core/shared/db_failure.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "sale_invoice/invoice_window.h"
#include "document/date_boxes.h"
#include "document/document_checks.h"
#include "sale_invoice/invoice_window_parts.h"

namespace pelm::sale {

using namespace window_parts;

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

void InvoiceWindow::clear_line_fields(bool with_trade_discount) {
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

void InvoiceWindow::product_changed() {
  clear_line_fields(false);
  if (g2_->isVisible()) {
    g2_->hide();
    return;
  }
  if (txt_product_->text().trimmed().size() >= kSearchFrom) {
    search_products();
  } else {
    g6_->hide();
    g_->hide();
  }
}

void InvoiceWindow::search_products() {
  const QDate d = invoice_date();
  if (!d.isValid()) return;
  customer_panel_ = false;
  const QString typed = txt_product_->text();
  const int maker = combo_man_->currentData().toInt();
  auto found = core::read(this, conn_, "THE PRODUCT LIST",
                          [&](auto& tx) { return sale::search_products(tx, typed, d, maker, kind_.ca_sale); });
  if (!found) return;
  products_ = std::move(*found);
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
  g_->setColumnWidth(0, core::cust_opt().opt_inc_width == 1 ? 460 : 270);
  g_->setUpdatesEnabled(true);
  if (products_.empty()) return;
  select(g_, 0);
  g_->show();
  tex_->setEnabled(false);
}

bool InvoiceWindow::product_key(int key) {
  lbl_msg_->clear();
  const bool lots_shown = g2_->isVisible();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (lots_shown) {
        move_lot(key == Qt::Key_Down ? 1 : -1);
      } else if (g_->isVisible()) {
        select(g_, std::clamp(g_->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, g_->rowCount() - 1));
      }
      return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      if (!lots_shown && g_->isVisible())
        select(g_, std::clamp(g_->currentRow() + (key == Qt::Key_PageDown ? 5 : -5), 0, g_->rowCount() - 1));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (txt_product_->text().trimmed().isEmpty()) {
        combo_debit_->setFocus();
        return true;
      }
      if (!g_->isVisible() || products_.empty()) return true;
      if (lots_shown) {
        choose_batch();
      } else {
        const int row = g_->currentRow();
        if (row >= 0 && (products_[row].sqty != 0 || products_[row].fqty != 0)) fill_batch_grid();
        else lbl_msg_->setText("NO STOCK");
      }
      return true;
    case Qt::Key_F11:
      if (!lots_shown && g_->isVisible()) list_substitutes();
      return true;
    case Qt::Key_F8:
      if (!lines_.empty()) {
        lines_grid()->setFocus();
        lines_grid()->selectRow(lines_grid()->rowCount() - 1);
      }
      return true;
    case Qt::Key_Minus:
      if (txt_product_->text().isEmpty()) {
        txt_product_->setText(previous_product_stem_);
        product_changed();
        return true;
      }
      return false;
    case Qt::Key_Plus:
      if (txt_product_->text().isEmpty() && !lots_shown && !last_product_text_.trimmed().isEmpty()) {
        txt_product_->setText(last_product_text_);
        product_changed();
        if (g_->isVisible()) fill_batch_grid();
      }
      return true;
    case Qt::Key_Apostrophe: return true;
    default: return false;
  }
}

void InvoiceWindow::fill_batch_grid() {
  const int row = g_->currentRow();
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const int mcode = products_[row].mcode;
  const QDate d = invoice_date();
  const int customer = chk_pre_rates_->isChecked() && customer_ ? customer_->code : 0;
  auto found = core::read(this, conn_, "THE BATCHES", [&](auto& tx) {
    std::pair<std::vector<Lot>, std::vector<EarlierRate>> out;
    out.first = salable_lots(tx, mcode, d, core::cust_opt().sort_batch == 1, kind_.ca_sale);
    if (customer > 0) out.second = earlier_rates(tx, customer, mcode);
    return out;
  });
  if (!found) return;
  lots_ = std::move(found->first);
  if (const auto& rates = found->second; !rates.empty()) {
    g6_->setRowCount(static_cast<int>(rates.size()));
    for (int i = 0; i < static_cast<int>(rates.size()); ++i) {
      const auto& r = rates[i];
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
  if (lots_.empty()) {
    lbl_msg_->setText("STOCKS NOT AVAILABLE FOR DATE SELECTED.");
    g2_->setRowCount(0);
    return;
  }
  g2_->setUpdatesEnabled(false);
  g2_->setRowCount(static_cast<int>(lots_.size()));
  for (int i = 0; i < static_cast<int>(lots_.size()); ++i) {
    const Lot& l = lots_[i];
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
                            core::money_text(l.s_rate2)};
    for (int c = 0; c < 19; ++c) g2_->setItem(i, c, cell(cols[c], c == 2 || c == 3 || c == 7 || c == 18));
  }
  for (int c : {11, 12, 13}) g2_->setColumnHidden(c, true);
  g2_->setUpdatesEnabled(true);
  select(g2_, 0);  // the automatic allotment: the first lot of the order
  g2_->show();
}

void InvoiceWindow::move_lot(int step) {
  if (lot_choice_needs_password(core::logon_state().cur_user_id, core::cust_opt().opt_auto_batch,
                                batch_choice_unlocked_)) {
    if (!core::SupervisorPrompt::ask(password_check_, this)) {
      core::show_message({"Pelm", "INVALID PASSWORD", core::Icon::Critical, core::Buttons::Ok, {}}, this);
      return;
    }
    batch_choice_unlocked_ = true;
  }
  select(g2_, std::clamp(g2_->currentRow() + step, 0, g2_->rowCount() - 1));
}

void InvoiceWindow::click_lot(int row) {
  if (core::logon_state().is_admin() || row == 0) {
    select(g2_, row);
    choose_batch();
  } else {
    select(g2_, 0);  // another user takes the automatic allotment
  }
}

void InvoiceWindow::choose_batch() {
  const int prow = chosen_product_ >= 0 ? chosen_product_ : g_->currentRow();
  const int lrow = g2_->currentRow();
  if (prow < 0 || prow >= static_cast<int>(products_.size()) || lrow < 0 || lrow >= static_cast<int>(lots_.size()))
    return;
  const ProductRow product = products_[prow];
  const Lot lot = lots_[lrow];
  const bool admin = core::logon_state().is_admin();
  if (!product.disc_app) {
    proposed_discount_ = core::leading_percent(txt_dis1_->text());
    txt_dis1_->setText("0");
    txt_dis2_->setText("0");
    txt_dis1_->setEnabled(false);
    txt_dis2_->setEnabled(false);
  } else {
    txt_dis1_->setText(proposed_discount_.to_string(2).c_str());
    if (admin || core::holds_right(core::Right::DiscountInStockOut)) txt_dis1_->setEnabled(true);
    if (admin || core::holds_right(core::Right::SchemeDiscount)) txt_dis2_->setEnabled(true);
  }
  txt_product_->setText(product.name);
  clear_line_fields(false);
  g2_->hide();
  chosen_product_ = prow;
  chosen_lot_ = lrow;
  txt_packing_->setText(product.packing);
  txt_batch_->setText(lot.batch);
  txt_sqty_->setProperty("avail", static_cast<qlonglong>(lot.a_sqty));
  txt_fqty_->setProperty("avail", static_cast<qlonglong>(lot.a_fqty));
  txt_rate_->setText(core::money_text(chk_dealer_->isChecked() ? lot.s_rate2 : lot.s_rate1));
  if (core::cust_opt().opt_taxation_type == 5 && lot.tax_type >= 1 && lot.tax_type <= 4)
    combo_inv_type_->setCurrentIndex(lot.tax_type - 1);
  lbl_msg_->setText(QString("A S Q = %1\rA F Q = %2").arg(lot.a_sqty).arg(lot.a_fqty));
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

void InvoiceWindow::list_substitutes() {
  const int row = g_->currentRow();
  if (row < 0 || row >= static_cast<int>(products_.size())) return;
  const int mcode = products_[row].mcode;
  const QDate d = invoice_date();
  const auto found = core::read(this, conn_, "THE SUBSTITUTES",
                                [&](auto& tx) { return category_products(tx, mcode, d, kind_.ca_sale); });
  if (!found) return;
  const std::vector<ProductRow>& subs = *found;
  if (subs.empty()) return;
  fg1_->setRowCount(static_cast<int>(subs.size()));
  for (int i = 0; i < static_cast<int>(subs.size()); ++i) {
    fg1_->setItem(i, 0, cell(subs[i].name));
    fg1_->setItem(i, 1, cell(subs[i].packing));
    fg1_->setItem(i, 2, cell(qty_text(subs[i].sqty), true));
    fg1_->setItem(i, 3, cell(qty_text(subs[i].fqty), true));
    fg1_->setItem(i, 4, cell(subs[i].manufacturer));
  }
  fg1_->show();
}

void InvoiceWindow::out_of_stock_rates(int row) {
  if (core::show_message({"Pelm", "SELECTED PRODUCT OUT OF STOCK DISPLAY PREVIUOS RATES?", core::Icon::Critical,
                          core::Buttons::YesNo, {}},
                         this) != core::Answer::Yes)
    return;
  const int mcode = products_[row].mcode;
  const auto found = core::read(this, conn_, "THE PURCHASE RATES", [&](auto& tx) { return last_purchase_rates(tx, mcode); });
  if (!found) return;
  const std::vector<PurchaseRate>& rates = *found;
  if (rates.empty()) {
    core::inform("Pelm", "PRODUCT PURCHASES NOT FOUND", this);
    return;
  }
  core::show_message({"", purchase_rates_text(rates), core::Icon::None, core::Buttons::Ok, {}}, this);
}

bool InvoiceWindow::check_quantity_box(bool sale) {
  QLineEdit* box = sale ? txt_sqty_ : txt_fqty_;
  QLineEdit* other = sale ? txt_fqty_ : txt_sqty_;
  if (chosen_lot_ < 0) return true;
  const long typed = box->text().trimmed().toLong();
  const long other_typed = other->text().trimmed().toLong();
  const long avail = box->property("avail").toLongLong();
  const long other_avail = other->property("avail").toLongLong();
  switch (check_quantity(typed, other_typed, avail, other_avail, core::cust_opt().conv_qty)) {
    case QtyVerdict::Accept: return true;
    case QtyVerdict::Refuse: return false;
    case QtyVerdict::InvalidLabel:
      box->selectAll();
      lbl_msg1_->setText("INVALID QUANTITY");
      return false;
    case QtyVerdict::InvalidBox:
      core::show_message({"Pelm : INVALID DATA", "INVALID QUANTIY", core::Icon::Critical, core::Buttons::Ok, {}}, this);
      return false;
    case QtyVerdict::AskConvert: {
      if (core::show_message({"Pelm", sale ? "CONVERT FROM FREE QTY" : "CONVERT FROM SALE QTY", core::Icon::None,
                              core::Buttons::YesNo, {}},
                             this) != core::Answer::Yes)
        return false;
      const long d = typed - avail;
      const auto done = convert_lot_quantity(conn_, lots_[chosen_lot_].code, sale ? d : -d);
      if (!done.ok) {
        show_notice(*done.notice);
        txt_product_->clear();
        return true;
      }
      box->setProperty("avail", static_cast<qlonglong>(typed));
      other->setProperty("avail", static_cast<qlonglong>(other_avail - d));
      const long as = txt_sqty_->property("avail").toLongLong(), af = txt_fqty_->property("avail").toLongLong();
      lbl_msg_->setText(QString("A S Q = %1\rA F Q = %2").arg(as).arg(af));
      return true;
    }
  }
  return true;
}

void InvoiceWindow::add_line() {
  previous_product_stem_.clear();
  const int customer = combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
  if (customer <= 0) {
    lbl_msg1_->setText("INVALID CUSTOMER NAME");
    combo_accounts_->setFocus();
    return;
  }
  const QDate d = invoice_date();
  const auto& s = core::logon_state();
  if (!d.isValid() || (s.fy_start.isValid() && (d < s.fy_start || d > s.fy_end))) {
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
  const Lot lot = lots_[chosen_lot_];
  const ProductRow product = products_[chosen_product_];
  NewLine line;
  line.customer = customer;
  line.invoice_date = d;
  line.vno = bill_vno_;
  line.mcode = product.mcode;
  line.lot = lot.code;
  line.input.rate = core::leading_money(txt_rate_->text()).rounded(2);
  line.input.sqty = txt_sqty_->text().trimmed().toLong();
  line.input.fqty = txt_fqty_->text().trimmed().toLong();
  line.input.disc1 = core::leading_percent(txt_dis1_->text());
  line.input.disc2 = core::leading_percent(txt_dis2_->text());
  line.input.mrp = lot.mrp;
  line.lot_rate = lot.s_rate1;
  // A central-sales-tax line is taxed at the bill's CST %, not at the lot's VAT rate.
  line.tax_rate = cst() ? core::leading_percent(txt_cst_->text()) : lot.tax_rate;
  line.tax_type = kind_.cst_lines ? kCstTaxType : combo_inv_type_->currentIndex() + 1;
  line.dealer_rate = chk_dealer_->isChecked();
  if (line.input.sqty == 0 && line.input.fqty == 0) {
    txt_sqty_->setText("?");
    txt_sqty_->setSelection(0, 1);
    lbl_msg1_->setText("Invalid S Q or F Q.");
    txt_sqty_->setFocus();
    return;
  }
  // Figures too large for the file are refused before anything is asked.
  if (!guarded_line_figures(line.input, line.tax_type, line.tax_rate)) {
    show_notice({"", document::kInvalidDataText, core::NoticeIcon::HelpLine, oversized_box(line.input)});
    return;
  }
  // Net unit rate against the landing cost raised by the low-profit margin.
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
  const QString text = txt_product_->text();
  const int blank = text.indexOf(' '), hyphen = text.indexOf('-');
  if (blank >= 0 && hyphen >= 0) previous_product_stem_ = text.left(std::min(blank, hyphen));

  const AddResult r = add_invoice_line(conn_, kind_, owner(), line);
  if (!r.outcome.ok) {
    show_notice(*r.outcome.notice);
    if (r.outcome.notice->icon != core::NoticeIcon::HelpLine) txt_product_->clear();
    return;
  }
  InvoiceLine added;
  added.code = r.code;
  added.mcode = product.mcode;
  added.lot = lot.code;
  added.product = text;
  added.packing = txt_packing_->text();
  added.batch = lot.batch;
  added.exp_dt = lot.exp_dt;
  added.input = line.input;
  added.tax_rate = line.tax_rate;
  added.mrp_in = lot.mrp_in;
  added.tax_type = line.tax_type;
  added.l_cost = lot.l_cost;
  added.figures = r.figures;
  lines_.push_back(added);
  mark_changed();
  append_line_row(added, low_margin);
  // The bill's head is fixed by its first line.
  for (QWidget* w : std::initializer_list<QWidget*>{combo_inv_type_, combo_accounts_, chk_dealer_, tex_})
    w->setEnabled(false);
  recompute_totals();
  fg1_->hide();
  last_product_text_ = text;
  clear_line_fields(false);
  txt_product_->clear();
  g_->hide();
  g6_->hide();
  lbl_msg_->setText("Hit '+' on num pad to select previous product.");
  batch_choice_unlocked_ = false;
  txt_product_->setFocus();
  lines_grid()->scrollToBottom();
}

void InvoiceWindow::append_line_row(const InvoiceLine& l, bool low_margin) {
  QTableWidget* g1 = lines_grid();
  const int row = g1->rowCount();
  g1->insertRow(row);
  const LineFigures& f = l.figures;
  auto money = [](Money m) { return core::money_text(m); };
  const bool low = f.vat_class == VatClass::Low,
             high = f.vat_class == VatClass::High || f.vat_class == VatClass::Central,
             exempt = f.vat_class == VatClass::Exempt;
  const QString cols[kLineColumnCount] = {
      l.product,
      l.packing,
      l.batch,
      QString::number(l.input.sqty),
      QString::number(l.input.fqty),
      core::percent_text(l.input.disc1),
      core::percent_text(l.input.disc2),
      money(l.input.rate),
      money(f.gross),
      l.exp_dt.toString("MM/yyyy"),
      core::percent_text(l.tax_rate),
      money(l.mrp_in),
      money(l.input.mrp),
      low ? money(f.net) : QString(),
      low ? money(f.vat) : QString(),
      high ? money(f.net) : QString(),
      high ? money(f.vat) : QString(),
      exempt ? money(f.net) : QString(),
      low ? money(f.discount) : QString(),
      high ? money(f.discount) : QString(),
      exempt ? money(f.discount) : QString(),
      QString::number(l.code),
      QString::number(l.tax_type),
      money(f.taxable),
      money(l.l_cost),
      QString::fromStdString(f.net_unit.to_string(4)),
  };
  for (int c = 0; c < kLineColumnCount; ++c) {
    auto* item = cell(cols[c], c >= kColQty && c != kColExpiry);
    if (low_margin) item->setBackground(kLowMargin);
    g1->setItem(row, c, item);
  }
}

void InvoiceWindow::delete_line() {
  QTableWidget* g1 = lines_grid();
  const int row = g1->currentRow();
  if (row < 0 || row >= static_cast<int>(lines_.size())) return;
  const bool admin = core::logon_state().is_admin();
  if (!(sale_mod_right_ || row + 1 > saved_line_count_ || admin || !editing_saved_invoice_)) {
    core::show_message({"Pelm", "DELETION DENIED", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  }
  if (core::show_message({"Pelm ", "DELETE THIS ENTRY?", core::Icon::None, core::Buttons::YesNo, {}}, this) !=
      core::Answer::Yes) {
    txt_product_->setFocus();
    return;
  }
  if (lines_.size() == 1 && editing_saved_invoice_) {
    core::show_message({"Pelm", "LAST ROW IN INVOICE CAN NOT BE DELETED. USE 'DELETE' BUTTON INSTEAD.",
                        core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    return;
  }
  const auto done = delete_invoice_line(conn_, lines_[row].code, owner(), editing_saved_invoice_ ? bill_vno_ : 0);
  if (!done.ok) {
    show_notice(*done.notice);  // the row stays: nothing was deleted
    return;
  }
  lines_.erase(lines_.begin() + row);
  mark_changed();
  g1->removeRow(row);
  if (lines_.empty()) {
    tex_->setEnabled(true);
    chk_dealer_->setEnabled(true);
    chk_dealer_->setChecked(false);
  }
  recompute_totals();
  txt_product_->setFocus();
}

void InvoiceWindow::bill_discount() {
  if (lines_.empty() || !lines_grid()->isEnabled()) return;
  const bool admin = core::logon_state().is_admin();
  try {
    mark_changed();
    lines_ = apply_bill_discount(conn_, lines_, core::leading_percent(txt_dis1_->text()), [&](std::size_t i) {
      return sale_mod_right_ || static_cast<int>(i) + 1 > saved_line_count_ || admin || !editing_saved_invoice_;
    });
  } catch (const std::exception& e) {
    core::show_db_failure(e, "THE DISCOUNT COULD NOT BE APPLIED. TRY AGAIN.", this);
    return;
  }
  lines_grid()->setRowCount(0);
  for (const auto& l : lines_) append_line_row(l, false);
  recompute_totals();
}

}  // namespace pelm::sale
