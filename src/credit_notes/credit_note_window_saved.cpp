// The credit-note windows' saved notes: SAVE and the reset after it, a note
// brought into the window (new, recovered after an interruption, reopened
// from PRE NOTES), closing, and the print of the note saved last. The work is
// done by credit_note_saving.h, credit_note_reopen.h and
// credit_note_print.h; see credit_note_window.h.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/shared/read_failure.h"
#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "core/startup/logon_state.h"
#include "credit_notes/credit_note_give_back.h"
#include "credit_notes/credit_note_window.h"
#include "document/date_boxes.h"

namespace pelm::credit_notes {

// Gathers the note as it stands on screen, partly from the boxes and partly from fields with no
// box to read, such as vno_, heads_ and the lots. It changes nothing, so save() can call it again
// after a refusal with whatever the user has corrected.
CreditNote CreditNoteWindow::current_note() const {
  CreditNote n;
  n.trade = trade_;
  n.user = user_;
  n.vno = vno_;
  n.number = static_cast<int>(core::leading_number(txt_bill_no_->text()));
  n.customer = customer();
  n.bill_date = tex1_->date();
  // This date alone is checked for a reading problem: text that does not read as a date goes out
  // as an invalid QDate, not as whatever the box would return.
  n.ip_date = tex_->reading().problem == core::DateProblem::None ? tex_->date() : QDate();
  n.due_date = tex_due_->date();
  n.lr_date = tex_lrdate_->date();
  n.lr_no = txt_lrno_->text();
  n.narration = txt_tag_->text();
  n.no_accounts = chk_account_->isChecked();
  // 0 stands for no salesman; load() selects one only above 0, so a note without a salesman comes
  // back without one.
  n.salesman = combo_srep_->currentIndex() >= 0 ? combo_srep_->currentData().toInt() : 0;
  for (const auto& l : lines_) n.lots.push_back(l.stored.code);
  n.heads = heads_;
  n.head_codes = head_codes_;
  return n;
}

// Everything after save_credit_note runs only when it returned. A refusal or failure leaves lines,
// numbers and state as they were, and last_saved_vno_ still names the note saved before.
void CreditNoteWindow::save() {
  const CreditNote note = current_note();
  const auto& s = core::logon_state();
  try {
    const SavedNote saved = save_credit_note(conn_, note, s.fy_start, s.fy_end);
    last_saved_vno_ = saved.vno;
    lbl_msg_->setText(QString("CREDIT NOTE SAVED. NO. %1").arg(saved.number));
    core::show_on_status_line(this, QString("CREDIT NOTE NO. %1 SAVED.  V. NO %2").arg(saved.number).arg(saved.vno));
    reset_screen();
    set_state(document::DocumentState::New);
    combo_accounts_->setFocus();
    // Lines of a further note left by an interruption come back next.
    open(document::OpenMode::Recover);
  } catch (const core::Refused& r) {
    // A notice without text that points at the number box is a request, not a message: the box,
    // disabled by reset_screen(), is opened for typing. The next SAVE reads the number through
    // current_note().
    if (r.notice().text.isEmpty() && r.notice().focus == "txt_bill_no") {
      txt_bill_no_->setEnabled(true);
      txt_bill_no_->setFocus();
      txt_bill_no_->selectAll();
      return;
    }
    show_refusal(r.notice());
  } catch (const std::exception& e) {
    // The note stays as it was, with its numbers, to be saved again.
    core::show_failure(this, "THE CREDIT NOTE", e);
  }
}

// Empties the window only; nothing is written to the database. The document state is not touched,
// so callers follow it with set_state() or, in load(), leave that to open_document(). lbl_msg_ and
// last_saved_vno_ are kept, which lets the "saved" message outlast the reset in save().
void CreditNoteWindow::reset_screen() {
  lines_.clear();
  redraw_lines();
  recalled_code_ = 0;
  combo_accounts_->setCurrentIndex(-1);
  combo_bills_->clear();
  heads_ = NoteHeads{};
  head_codes_ = {};
  combo_debit_->setCurrentIndex(-1);
  combo_credit_->setCurrentIndex(-1);
  show_heads();
  // Cleared after show_heads(), so nothing it may have put in these two boxes stays.
  head_boxes_[static_cast<int>(Head::Debit)]->clear();
  head_boxes_[static_cast<int>(Head::Credit)]->clear();
  chk_account_->setChecked(false);
  txt_tag_->clear();
  // 0 marks a note without a V. No.; the Recover case and closeEvent() tell a saved note from a
  // new one by vno_ > 0.
  vno_ = 0;
  txt_vno_->setText("0");
  txt_bill_no_->clear();
  txt_bill_no_->setEnabled(false);
  const QDate today = QDate::currentDate();
  for (core::DateBox* d : {tex1_, tex_, tex_due_, tex_lrdate_}) d->set_date(today);
  txt_lrno_->clear();
  combo_srep_->setCurrentIndex(-1);
  lbl_adj_->clear();
}

// Starts from reset_screen(), so whatever the note lacks (a customer not in the list, number 0, no
// salesman) shows blank and not as left by the note before. The state is set by open_document()
// afterwards.
void CreditNoteWindow::load(const LoadedNote& loaded) {
  const CreditNote& n = loaded.note;
  reset_screen();
  if (int i = combo_accounts_->findData(n.customer); i >= 0) combo_accounts_->setCurrentIndex(i);
  txt_product_->setEnabled(true);
  vno_ = n.vno;
  txt_vno_->setText(QString::number(n.vno));
  if (n.number > 0) txt_bill_no_->setText(QString::number(n.number));
  const QDate today = QDate::currentDate();
  // tex_ must be filled first, because the other three dates fall back on it. With no valid
  // ip_date and no due_date on 5 March, both boxes show 5 March; with ip_date 1 March, the missing
  // due date shows 1 March.
  tex_->set_date(n.ip_date.isValid() ? n.ip_date : today);
  tex1_->set_date(n.bill_date.isValid() ? n.bill_date : tex_->date());
  tex_due_->set_date(n.due_date.isValid() ? n.due_date : tex_->date());
  tex_lrdate_->set_date(n.lr_date.isValid() ? n.lr_date : tex_->date());
  txt_lrno_->setText(n.lr_no);
  txt_tag_->setText(n.narration);
  chk_account_->setChecked(n.no_accounts);
  if (int i = combo_srep_->findData(n.salesman); i >= 0 && n.salesman > 0) combo_srep_->setCurrentIndex(i);
  heads_ = n.heads;
  head_codes_ = n.head_codes;
  combo_debit_->setCurrentIndex(combo_debit_->findData(heads_.debit_act));
  combo_credit_->setCurrentIndex(combo_credit_->findData(heads_.credit_act));
  for (const auto& s : loaded.lines) lines_.push_back({s, document::month_text(s.line.expiry)});
  redraw_lines();
  show_totals();
}

// Returns true when the window now holds what was asked for. Each false return comes before
// load(), so the screen is left untouched. Only Reopen and View use `id`.
bool CreditNoteWindow::open_document(document::OpenMode mode, int id) {
  using document::OpenMode;
  switch (mode) {
    case OpenMode::New:
      reset_screen();
      set_state(document::DocumentState::New);
      return true;
    case OpenMode::Recover: {
      std::optional<Recovered> r;
      try {
        r = recover_note(conn_, trade_, user_, vat_regime_);
      } catch (const std::exception& e) {
        core::show_read_failure(this, core::kReadFailedTitle, "THE UNSAVED CREDIT NOTE COULD NOT BE READ.", e);
        return false;
      }
      // These notices come before the check for empty lines, so the user is told of held-back or
      // released notes even when nothing is left to load.
      for (const auto& held : r->held_back) core::show_notice(this, held);
      if (r->released)
        core::show_message({"Pelm", kGivenBackText, core::Icon::Information, core::Buttons::Ok, {}}, this);
      if (r->loaded.lines.empty()) return false;
      load(r->loaded);
      // load() has just set vno_: a recovered note that already has a V. No. continues as a
      // change, not as a new note.
      set_state(vno_ > 0 ? document::DocumentState::Modification : document::DocumentState::New);
      core::show_message({"", "UN SAVED CREDIT NOTE ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
      return true;
    }
    // Both modes take the same path, and `mode` is not passed on. Whether the note can be changed
    // depends on `claimed` alone.
    case OpenMode::Reopen:
    case OpenMode::View: {
      std::optional<LoadedNote> loaded;
      try {
        loaded = reopen_note(conn_, trade_, user_, id, vat_regime_);
      } catch (const core::Refused& r) {
        core::show_notice(this, r.notice());
        return false;
      } catch (const std::exception& e) {
        core::show_read_failure(this, core::kReadFailedTitle, "THE CREDIT NOTE COULD NOT BE READ.", e);
        return false;
      }
      load(*loaded);
      set_state(loaded->claimed ? document::DocumentState::Modification : document::DocumentState::ReadOnly);
      // One reason is shown, the first that holds: a note both adjusted and in a locked month
      // names only the adjusting bill.
      if (!loaded->bar.adjusted_by.isEmpty()) lbl_adj_->setText("READ ONLY. ADJ BILL NO " + loaded->bar.adjusted_by);
      else if (loaded->bar.locked_month) lbl_adj_->setText("READ ONLY. MONTH LOCKED");
      else if (loaded->bar.no_right) lbl_adj_->setText("READ ONLY.");
      txt_product_->setFocus();
      return true;
    }
  }
  return false;
}

// Only a saved note under change that still has lines needs give_back_barred_note(); its false
// keeps the window open. Other notes go straight to the base class.
void CreditNoteWindow::closeEvent(QCloseEvent* event) {
  // A note shown only holds nothing: it leaves as it came.
  if (state() == document::DocumentState::ReadOnly) {
    reset_screen();
    set_state(document::DocumentState::New);
  } else if (state() == document::DocumentState::Modification && vno_ > 0 && !lines_.empty() &&
             !give_back_barred_note()) {
    event->ignore();
    return;
  }
  DocumentWindow::closeEvent(event);
}

// True lets the closing go on, false keeps the window open. A note that is not barred also gives
// true, but stays loaded for the base class to deal with.
bool CreditNoteWindow::give_back_barred_note() {
  // A reopened note that may no longer be saved would hold the window for
  // good: it goes back to the note as saved, once the user agrees.
  const int vno = vno_;
  const auto bar = core::read(this, conn_, "THE CREDIT NOTE", [&](auto& tx) { return change_bar(tx, trade_, vno); });
  if (!bar) return false;
  if (!bar->any()) return true;  // SAVE is the way out
  const QString reason = change_refusal(*bar, "cmd_save")->text;
  if (!core::ask("Pelm : CONFIRMATION", reason + "\nGIVE THE CREDIT NOTE BACK AS IT WAS SAVED AND CLOSE?", this))
    return false;
  try {
    if (!give_back_note(conn_, trade_, user_, vno)) return true;
  } catch (const HeldBack& held) {
    // Nothing was written: the note stays the user's, and the window lets
    // it go, saying why and what to do.
    core::show_notice(this, held.notice());
  } catch (const std::exception& e) {
    core::show_failure(this, "THE CREDIT NOTE", e);
    return false;
  }
  // Reached after a successful give-back and after HeldBack alike, so the base class then closes
  // an empty, new window.
  reset_screen();
  set_state(document::DocumentState::New);
  return true;
}

void CreditNoteWindow::list_previous_notes() {
  if (!lines_.empty()) {
    core::show_message({"Pelm INVALID OPERATION", "COMPLETE EXISING ENTRY", core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    txt_product_->setFocus();
    return;
  }
  if (customer() <= 0) {
    core::show_message({"Pelm INVALID SELECTION", "SELECT SUPPLIER", core::Icon::Critical, core::Buttons::Ok, {}}, this);
    combo_accounts_->setFocus();
    return;
  }
  const int code = customer();
  const auto notes = core::read(this, conn_, "THE CREDIT NOTES", [&](auto& tx) { return saved_notes(tx, trade_, code); });
  // A failed read keeps the old list, while a supplier without notes gets an emptied one.
  if (!notes) return;
  combo_bills_->clear();
  // The user sees the note number; the V. No. travels as item data, which open_previous_note()
  // passes on as the id.
  for (const auto& n : *notes) combo_bills_->addItem(QString::number(n.number), n.vno);
  if (notes->empty()) return;
  combo_bills_->setEnabled(true);
  combo_bills_->setFocus();
}

// Lines may have been added since the list was filled, so lines_ is checked again: load() would
// clear them.
void CreditNoteWindow::open_previous_note() {
  if (combo_bills_->currentIndex() < 0 || !lines_.empty()) return;
  open(document::OpenMode::Reopen, combo_bills_->currentData().toInt());
}

}  // namespace pelm::credit_notes
