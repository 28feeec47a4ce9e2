// The debit note window's part of its lines: the line panel made for a
// debit note (its products and batches of the window's trade, its own
// ADD), the rows of the lines grid, Delete, FILL NON SALABLE PRODUCTS,
// DIS % and the class totals. See debit_note_window.h and
// stock_out/line_panel.h.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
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

// clang-format off
// A product of the pick as the panel lists it.
sale::ProductRow listed(const ProductRow& p) {
  return {.mcode = p.mcode, .name = p.name, .packing = p.packing, .manufacturer = p.manufacturer,
          .sqty = p.sqty, .fqty = p.fqty, .eqty = p.eqty, .box = p.box};
}

// A batch of the pick as the panel lists it (a debit note shows no landing cost).
sale::Lot listed(const Batch& b) {
  return {.code = b.code, .batch = b.batch, .bill_no = b.bill_no, .scheme = b.scheme, .exp_dt = b.exp_dt,
          .bill_dt = b.bill_dt, .a_sqty = b.a_sqty, .a_fqty = b.a_fqty, .s_rate1 = b.s_rate1, .s_rate2 = b.s_rate2,
          .mrp = b.mrp, .mrp_in = b.mrp_in, .tax_rate = b.tax_rate, .schm_s_percent = b.schm_s_percent,
          .incl = b.incl, .tax_type = b.tax_type};
}

// A line of the note as the lines grid shows it.
sale::InvoiceLine shown(const DebitLine& d) {
  return {.code = d.code, .mcode = d.mcode, .lot = d.lot, .product = d.product, .packing = d.packing,
          .batch = d.batch, .exp_dt = d.exp_dt, .input = d.input, .tax_rate = d.tax_rate, .mrp_in = d.mrp_in,
          .tax_type = d.tax_type, .figures = d.figures};
}
// clang-format on

}  // namespace

// What a debit note's lines differ in: the lots of any status of its trade,
// no earlier rates, no dealer rate, discounts as typed, quantities capped
// by the batch without conversion, its own ADD.
sale::LinePanelConfig line_panel_config(const DebitKind& kind) {
  sale::LinePanelConfig c;
  c.ca_sale = kind.ca_sale;
  c.earlier_rates = false;
  c.lot_columns = 17;
  c.dealer_rate_column = false;
  c.product_disc_column = false;
  c.product_name_width = 0;
  c.margin_error = QString();
  c.expiry_format = "MM/yy";
  c.align_figures = false;
  c.lot_password_refusal = QString();
  c.counts_other_stock = true;
  c.out_of_stock_rates = false;
  c.converts_quantity = false;
  c.remembers_discount = false;
  c.follows_lot_tax_type = kind.trade == Trade::Own;
  return c;
}

void DebitNoteWindow::connect_lines() {
  panel_->set_head({combo_accounts_, tex_, combo_inv_type_, {}});
  auto& hooks = panel_->hooks();
  hooks.date = [this] { return note_date(); };
  hooks.notice = [this](const core::Notice& n) { show_notice(n); };
  hooks.add = [this] { add_line(); };
  hooks.discount_all = [this] { note_discount(); };
  hooks.products = [this](pqxx::read_transaction& tx, const QString& typed, const QDate& d, int maker) {
    std::vector<sale::ProductRow> rows;
    for (const auto& p : search_products(tx, kind_, typed, d, maker)) rows.push_back(listed(p));
    return rows;
  };
  hooks.lots = [this](pqxx::read_transaction& tx, int mcode, const QDate& d) {
    std::vector<sale::Lot> lots;
    for (const auto& b : product_batches(tx, kind_, mcode, d, core::cust_opt().sort_batch == 1))
      lots.push_back(listed(b));
    return lots;
  };
  panel_->set_key(sale::LineKeyPlace::Lines, Qt::Key_Delete, [this](QKeyEvent*) {
    delete_line();
    return true;
  });
}

void DebitNoteWindow::add_line() {
  // The agent window takes the options' sale type on every line.
  if (kind_.trade == Trade::Agent) {
    const int type = core::cust_opt().opt_taxation_type;
    if (type >= 1 && type <= 4) combo_inv_type_->setCurrentIndex(type - 1);
  }
  const sale::Lot* lot = panel_->chosen_lot();
  NewDebitLine line;
  line.party = combo_accounts_->code();
  line.note_date = note_date();
  line.vno = saved_note_open_ ? note_vno_ : 0;
  line.tax_type = combo_inv_type_->currentIndex() + 1;
  line.lot = lot ? lot->code : 0;
  line.rate = core::leading_money(panel_->txt_rate->text());
  line.sqty = panel_->txt_sqty->text().trimmed().toLong();
  line.fqty = panel_->txt_fqty->text().trimmed().toLong();
  line.disc1 = core::leading_percent(panel_->txt_dis1->text());
  line.disc2 = core::leading_percent(panel_->txt_dis2->text());
  if (line.lot <= 0) panel_->txt_product->setText("?");
  if (line.lot > 0 && line.sqty == 0 && line.fqty == 0) panel_->txt_sqty->setText("?");
  const AddedLine added = add_debit_line(conn_, kind_, owner(), line);
  if (!added.outcome.ok) {
    if (added.outcome.notice->icon != core::NoticeIcon::HelpLine) panel_->txt_product->clear();
    return show_notice(*added.outcome.notice);
  }
  lines_.push_back(added.line);
  append_line_row(added.line);
  mark_changed();
  combo_accounts_->setEnabled(false);
  tex_->setEnabled(false);
  combo_inv_type_->setEnabled(false);
  recompute_totals();
  panel_->line_added(added.line.product);
}

void DebitNoteWindow::append_line_row(const DebitLine& l) { panel_->append_row(shown(l)); }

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
  rq.man_code = panel_->combo_man->currentIndex() >= 1 ? panel_->combo_man->currentData().toInt() : 0;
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
  const DiscountResult d = apply_note_discount(conn_, kind_, owner(), core::leading_percent(panel_->txt_dis1->text()),
                                               combo_inv_type_->currentIndex() + 1);
  if (!d.outcome.ok) return show_notice(*d.outcome.notice);
  lines_ = d.lines;
  lines_grid()->setRowCount(0);
  for (const auto& l : lines_) append_line_row(l);
  mark_changed();
  recompute_totals();
}

void DebitNoteWindow::recompute_totals() {
  const sale::InvoiceTotals t = note_totals(lines_);
  panel_->show_totals(t);
  tot_debits_->setText("0.00");
  tot_payable_->setText(core::money_text(t.inv_value));
}

}  // namespace pelm::debit
