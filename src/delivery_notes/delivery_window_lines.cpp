// The delivery note window's part of its lines: the line panel's hooks (the
// note's head of a line, what the note keeps of an added line), the rows of
// the lines grid and the totals. See delivery_window.h and
// stock_out/line_panel.h.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/delivery_window.h"

namespace pelm::delivery {

void DeliveryWindow::connect_lines() {
  panel_->set_head({combo_accounts_, tex_, combo_inv_type_, {combo_inv_type_, tex_, combo_accounts_}});
  auto& hooks = panel_->hooks();
  hooks.date = [this] { return note_date(); };
  hooks.date_ok = [this] { return tex_->reading().problem == core::DateProblem::None; };
  hooks.owner = [this] { return owner(); };
  hooks.vno = [this] { return note_vno_; };
  hooks.rates_party = [this] { return chk_pre_rates_->isChecked() && customer_ ? customer_->code : 0; };
  hooks.password_check = [this](const QString& p) { return password_check_ && password_check_(p); };
  hooks.notice = [this](const core::Notice& n) { show_notice(n); };
  hooks.added = [this](const sale::InvoiceLine& line, bool low_margin) {
    append_line_row(line, low_margin);
    mark_changed();
    recompute_totals();
  };
}

void DeliveryWindow::append_line_row(const sale::InvoiceLine& l, bool low_margin) {
  lines_.push_back(l);
  core::clear_own_status_line(this);  // the note saved before is done with
  panel_->append_row(l, low_margin);
}

// The totals by class, the rounding to the rupee and the note value: the
// sale invoice's one classification of every line.
void DeliveryWindow::recompute_totals() {
  std::vector<sale::LineFigures> figures;
  for (const auto& l : lines_) figures.push_back(l.figures);
  totals_ = sale::invoice_totals(figures);
  panel_->show_totals(totals_);
  tot_payable_->setText(core::money_text(totals_.inv_value + core::leading_money(tot_debits_->text())));
}

}  // namespace pelm::delivery
