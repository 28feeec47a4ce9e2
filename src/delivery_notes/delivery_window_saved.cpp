// The delivery note window's saved notes and line changes: "Pre. DC" and
// reopening (open(Reopen / View, vno)), the "D.Notes" panel, DELETE, the
// line keys of g1, "DIS %", "Super User " and the print of the note saved
// last. The work is done by note_reopen.h, note_changes.h and note_print.h;
// see delivery_window.h.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mainwindow/menu_rights.h"
#include "core/settings/cust_options.h"
#include "core/shared/date_box.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/delivery_window.h"
#include "delivery_notes/note_changes.h"
#include "delivery_notes/note_print.h"
#include "delivery_notes/note_reopen.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "sale_invoice/invoice_print.h"
#include "stock_out/window_parts.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::delivery {

namespace {

// Integer arithmetic drops the fraction: 765 * 96 / 1440 gives 51 pixels, and 5000 * 96 / 1440
// gives 333. The narrow width is also the gap reserved in the row, so the two change together.
constexpr int kPanelNarrow = 765 * 96 / 1440;
constexpr int kPanelWide = 5000 * 96 / 1440;
constexpr int kPanelHeight = 70;

using sale::window_parts::named;

}  // namespace

// Needs the window's QVBoxLayout and panel_ to exist already: the bar is added to that layout
// through an unchecked cast, and the line hooks and keys are set on the panel. g3_ is a child of
// the bar but is never added to its layout, so place_notes_panel alone gives it its position.
void DeliveryWindow::build_saved_note_controls() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  cmd_bills_ = named(new QPushButton("Pre. DC ( &1 )", bar), "cmd_bills");
  combo_bills_ = named(new QComboBox(bar), "combo_bills");
  combo_bills_->setMinimumWidth(90);
  // Stays disabled until list_saved_notes has filled it with a party's notes.
  combo_bills_->setEnabled(false);
  cmd_delete_ = named(new QPushButton("DELETE", bar), "Command1");
  cmd_super_ = named(new QPushButton("Super User ", bar), "Command6");
  txt_password_ = named(new QLineEdit(bar), "txt_password");
  txt_password_->setEchoMode(QLineEdit::Password);
  txt_password_->setFixedWidth(70);
  cmd_print1_ = named(new QPushButton("PRINT (F12)", bar), "cmd_print1");
  cmd_print_ = named(new QPushButton("&Print Preview", bar), "cmd_print");
  combo_printer_delivery_ = named(new QComboBox(bar), "combo_printer_delivery");
  combo_printer_delivery_->setMinimumWidth(160);
  // The "D.Notes" panel keeps a narrow room in the foot's row, after the
  // password box; widened by a click it lies over what stands beside it, so
  // that the foot never grows and SAVE and the totals stay where they are.
  g3_ = named(new QTableWidget(0, 3, bar), "g3");
  g3_->setHorizontalHeaderLabels({"D.Notes", "Amount", "Date"});
  g3_->verticalHeader()->hide();
  g3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g3_->resize(kPanelNarrow, kPanelHeight);
  for (QWidget* w : std::initializer_list<QWidget*>{cmd_bills_, combo_bills_, cmd_delete_, cmd_super_, txt_password_})
    row->addWidget(w);
  // Holds free the space the narrow panel lies on; the strut below keeps the row at least as high
  // as the panel, which the layout knows nothing of.
  row->addSpacing(kPanelNarrow);
  row->addStrut(kPanelHeight);
  // A move or resize of the bar must place the panel again, since no layout does it.
  bar->installEventFilter(this);
  row->addStretch();
  row->addWidget(new QLabel("DELIVERY NOTE PRINTER", bar));
  row->addWidget(combo_printer_delivery_);
  row->addWidget(cmd_print1_);
  row->addWidget(cmd_print_);
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);

  cmd_delete_->setEnabled(core::logon_state().is_admin() || core::holds_right(core::Right::DeliveryNoteModification));
  combo_printer_delivery_->addItems(print::printer_names());
  // A stored printer that is not in the list gives index -1, so the box shows no choice while the
  // option keeps its name. The `activated` signal below comes only from the user's choice, so this
  // line does not write the option back.
  combo_printer_delivery_->setCurrentIndex(combo_printer_delivery_->findText(core::cust_opt().dc_printer));
  connect(combo_printer_delivery_, QOverload<int>::of(&QComboBox::activated), this,
          [this] { core::cust_opt().dc_printer = combo_printer_delivery_->currentText(); });
  connect(cmd_bills_, &QPushButton::clicked, this, [this] { list_saved_notes(); });
  connect(cmd_delete_, &QPushButton::clicked, this, [this] { delete_saved_note(); });
  // The button only moves the focus; the password is checked when Enter is pressed in the box.
  connect(cmd_super_, &QPushButton::clicked, this, [this] { txt_password_->setFocus(); });
  connect(cmd_print1_, &QPushButton::clicked, this, [this] { print_last_note(false); });
  connect(cmd_print_, &QPushButton::clicked, this, [this] { print_last_note(true); });
  // A click anywhere on the panel, on a note or below them, lists the notes.
  g3_->viewport()->installEventFilter(this);
  combo_bills_->installEventFilter(this);
  txt_password_->installEventFilter(this);
  g3_->installEventFilter(this);
  // "DIS %" and the line keys of g1 go through the line panel.
  if (auto* dis = findChild<QLabel*>("Label46")) panel_->set_discount_caption(dis);
  panel_->hooks().discount_all = [this] { rediscount_lines(); };
  // One handler serves the three keys and tells them apart itself, Shift included.
  for (int key : {Qt::Key_Delete, Qt::Key_F11, Qt::Key_F12})
    panel_->set_key(sale::LineKeyPlace::Lines, key, [this](QKeyEvent* e) { return line_key(e); });
  // The default sink; set_print_sink replaces it. A preview needs no printer, so the printer's
  // name is resolved only on the way to paper, and a name that can't be resolved shows its notice
  // and prints nothing.
  print_sink_ = [this](report::ReportData data, bool preview, const QString& wanted, int copies) {
    if (preview) {
      report::ReportPreview::show_report(std::move(data), 114);
      return;
    }
    QString printer;
    const core::Outcome found =
        sale::resolve_printer(wanted, {print::printer_names(), print::default_printer_name()}, printer);
    if (!found.ok) {
      show_notice(*found.notice);
      return;
    }
    report::print_report(data, printer, copies);
  };
}

// True swallows the event, false lets the watched widget handle it as usual. Only key presses are
// swallowed; the focus, move, resize and mouse events are acted on and passed on.
bool DeliveryWindow::saved_filter(QObject* watched, QEvent* event) {
  if (watched == combo_bills_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The entry shows the note's dn_no, but the vno kept as its data is what opens it. Enter is
      // swallowed even with no entry chosen.
      if (combo_bills_->currentIndex() >= 0) open(document::OpenMode::Reopen, combo_bills_->currentData().toInt());
      return true;
    }
  }
  if (watched == txt_password_) {
    // A typed password does not outlast the focus, whether or not it was checked.
    if (event->type() == QEvent::FocusOut) txt_password_->clear();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        super_user();
        return true;
      }
      // The window's own keys (F12 prints, F8 goes to the lines) wait
      // until the password has been given.
      if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return true;
    }
  }
  // Events can reach the filter before the panel has been built, and the tests below read through
  // g3_.
  if (!g3_) return false;
  // The panel's left edge follows the password box and its limits follow the bar, so a change in
  // either places it again at its present width.
  if ((watched == txt_password_ || watched == g3_->parentWidget()) &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    place_notes_panel(notes_wide_);
  if (watched == g3_ && event->type() == QEvent::FocusOut) place_notes_panel(false);
  // The press goes on to the table, which can then take the focus; losing that focus later is what
  // narrows the panel again.
  if (watched == g3_->viewport() && event->type() == QEvent::MouseButtonPress) show_pending_notes();
  return false;
}

// Rows of a reopened note below saved_line_count_ are the saved ones and need the admin or the
// modification right. With a count of 3, rows 0 to 2 need it, while row 3, added since, does not.
// In a new note every row may be changed.
bool DeliveryWindow::line_changeable(int row) const {
  return !editing_saved_note_ || row >= saved_line_count_ || core::logon_state().is_admin() ||
         core::holds_right(core::Right::DeliveryNoteModification);
}

// The grid shows the lines afresh (the totals follow by recompute_totals).
void DeliveryWindow::redraw_line(int row, const sale::InvoiceLine& line) {
  // Works from a copy because append_line_row pushes into lines_ as well as the grid: both must be
  // emptied first, or each line would be there twice. Rows come back without the low-margin flag.
  std::vector<sale::InvoiceLine> lines = lines_;
  if (row >= 0 && row < static_cast<int>(lines.size())) lines[row] = line;
  lines_.clear();
  lines_grid()->setRowCount(0);
  for (const auto& l : lines) append_line_row(l, false);
  // Emptying the grid loses the current row; setting it again lets a repeated F11 or F12 act on
  // the same line.
  if (row >= 0 && row < lines_grid()->rowCount()) lines_grid()->setCurrentCell(row, kColProduct);
}

// Returns false only for keys it does not handle. Its own keys count as used even when there is no
// line, the note is read-only or the change is refused, so they go no further. The database is
// changed first and the window follows only on success.
bool DeliveryWindow::line_key(QKeyEvent* key) {
  const int row = lines_grid()->currentRow();
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  const bool quantity_key = key->key() == Qt::Key_F11 || key->key() == Qt::Key_F12;
  if (!quantity_key && key->key() != Qt::Key_Delete) return false;
  if (row < 0 || row >= static_cast<int>(lines_.size()) || note_read_only_ || !lines_grid()->isEnabled()) return true;
  const int code = lines_[row].code;
  if (quantity_key) {
    // Shift matters only with F12: F12 adds free quantity, Shift+F12 takes it back, and F11 adds
    // sale quantity with or without Shift.
    const QuantityKey which = key->key() == Qt::Key_F11 ? QuantityKey::AddSale
                              : shift                   ? QuantityKey::TakeFree
                                                        : QuantityKey::AddFree;
    // The line is named by its code, not by its row in the grid.
    const LineChange c = change_quantity(conn_, owner(), code, which);
    if (!c.outcome.ok) {
      show_notice(*c.outcome.notice);
      return true;
    }
    // A successful call may still have changed nothing; the note is then not marked as changed.
    if (!c.changed) return true;
    redraw_line(row, c.line);
  } else {
    if (!line_changeable(row)) {
      core::show_message({"Pelm", kDeletionDeniedText, core::Icon::Critical}, this);
      return true;
    }
    if (core::show_message({"Pelm ", "DELETE THIS ENTRY?", core::Icon::Question, core::Buttons::YesNo}, this) !=
        core::Answer::Yes) {
      panel_->txt_product->setFocus();
      return true;
    }
    // A reopened note must keep at least one line, counting those added since; a new note may be
    // emptied.
    if (lines_.size() == 1 && editing_saved_note_) {
      core::show_message({"Pelm", kLastRowText, core::Icon::Critical}, this);
      return true;
    }
    const core::Outcome o = delete_note_line(conn_, owner(), code, editing_saved_note_);
    if (!o.ok) {
      show_notice(*o.notice);
      return true;
    }
    // The same copy, clear and append as in redraw_line, so that lines_ and the grid rows keep
    // matching index for index.
    std::vector<sale::InvoiceLine> lines = lines_;
    lines.erase(lines.begin() + row);
    lines_.clear();
    lines_grid()->setRowCount(0);
    for (const auto& l : lines) append_line_row(l, false);
    // Keeps the border between saved and added rows. With 3 saved lines and 1 added, deleting row
    // 1 makes the count 2, and the added line, now row 2, still counts as added. Deleting row 3
    // instead leaves the count at 3.
    if (editing_saved_note_ && row < saved_line_count_) --saved_line_count_;
  }
  mark_changed();
  recompute_totals();
  panel_->txt_product->setFocus();
  return true;
}

// Applies the percentage in txt_dis1 to the whole note in one call and replaces all rows with the
// lines returned. A failure leaves the rows untouched. saved_line_count_ is not adjusted, so the
// lines must come back in the order of the codes sent.
void DeliveryWindow::rediscount_lines() {
  if (lines_.empty() || !lines_grid()->isEnabled() || note_read_only_) return;
  std::vector<int> codes;
  for (const auto& l : lines_) codes.push_back(l.code);
  const Rediscounted r = rediscount_note(conn_, owner(), codes, core::leading_percent(panel_->txt_dis1->text()));
  if (!r.outcome.ok) {
    show_notice(*r.outcome.notice);
    return;
  }
  lines_.clear();
  lines_grid()->setRowCount(0);
  for (const auto& l : r.lines) append_line_row(l, false);
  mark_changed();
  recompute_totals();
}

void DeliveryWindow::super_user() {
  sale::window_parts::check_supervisor_box(txt_password_, password_check_,
                                           {check1_, cmd_bills_, panel_->txt_dis1, panel_->txt_dis2}, "", this);
}

// Fills the box for the chosen party only while the window holds no lines, as open_saved_note
// refuses to open over them.
void DeliveryWindow::list_saved_notes() {
  panel_->lbl_msg->clear();
  if (!lines_.empty()) {
    panel_->lbl_msg->setText(kCompleteExistingText);
    return;
  }
  // Cleared before the party is checked and the notes are read, so that no early return leaves
  // another party's notes to choose from.
  combo_bills_->clear();
  const int customer = sale::window_parts::chosen_party(combo_accounts_, panel_->lbl_msg);
  if (customer <= 0) return;
  const auto notes = core::read(this, conn_, "THE DELIVERY NOTES", [&](auto& tx) { return saved_notes(tx, customer); });
  if (!notes) return;
  if (notes->empty()) {
    panel_->lbl_msg->setText(kNoNotesText);
    return;
  }
  for (const auto& n : *notes) combo_bills_->addItem(QString::number(n.dn_no), n.vno);
  combo_bills_->setEnabled(true);
  combo_bills_->setFocus();
}

// Reopens the note in the database first and fills the window only if that succeeded, so a refusal
// leaves the controls as they were, apart from lines that recover_lines brings back.
bool DeliveryWindow::open_saved_note(int vno, bool view) {
  if (!lines_.empty() || vno <= 0) return false;
  const ReopenedNote n = reopen_note(conn_, owner(), vno, view);
  if (!n.outcome.ok) {
    show_notice(*n.outcome.notice);
    // The lines this window holds unseen come back, to be saved or deleted.
    if (n.holds_other_lines) recover_lines();
    return false;
  }
  // A party missing from the list gives index -1, and choose_customer is then not run.
  combo_accounts_->setCurrentIndex(combo_accounts_->findData(n.customer));
  if (combo_accounts_->currentIndex() >= 0) choose_customer();
  panel_->g->hide();
  txt_vno_->setText(QString::number(n.vno));
  txt_bill_no_->setText(QString::number(n.dn_no));
  tex_->set_date(n.dn_date);
  chk_account_->setChecked(n.not_to_convert);
  if (const int i = combo_del_boy_->findData(n.del_boy); i >= 0) combo_del_boy_->setCurrentIndex(i);
  // tax_type counts from 1 and the box from 0: type 2 selects index 1. A type outside the list
  // leaves the selection alone.
  if (n.tax_type >= 1 && n.tax_type <= combo_inv_type_->count()) combo_inv_type_->setCurrentIndex(n.tax_type - 1);
  for (const auto& l : n.lines) append_line_row(l, false);
  note_vno_ = n.vno;
  note_dn_no_ = n.dn_no;
  editing_saved_note_ = true;
  // Rows from this index on are lines added after reopening; line_changeable and the Delete key
  // rely on it.
  saved_line_count_ = static_cast<int>(n.lines.size());
  note_read_only_ = n.read_only;
  // Party, invoice type and date stay fixed while a saved note is open.
  combo_bills_->setEnabled(false);
  combo_accounts_->setEnabled(false);
  combo_inv_type_->setEnabled(false);
  tex_->setEnabled(false);
  lines_grid()->setEnabled(!n.read_only);
  panel_->cmd_add->setEnabled(!n.read_only && !n.view_mode);
  cmd_save_->setEnabled(!n.read_only);
  cmd_delete_->setEnabled(!n.read_only && !n.view_mode);
  panel_->clear_line_fields(false);
  recompute_totals();
  set_state(n.read_only ? document::DocumentState::ReadOnly : document::DocumentState::Modification);
  panel_->txt_product->setFocus();
  return true;
}

void DeliveryWindow::show_pending_notes() {
  if (!customer_) return;
  place_notes_panel(true);
  fill_pending_notes();
}

// The panel's room is the narrow space the foot's row keeps after the
// password box; wide, it reaches over the printer's list beside it.
void DeliveryWindow::place_notes_panel(bool wide) {
  notes_wide_ = wide;
  QWidget* bar = g3_->parentWidget();
  // QRect's right() is the last pixel inside the box, hence the + 1 before the layout's spacing.
  const int left = txt_password_->geometry().right() + 1 + bar->layout()->spacing();
  const int width = wide ? kPanelWide : kPanelNarrow;
  // Pushed left as far as needed to fit, but never past the bar's edge. In a bar 800 wide with
  // left at 600, the wide panel starts at min(600, 800 - 333) = 467 and the narrow one stays at
  // 600. In a bar narrower than the panel it starts at 0.
  g3_->setGeometry(std::max(0, std::min(left, bar->width() - width)), (bar->height() - kPanelHeight) / 2, width,
                   kPanelHeight);
  // The printer's label is created after the panel and would otherwise be drawn over it.
  g3_->raise();
}

// The chosen party's pending notes in the "D.Notes" panel; with no party
// chosen the panel is empty.
void DeliveryWindow::fill_pending_notes() {
  // Emptied before the read, so a failed read does not leave the last party's notes on show.
  g3_->setRowCount(0);
  if (!customer_) return;
  const int customer = customer_->code;
  const auto notes =
      core::read(this, conn_, "THE DELIVERY NOTES", [&](auto& tx) { return pending_note_values(tx, customer); });
  if (!notes) return;
  if (notes->empty()) {
    g3_->setRowCount(1);
    g3_->setItem(0, 0, new QTableWidgetItem("NO D.NOTES FOUND"));
    return;
  }
  // The rows must exist before setItem can fill them.
  g3_->setRowCount(static_cast<int>(notes->size()));
  for (int i = 0; i < static_cast<int>(notes->size()); ++i) {
    const auto& p = (*notes)[i];
    g3_->setItem(i, 0, new QTableWidgetItem(QString::number(p.dn_no)));
    g3_->setItem(i, 1, new QTableWidgetItem(core::money_text(p.amount)));
    g3_->setItem(i, 2, new QTableWidgetItem(p.dn_date.toString("dd/MM/yy")));
  }
}

// Only an open, writable saved note can be deleted, and only after a Yes. The window is blanked
// once the database has deleted the note; on failure it keeps the note as it stands.
bool DeliveryWindow::delete_saved_note() {
  if (!editing_saved_note_ || note_vno_ <= 0 || note_read_only_) return false;
  if (core::show_message({"Pelm", kDeleteNoteQuestion, core::Icon::Question, core::Buttons::YesNo}, this) !=
      core::Answer::Yes)
    return false;
  const DeletedNote d = delete_note(conn_, owner(), note_vno_);
  if (!d.outcome.ok) {
    show_notice(*d.outcome.notice);
    return false;
  }
  set_invoice();
  panel_->cmd_add->setEnabled(true);
  cmd_save_->setEnabled(true);
  return true;
}

// Gives back the lines held for a reopened note and blanks the window. It returns false, with the
// window unchanged, for a new or read-only note, when no lines were released, and when the
// database call throws, which is also shown.
bool DeliveryWindow::release_document() {
  if (!editing_saved_note_ || note_read_only_ || note_vno_ <= 0) return false;
  try {
    if (sale::release_bill_lines(conn_, delivery_kind(), owner(), note_vno_) == 0) return false;
  } catch (const std::exception& e) {
    core::show_failure(this, "THE DELIVERY NOTE", e);
    return false;
  }
  set_invoice();
  return true;
}

void DeliveryWindow::before_close() {
  // A note only looked at holds nothing.
  if (note_read_only_) {
    set_invoice();
    // Undoes what open_saved_note set for a read-only note; with the flag left on, line_key and
    // rediscount_lines would go on refusing to work.
    note_read_only_ = false;
    lines_grid()->setEnabled(true);
    panel_->cmd_add->setEnabled(true);
    cmd_save_->setEnabled(true);
  }
}

// Prints the note saved last in this window, which need not be the one on show; 0 means none has
// been saved. True means the data was handed to the sink, which reports a printer it can't find by
// itself.
bool DeliveryWindow::print_last_note(bool preview) {
  if (last_saved_vno_ == 0) return false;
  // Read from the options at each call, so a printer picked in the box applies to the next print.
  const NotePrintChoice choice = choose_note_print(core::cust_opt());
  try {
    report::ReportData data;
    {
      // The inner block ends the read before the sink runs, so no transaction stays open during
      // the preview or the printing.
      db::BoundedRead tx(conn_);
      data = prepare_note_print(tx, choice, NoteKey::by_vno(last_saved_vno_));
    }
    print_sink_(std::move(data), preview, choice.printer, choice.copies);
  } catch (const std::exception& e) {
    core::show_read_failure(this, "Pelm : ERROR", "THE DELIVERY NOTE COULD NOT BE PRINTED.", e);
    return false;
  }
  return true;
}

}  // namespace pelm::delivery
