// The voucher window's work on saved vouchers: reopening by number,
// deleting a line, re-dating, NEW VOUCHER, printing, and the ledger panel
// with its clicks.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/money_text.h"
#include "vouchers/ledger_panel.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_preview.h"
#include "vouchers/voucher_print.h"
#include "vouchers/voucher_window.h"
#include "vouchers/voucher_window_parts.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::vouchers {

// Loads a saved voucher into the window and locks its number. The grid is replaced only after the
// read has succeeded, so a refusal leaves the lines shown before. The state set here
// (loaded_date_, vno_taken_, the number box) is what date_confirmed and delete_selected_line work
// from.
void VoucherWindow::open_number(int vno) {
  if (vno <= 0) return;
  auto r = vouchers::open_voucher(conn_, kind_, vno);
  if (auto* n = std::get_if<core::Notice>(&r)) {
    show_notice(*n);
    // Only this notice empties the number box; after any other refusal the typed number stays.
    if (n->text == kNoVoucherText) {
      const QSignalBlocker block(txt_vno_);
      txt_vno_->clear();
    }
    return;
  }
  const auto& v = std::get<SavedVoucher>(r);
  {
    const QSignalBlocker block(tex_);
    tex_->setText(short_date(v.vdate));
  }
  // Kept as the date in the database: date_confirmed compares the box with it and puts it back
  // when a change is declined or refused.
  loaded_date_ = v.vdate;
  g1_->setRowCount(0);
  for (const auto& l : v.lines) append_saved(l);
  {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->setText(QString::number(vno));
  }
  // For a credit note cur_vno_ stays as it was; new_voucher takes it from the number box instead.
  if (kind_ != VoucherKind::CreditNote) cur_vno_ = vno;
  txt_vno_->setReadOnly(true);
  vno_taken_ = true;
  // These kinds carry one party for the whole voucher, so it is chosen once and locked. Notes lock
  // the date too, in line with date_confirmed, which does not re-date them.
  if (kind_ == VoucherKind::Contra || rules_.notes) {
    select_code(combo_accounts_, v.party());
    combo_accounts_->setEnabled(false);
    if (rules_.notes) tex_->setEnabled(false);
  } else if (kind_ == VoucherKind::Receipt) {
    // A receipt's party and counter account belong to its lines: both boxes stay blank until
    // delete_selected_line brings a line back into them.
    combo_accounts_->setCurrentIndex(-1);
    combo_cash_->setCurrentIndex(-1);
  }
  last_contra_party_ = v.party();
  show_total();
  g_->hide();
}

bool VoucherWindow::holds_voucher() const { return g1_->rowCount() > 0; }

// open_number returns nothing, so success is read from the window: the number must be taken and
// the box must show vno. Opening another number while one is shown and being refused therefore
// gives false.
bool VoucherWindow::open_voucher(const QString& /*v_type: the window's own kind*/, int vno) {
  open_number(vno);
  return vno_taken_ && txt_vno_->text().toInt() == vno;
}

void VoucherWindow::number_entered() {
  // A read-only box means a voucher is already open, and confirming its number must not load it
  // again. Text that is no number becomes 0, which open_number ignores.
  if (txt_vno_->isReadOnly()) return;
  open_number(txt_vno_->text().toInt());
}

// Deletes in the database first and touches the window only after that succeeds, so the grid does
// not lose a line that is still saved.
void VoucherWindow::delete_selected_line() {
  const int r = g1_->currentRow();
  if (r < 0 || !g1_->item(r, kColSerial)) return;
  const int sl_no = g1_->item(r, kColSerial)->text().toInt();
  // toInt gives 0 for a blank or non-numeric serial, so such a row is not sent for deletion.
  if (sl_no == 0) return;
  auto result = delete_line(conn_, kind_, txt_vno_->text().toInt(), sl_no);
  if (auto* n = std::get_if<core::Notice>(&result)) {
    show_notice(*n);  // the grid keeps the line
    return;
  }
  // Committed: the line goes back into the boxes, then leaves the grid.
  const auto& line = std::get<DeletedLine>(result).line;
  // A receipt number of "0" stands for none and is shown as a blank box.
  if (!txt_rec_no_->isHidden()) txt_rec_no_->setText(line.rec_no == "0" ? QString() : line.rec_no);
  txt_chq_no_->setText(line.chq_no);
  if (line.chq_dt.isValid()) tex_chq_->setText(short_date(line.chq_dt));
  txt_rec_amt_->setText(core::money_text(line.amount));
  (line.post_dated ? opt_post_ : opt_cur_)->setChecked(true);
  chk_acc_->setChecked(line.no_accounts);
  select_code(combo_cash_, line.counter(kind_));
  txt_narration_->setText(line.narration);
  if (kind_ == VoucherKind::Receipt) select_code(combo_accounts_, line.party(kind_));
  g1_->removeRow(r);
  // With the last line gone the window no longer holds a voucher: the number box is emptied and
  // opened for typing, and vno_taken_ is cleared so that date_confirmed has nothing to re-date.
  if (g1_->rowCount() == 0) {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->clear();
    txt_vno_->setReadOnly(false);
    vno_taken_ = false;
    number_box_emptied();
  }
  if (kind_ == VoucherKind::Receipt) {
    combo_bills_->clear();
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus();
  }
  show_total();
  refresh_total_due();
}

void VoucherWindow::date_confirmed() {
  const QDate date = date_of_box(tex_);
  if (auto n = refuse_date(year_, date)) {
    show_notice(*n);
    return;
  }
  // Re-dating only a numbered voucher shown in the window, to a date the user confirms.
  if (rules_.notes || !vno_taken_ || !loaded_date_.isValid() || date == loaded_date_) return;
  const int vno = txt_vno_->text().toInt();
  // Past this point the date has changed on a saved voucher. Both a "no" here and a refusal by
  // redate_voucher put loaded_date_ back, so the box does not show a date that was not saved.
  if (!core::ask("Pelm", QString("CHANGE THE DATE OF VOUCHER %1 TO %2?").arg(vno).arg(tex_->text()), this)) {
    const QSignalBlocker block(tex_);
    tex_->setText(short_date(loaded_date_));
    return;
  }
  if (auto n = redate_voucher(conn_, kind_, vno, date, year_)) {
    show_notice(*n);
    const QSignalBlocker block(tex_);
    tex_->setText(short_date(loaded_date_));
    return;
  }
  // Set only after the re-dating succeeded; confirming the same date again then returns early as
  // unchanged.
  loaded_date_ = date;
}

void VoucherWindow::new_voucher() {
  // Must come before the box is cleared, since an empty box would give 0 and print_clicked prints
  // nothing for 0.
  if (kind_ == VoucherKind::CreditNote) cur_vno_ = txt_vno_->text().toInt();
  {
    const QSignalBlocker block(txt_vno_);
    txt_vno_->clear();
  }
  // Called directly because the blocker above keeps the box from signalling that it was cleared.
  number_box_emptied();
  clear_line_boxes();
  txt_rec_no_->clear();
  txt_chq_no_->clear();
  tex_chq_->setText(kEmptyDate);
  tot_due_->clear();
  g1_->setRowCount(0);
  txt_unacc_->hide();
  combo_accounts_->setEnabled(true);
  txt_vno_->setReadOnly(false);
  tex_->setEnabled(true);
  if (kind_ == VoucherKind::Receipt) lbl_total_->clear();
  vno_taken_ = false;
  loaded_date_ = QDate();
  last_contra_party_ = 0;
  (kind_ == VoucherKind::Receipt ? static_cast<QWidget*>(tex_) : combo_accounts_)->setFocus();
}

// The contra window and the debit note print the number the box shows, so
// an emptied box prints nothing; the other windows keep the voucher last shown.
void VoucherWindow::number_box_emptied() {
  if (kind_ == VoucherKind::Contra || kind_ == VoucherKind::DebitNote) cur_vno_ = 0;
}

void VoucherWindow::print_clicked(bool pay_in_slip) {
  if (cur_vno_ == 0) return;
  try {
    // Building the job, reading its data and showing the preview share one try block, so an
    // exception from any of these steps ends in the same message.
    auto job = voucher_print_job(kind_, cur_vno_, pay_in_slip);
    db::BoundedRead tx(conn_);
    show_voucher_preview(job.fetch(tx), print_shape(kind_));
  } catch (const std::exception& e) {
    core::show_read_failure(this, "Pelm", "THE VOUCHER COULD NOT BE PRINTED.", e);
  }
}

// The receipts and sale bills of the receipt window's panel, the payments
// of the payment window's; other rows print nothing.
void VoucherWindow::reprint_row(int row, const QString& v_type, int vno) {
  const QDate vdate = parse_short_date(g2_->item(row, 0)->text(), year_.first);
  const std::int32_t party = chosen_code(combo_accounts_);
  using Shown = std::pair<report::ReportData, PreviewShape>;
  // The result has two layers: the outer one is empty when the read failed, the inner one when
  // reprint_job has nothing for this row. Only with both filled is a preview shown.
  const auto data = core::read(this, conn_, "THE VOUCHER", [&](auto& tx) -> std::optional<Shown> {
    auto reprint = reprint_job(tx, kind_, v_type, vno, party, vdate);
    if (!reprint) return std::nullopt;
    return Shown{reprint->job.fetch(tx), reprint->shape};
  });
  if (data && *data) show_voucher_preview(std::move((*data)->first), (*data)->second);
}

void VoucherWindow::refresh_panel() {
  const std::int32_t party = chosen_code(combo_accounts_);
  if (party == 0) return;
  // The invalid QDate means no end bound; show_panel_period then dates the totals row with the
  // last day of the year.
  show_panel_period(year_.first, QDate(), PanelSpan::Year);
}

// The end is the day after the last one shown: with end 01/05 the totals row is dated 30/04. The
// grid is cleared only after a successful read, so a failed one leaves the former panel standing.
void VoucherWindow::show_panel_period(const QDate& first, const QDate& end, PanelSpan span) {
  const std::int32_t account = chosen_code(combo_accounts_);
  if (account == 0) return;
  const LedgerBook book = option1_->isChecked()   ? LedgerBook::All
                          : option3_->isChecked() ? LedgerBook::Unaccounted
                                                  : LedgerBook::Accounted;
  const auto read =
      core::read(this, conn_, "THE LEDGER", [&](auto& tx) { return ledger_panel(tx, account, book, first, end); });
  if (!read) return;
  const LedgerPanel& p = *read;
  g2_->setRowCount(0);
  auto add_row = [this](const QStringList& cells) {
    const int r = g2_->rowCount();
    g2_->insertRow(r);
    for (int c = 0; c < cells.size(); ++c) g2_->setItem(r, c, grid_cell(cells[c]));
  };
  // A positive amount is a debit. An opening of -500 goes to the credit column as 500, and a zero
  // opening lands there too.
  const bool debit_opening = p.opening > Money();
  add_row({short_date(first), span == PanelSpan::Year ? "Op Bal" : "A Op Bal",
           debit_opening ? core::money_text(p.opening) : QString(),
           debit_opening ? QString() : core::money_text(-p.opening)});
  // Pointers into p.rows, which lives until the method ends; sorting them leaves the panel's own
  // rows in place.
  std::vector<const PanelRow*> rows;
  for (const auto& row : p.rows) rows.push_back(&row);
  // A day's vouchers by their type (cash entries, journals, receipts ...).
  if (span == PanelSpan::Day)
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->v_type < b->v_type; });
  // Column order matters to the click handlers: reprint_row reads the date from column 0,
  // panel_clicked the type from column 1 and the voucher number from column 7.
  for (const auto* row : rows)
    add_row({short_date(row->vdate), row->v_type, row->net > Money() ? core::money_text(row->net) : QString(),
             row->net > Money() ? QString() : core::money_text(-row->net), core::money_text(row->running),
             row->bill_no, row->chq_no, QString::number(row->vno), row->narration});
  // This spacer fills column 0 only, so panel_clicked finds no item in column 1 and ignores clicks
  // on it.
  if (span != PanelSpan::Day) add_row({" "});
  add_row({short_date(end.isValid() ? end.addDays(-1) : year_.last), "Totals", core::money_text(p.debits),
           core::money_text(p.credits), core::money_text(p.closing())});
  // The opening and the totals stand out, the totals row current.
  const int totals = g2_->rowCount() - 1;
  for (const int r : {0, totals})
    for (int c = 0; c < g2_->columnCount(); ++c) {
      QTableWidgetItem* item = g2_->item(r, c);
      // The opening and totals rows do not fill every column; a missing cell is created here, as
      // without an item it could carry no colour.
      if (!item) g2_->setItem(r, c, item = grid_cell(QString()));
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
      item->setBackground(QColor(0xFF, 0xC0, 0xFF));
    }
  g2_->setCurrentCell(totals, 0);
  lbl_cls_->setText(closing_text(p.closing()));
  // The ledger reads from its opening line down: it opens at the top, the
  // totals row current.
  g2_->scrollToTop();
}

void VoucherWindow::panel_clicked(int row, bool right_button) {
  if (row < 0 || row >= g2_->rowCount() || !g2_->item(row, 1)) return;
  const QString v_type = g2_->item(row, 1)->text();
  // The opening and totals rows have an empty cell here, which gives 0 and so cannot be opened
  // below.
  const int vno = g2_->item(row, 7) ? g2_->item(row, 7)->text().toInt() : 0;
  if (right_button) {
    reprint_row(row, v_type, vno);
    return;
  }
  // A left click opens only a voucher of this window's own type, and only while the line grid is
  // empty, so lines already in the window are not replaced.
  if (v_type != rules_.v_type || vno == 0 || g1_->rowCount() > 0) return;
  if (!core::ask("Pelm", "OPEN FOR MODIFICATION?", this)) return;
  open_number(vno);  // the operation checks the right and the month lock
}

}  // namespace pelm::vouchers
