// The invoice window's part of its lines: the line panel's hooks and keys
// (the bill's head of a line, what the bill keeps of an added line, "-"
// for the previous product's stem, F11 for substitutes, "+" on the first
// discount, Delete in the lines grid), the captions of the batch list, the
// lines of a bill brought back, the substitutes, removing a line and the
// bill discount. See invoice_window.h and stock_out/line_panel.h.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "core/shared/db_failure.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "sale_invoice/invoice_window.h"
#include "stock_out/line_panel.h"
#include "stock_out/window_parts.h"

namespace pelm::sale {

using namespace window_parts;

namespace {

// The batch list's captions follow it: `info` shows with it, `warning` too
// while the list holds a batch that expires within the invoice's month.
class BatchCaptions : public QObject {
 public:
  BatchCaptions(QTableWidget* lots, QWidget* info, QWidget* warning, std::function<QString()> invoice_month)
      : QObject(lots), lots_(lots), info_(info), warning_(warning), invoice_month_(std::move(invoice_month)) {
    lots->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      info_->show();
      warning_->setVisible(expiring_this_month());
    } else if (event->type() == QEvent::Hide) {
      info_->hide();
      warning_->hide();
    }
    return false;
  }

 private:
  bool expiring_this_month() const {
    const QString month = invoice_month_();
    for (int r = 0; r < lots_->rowCount(); ++r)
      if (const auto* expiry = lots_->item(r, 1); expiry && expiry->text() == month) return true;
    return false;
  }

  QTableWidget* lots_;
  QWidget* info_;
  QWidget* warning_;
  std::function<QString()> invoice_month_;
};

QFrame* caption_panel(QWidget* parent, const char* name, const char* label_name, const QString& text) {
  auto* panel = named(new QFrame(parent), name);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* row = new QVBoxLayout(panel);
  row->setContentsMargins(4, 1, 4, 1);
  auto* caption = label(panel, label_name, text);
  caption->setStyleSheet("font-weight: bold");
  row->addWidget(caption);
  panel->hide();
  return panel;
}

}  // namespace

QWidget* InvoiceWindow::batch_captions(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* info = caption_panel(box, "Picture1", "Label17", "INFORMATION OF  BATCHES FOR SELECTED PRODUCT.");
  auto* warning = caption_panel(box, "Picture3", "Label15",
                                "WARNING LIST OF  BATCHES DUE FOR EXPIRY IN CURRENT MONTH OF SELECTED PRODUCT.");
  warning->findChild<QLabel*>("Label15")->setStyleSheet("font-weight: bold; color: #c00000");
  col->addWidget(info);
  col->addWidget(warning);
  new BatchCaptions(panel_->g2, info, warning, [this] { return invoice_date().toString("MM/yyyy"); });
  return box;
}

void InvoiceWindow::connect_lines() {
  panel_->set_head({combo_accounts_, tex_, combo_inv_type_, {combo_inv_type_, combo_accounts_, chk_dealer_, tex_}});
  auto& hooks = panel_->hooks();
  hooks.date = [this] { return invoice_date(); };
  hooks.date_ok = [this] {
    const auto& s = core::logon_state();
    const QDate d = invoice_date();
    return !s.fy_start.isValid() || (d >= s.fy_start && d <= s.fy_end);
  };
  hooks.owner = [this] { return owner(); };
  hooks.vno = [this] { return bill_vno_; };
  hooks.rates_party = [this] { return chk_pre_rates_->isChecked() && customer_ ? customer_->code : 0; };
  hooks.password_check = [this](const QString& p) { return password_check_ && password_check_(p); };
  hooks.notice = [this](const core::Notice& n) { show_notice(n); };
  hooks.lot_rate = [this](const Lot& lot) { return chk_dealer_->isChecked() ? lot.s_rate2 : lot.s_rate1; };
  hooks.complete_line = [this](NewLine& line) {
    // A central-sales-tax line is taxed at the bill's CST %, not at the lot's VAT rate.
    if (cst()) line.tax_rate = core::leading_percent(txt_cst_->text());
    if (kind_.cst_lines) line.tax_type = kCstTaxType;
    line.dealer_rate = chk_dealer_->isChecked();
  };
  hooks.added = [this](const InvoiceLine& line, bool low_margin) { line_added(line, low_margin); };
  if (txt_power_) {
    // The power belongs to the line being entered: a new batch or a cleared line starts without one.
    hooks.cleared = [this] { txt_power_->clear(); };
    connect(panel_->txt_batch, &QLineEdit::textChanged, txt_power_, &QLineEdit::clear);
  }
  hooks.discount_all = [this] { bill_discount(); };

  // Enter in an empty product box goes on to the other debits.
  const auto empty_enter = [this](QKeyEvent*) {
    if (!panel_->txt_product->text().trimmed().isEmpty()) return false;
    combo_debit_->setFocus();
    return true;
  };
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) panel_->set_key(LineKeyPlace::Product, key, empty_enter);
  panel_->set_key(LineKeyPlace::Product, Qt::Key_F11, [this](QKeyEvent*) {
    if (!panel_->g2->isVisible() && panel_->current_product()) list_substitutes();
    return true;
  });
  panel_->set_key(LineKeyPlace::Product, Qt::Key_Minus, [this](QKeyEvent*) {
    if (!panel_->txt_product->text().isEmpty()) return false;
    panel_->txt_product->setText(previous_product_stem_);
    panel_->product_changed();
    return true;
  });
  panel_->set_key(LineKeyPlace::Discount, Qt::Key_Plus, [this](QKeyEvent*) {
    panel_->add_line();
    return true;
  });
  panel_->set_key(LineKeyPlace::Lines, Qt::Key_Delete, [this](QKeyEvent*) {
    delete_line();
    return true;
  });
}

void InvoiceWindow::append_line_row(const InvoiceLine& line, bool low_margin) {
  panel_->append_row(line, low_margin);
  // A central-sales-tax line added here shows its product with the power typed for it.
  const auto power = powers_.find(line.code);
  if (power == powers_.end()) return;
  QTableWidget* g1 = lines_grid();
  const int row = g1->rowCount() - 1;
  g1->item(row, kColProduct)->setText(line.product + "-" + power->second);
  auto* item = cell(power->second);
  if (low_margin) item->setBackground(kLowMargin);
  g1->setItem(row, kLineColumnCount, item);
}

void InvoiceWindow::clear_line_fields(bool with_trade_discount) { panel_->clear_line_fields(with_trade_discount); }

void InvoiceWindow::take_bill_lines(const std::vector<InvoiceLine>& lines) {
  for (const auto& l : lines) {
    lines_.push_back(l);
    append_line_row(l, false);
    combo_inv_type_->setCurrentIndex(tax_type_index(l.tax_type, kind_.cst_lines));
  }
  combo_inv_type_->setEnabled(false);
  tex_->setEnabled(false);
  recompute_totals();
  clear_line_fields(false);
}

// ADD took the line: the bill keeps it, and "-" brings back its name's stem.
void InvoiceWindow::line_added(const InvoiceLine& line, bool low_margin) {
  const int blank = line.product.indexOf(' '), hyphen = line.product.indexOf('-');
  previous_product_stem_ = blank >= 0 && hyphen >= 0 ? line.product.left(std::min(blank, hyphen)) : QString();
  lines_.push_back(line);
  mark_changed();
  core::clear_own_status_line(this);  // the bill saved before is done with
  if (txt_power_) powers_[line.code] = txt_power_->text();
  append_line_row(line, low_margin);
  recompute_totals();
  fg1_->hide();
}

void InvoiceWindow::list_substitutes() {
  const ProductRow* product = panel_->current_product();
  if (!product) return;
  const int mcode = product->mcode;
  const QDate d = invoice_date();
  const auto found = core::read(this, conn_, "THE SUBSTITUTES",
                                [&](auto& tx) { return category_products(tx, mcode, d, kind_.ca_sale, kind_.stock); });
  if (!found || found->empty()) return;
  const std::vector<ProductRow>& subs = *found;
  fg1_->setRowCount(static_cast<int>(subs.size()));
  for (int i = 0; i < static_cast<int>(subs.size()); ++i) {
    const QString cols[] = {subs[i].name, subs[i].packing, subs[i].sqty ? QString::number(subs[i].sqty) : QString(),
                            subs[i].fqty ? QString::number(subs[i].fqty) : QString(), subs[i].manufacturer};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cols[c]);
      if (c == 2 || c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      fg1_->setItem(i, c, item);
    }
  }
  fg1_->show();
}

void InvoiceWindow::delete_line() {
  QTableWidget* g1 = lines_grid();
  const int row = g1->currentRow();
  if (row < 0 || row >= static_cast<int>(lines_.size())) {
    if (kind_.kind == InvoiceKind::Agent) panel_->txt_product->setFocus();
    return;
  }
  const bool admin = core::logon_state().is_admin();
  if (!(sale_mod_right_ || row + 1 > saved_line_count_ || admin || !editing_saved_invoice_)) {
    core::show_message({"Pelm", "DELETION DENIED", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    return;
  }
  // The central-sales-tax invoice deletes at once; the others ask first.
  if (!cst() &&
      core::show_message({"Pelm ", "DELETE THIS ENTRY?", core::Icon::None, core::Buttons::YesNo, {}}, this) !=
          core::Answer::Yes) {
    panel_->txt_product->setFocus();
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
  powers_.erase(lines_[row].code);
  lines_.erase(lines_.begin() + row);
  mark_changed();
  g1->removeRow(row);
  if (lines_.empty()) {
    tex_->setEnabled(true);
    chk_dealer_->setEnabled(true);
    chk_dealer_->setChecked(false);
  }
  recompute_totals();
  // The central-sales-tax invoice stays in its lines while any is left.
  if (!cst() || lines_.empty()) panel_->txt_product->setFocus();
}

void InvoiceWindow::bill_discount() {
  if (lines_.empty() || !lines_grid()->isEnabled()) return;
  const bool admin = core::logon_state().is_admin();
  try {
    mark_changed();
    lines_ = apply_bill_discount(conn_, lines_, core::leading_percent(panel_->txt_dis1->text()), [&](std::size_t i) {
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
