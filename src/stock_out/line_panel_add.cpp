// The stock-out line panel's line: the quantity boxes checked as they are
// left (with the conversion between sale and free stock), ADD with its
// checks, the entry after a line is added, the rows of `g1` and the class
// totals. See line_panel.h.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "document/document_checks.h"
#include "stock_out/line_panel.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

// Checks the quantities against the lot taken, writes the line and shows it in the grid and the
// totals. The stock figures travel in the "avail" property of the two quantity boxes, which the
// check reads and a conversion updates. ADD runs its checks from the head to the line, asks about
// a low margin last, and only then writes. After a successful write the window's hook receives the
// line before the entry is cleared for the next one.
void LinePanel::show_available(long sale, long free) {
  lbl_msg->setText(QString("A S Q = %1\rA F Q = %2").arg(sale).arg(free));
}

bool LinePanel::check_quantity_box(bool sale) {
  QLineEdit* box = sale ? txt_sqty : txt_fqty;
  QLineEdit* other = sale ? txt_fqty : txt_sqty;
  // Without a lot the available figures are zero and mean nothing, so the box may be left freely.
  if (!line_lot_) return true;
  const long typed = box->text().trimmed().toLong();
  const long other_typed = other->text().trimmed().toLong();
  const long avail = box->property("avail").toLongLong();
  const long other_avail = other->property("avail").toLongLong();
  // A document that does not convert passes 0, whatever the options say.
  const int conv = config_.converts_quantity ? core::cust_opt().conv_qty : 0;
  switch (check_quantity(typed, other_typed, avail, other_avail, conv)) {
    case QtyVerdict::Accept:
      return true;
    case QtyVerdict::Refuse:
      return false;
    case QtyVerdict::InvalidLabel:
      box->selectAll();
      lbl_msg1->setText("INVALID QUANTITY");
      return false;
    case QtyVerdict::InvalidBox:
      core::show_message({"Pelm : INVALID DATA", "INVALID QUANTIY", core::Icon::Critical, core::Buttons::Ok, {}},
                         window_);
      return false;
    case QtyVerdict::AskConvert: {
      if (core::show_message({"Pelm",
                              sale ? "CONVERT FROM FREE QTY" : "CONVERT FROM SALE QTY",
                              core::Icon::None,
                              core::Buttons::YesNo,
                              {}},
                             window_) != core::Answer::Yes)
        return false;
      // With 12 typed in the sale box, 10 available and 5 free, d is 2: the lot is converted by
      // +2, leaving 12 for sale and 3 free. From the free box the sign turns, as the stock moves
      // the other way.
      const long d = typed - avail;
      // Its own transaction: the conversion stays even if the line is not added.
      const auto done = convert_lot_quantity(conn_, line_lot_->code, sale ? d : -d);
      if (!done.ok) {
        show_notice(*done.notice);
        txt_product->clear();
        txt_product->setFocus();
        // True although nothing was converted: the focus has just gone to the product box, and
        // false would make the event filter pull it back.
        return true;
      }
      box->setProperty("avail", static_cast<qlonglong>(typed));
      other->setProperty("avail", static_cast<qlonglong>(other_avail - d));
      // Read from the named boxes and not from box and other, so the sale figure comes first
      // whichever box was left.
      show_available(txt_sqty->property("avail").toLongLong(), txt_fqty->property("avail").toLongLong());
      return true;
    }
  }
  return true;
}

// A window's own add hook replaces all of this. Otherwise the head controls, config_.kind and the
// hooks date, date_ok, owner and added must be set, as they are used here without a check.
void LinePanel::add_line() {
  if (hooks_.add) {
    hooks_.add();
    return;
  }
  const int customer = head_.party->currentIndex() >= 0 ? head_.party->currentData().toInt() : 0;
  if (customer <= 0) {
    lbl_msg1->setText("INVALID CUSTOMER NAME");
    head_.party->setFocus();
    return;
  }
  if (config_.needs_batch_text && txt_batch->text().isEmpty()) {
    txt_batch->setFocus();
    return;
  }
  const QDate d = hooks_.date();
  if (!d.isValid() || !hooks_.date_ok()) {
    lbl_msg1->setText("INVALID DATE");
    // The first line may have disabled the date box, and a disabled box cannot take the focus.
    head_.date->setEnabled(true);
    head_.date->selectAll();
    head_.date->setFocus();
    return;
  }
  if (head_.sale_type->currentIndex() < 0) {
    lbl_msg1->setText("INVALID SELECTION");
    head_.sale_type->setFocus();
    return;
  }
  if (!line_chosen()) {
    txt_product->setText("?");
    clear_line_fields(false);
    g->hide();
    g2->hide();
    lbl_msg->setText("Invalid selection of 'PRODUCT'.");
    txt_product->setFocus();
    return;
  }
  // Copies, because line_added at the end resets the held product and lot while it is still given
  // the product's name by reference.
  const Lot lot = *line_lot_;
  const ProductRow product = *line_product_;
  NewLine line;
  line.customer = customer;
  line.invoice_date = d;
  line.vno = hooks_.vno ? hooks_.vno() : 0;
  line.mcode = product.mcode;
  line.lot = lot.code;
  line.input.rate = core::leading_money(txt_rate->text()).rounded(2);
  line.input.sqty = txt_sqty->text().trimmed().toLong();
  line.input.fqty = txt_fqty->text().trimmed().toLong();
  line.input.disc1 = core::leading_percent(txt_dis1->text());
  line.input.disc2 = core::leading_percent(txt_dis2->text());
  line.input.mrp = lot.mrp;
  line.lot_rate = lot.s_rate1;
  line.tax_rate = lot.tax_rate;
  // The sale type list must keep its order: its sixth entry, index 5, becomes tax type 6, the
  // central sales tax.
  line.tax_type = head_.sale_type->currentIndex() + 1;
  // Runs after the defaults, so the window can change them, and before the checks below, so its
  // changes are checked too.
  if (hooks_.complete_line) hooks_.complete_line(line);
  if (line.input.sqty == 0 && line.input.fqty == 0) {
    txt_sqty->setText("?");
    // Selects the "?" so that the next digit typed replaces it.
    txt_sqty->setSelection(0, 1);
    lbl_msg1->setText("Invalid S Q or F Q.");
    txt_sqty->setFocus();
    return;
  }
  // Figures too large for the file are refused before anything is asked.
  if (!guarded_line_figures(line.input, line.tax_type, line.tax_rate)) {
    show_notice({"", document::kInvalidDataText, core::NoticeIcon::HelpLine, oversized_box(line.input)});
    return;
  }
  // The net unit rate against the landing cost raised by the low-profit margin.
  const Money net = core::net_unit_rate(line.input);
  // With a landing cost of 100 and a margin of 5 % the floor is 105: a net rate of 104.50 asks,
  // 105 itself does not.
  const Money floor = lot.l_cost + lot.l_cost.percent(core::cust_opt().low_profit);
  bool low_margin = false;
  if (net < floor) {
    if (core::show_message({"Pelm", "LOW PROFIT MARGINE. PROCEED?", core::Icon::Critical, core::Buttons::YesNo, {}},
                           window_) != core::Answer::Yes) {
      // Nothing has been written yet and the entry is kept, so the rate or discount can be
      // corrected and ADD tried again.
      txt_product->setFocus();
      return;
    }
    low_margin = true;
  }
  const AddResult r = add_invoice_line(conn_, *config_.kind, hooks_.owner(), line);
  if (!r.outcome.ok) {
    show_notice(*r.outcome.notice);
    // A help line refusal leaves the product text in place so the entry can be corrected; other
    // refusals empty it.
    if (r.outcome.notice->icon != core::NoticeIcon::HelpLine) txt_product->clear();
    return;
  }
  InvoiceLine added;
  added.code = r.code;
  added.mcode = product.mcode;
  added.lot = lot.code;
  added.product = product.name;
  added.packing = product.packing;
  added.batch = lot.batch;
  added.exp_dt = lot.exp_dt;
  added.input = line.input;
  added.tax_rate = line.tax_rate;
  added.mrp_in = lot.mrp_in;
  added.tax_type = line.tax_type;
  added.l_cost = lot.l_cost;
  // The figures come back from the write and are not worked out again, so the grid shows what
  // add_invoice_line returned.
  added.figures = r.figures;
  // The document's head is fixed by its first line.
  for (QWidget* w : head_.fixed_by_first_line) w->setEnabled(false);
  hooks_.added(added, low_margin);
  line_added(product.name);
}

void LinePanel::line_added(const QString& product) {
  last_product_ = product;
  // Keeps the first discount, and runs before the messages below because clearing the entry can
  // also run the window's cleared hook.
  clear_line_fields(false);
  txt_product->clear();
  g->hide();
  if (g6) g6->hide();
  lbl_msg->setText("Hit '+' on num pad to select previous product.");
  lbl_msg1->clear();  // what the refused ADD said is past
  // The supervisor's permission holds for one line only; the next must ask again.
  lot_unlocked_ = false;
  txt_product->setFocus();
  lines_->scrollToBottom();
}

void LinePanel::focus_lines() {
  if (lines_->rowCount() == 0) return;
  lines_->setFocus();
  lines_->selectRow(lines_->rowCount() - 1);
}

// Only the columns of the line's own class are filled and the other classes stay blank; central
// lines go into the high columns. Nothing is added to the totals here, which show_totals displays
// separately.
void LinePanel::append_row(const InvoiceLine& l, bool low_margin) {
  const int row = lines_->rowCount();
  lines_->insertRow(row);
  const LineFigures& f = l.figures;
  auto money = [](Money m) { return core::money_text(m); };
  const bool low = f.vat_class == VatClass::Low,
             high = f.vat_class == VatClass::High || f.vat_class == VatClass::Central,
             exempt = f.vat_class == VatClass::Exempt;
  // The texts must stand in the order of LineColumn, since the loop below uses the position as the
  // column number.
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
      l.exp_dt.toString(config_.expiry_format),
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
    auto* item = cell(cols[c], config_.align_figures && c >= kColQty && c != kColExpiry);
    if (low_margin) item->setBackground(kLowMargin);
    lines_->setItem(row, c, item);
  }
}

void LinePanel::show_totals(const InvoiceTotals& t) {
  const std::pair<const char*, Money> shown[] = {
      {"tot_vat_sales4", t.low.sales}, {"tot_dis4", t.low.discount},      {"tot_vat4", t.low.vat},
      {"tot_mrp_4", t.low.taxable},    {"tot_vat_sales12", t.high.sales}, {"tot_dis12", t.high.discount},
      {"tot_vat12", t.high.vat},       {"tot_mrp_12", t.high.taxable},    {"tot_te_sales", t.exempt.sales},
      {"tot_dis0", t.exempt.discount}, {"txt_round", t.rounding},         {"inv_value", t.inv_value}};
  for (const auto& [name, value] : shown) {
    // A window need not have every one of these fields: a name not found gives null, both casts
    // then give null, and the figure is passed over.
    QWidget* w = window_->findChild<QWidget*>(name);
    if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(core::money_text(value));
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      e->setText(core::money_text(value));
  }
}

}  // namespace pelm::sale
