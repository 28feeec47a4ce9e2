// The debit note window's frame: controls, lists, rights, keys, the
// instance strip, the reset, the recovery of the instance's unsaved lines,
// SAVE and the saved notes. See debit_note_window.h.
#include "debit_notes/debit_note_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/print/vat_rate_formulas.h"
#include "core/settings/cust_options.h"
#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "debit_notes/debit_listing_window.h"
#include "debit_notes/debit_print.h"
#include "debit_notes/debit_saving.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"
#include "stock_out/customers.h"
#include "stock_out/window_parts.h"

namespace pelm::debit {

using namespace sale::window_parts;

// Runs one numbered instance of the debit note window for one trade. A note begins with
// set_invoice, gets its lines by entry, by recover_lines or by reopen_saved_note, and ends in save
// or delete_note, which go back to set_invoice when they succeed. lines_ holds the lines the grid
// shows, and saved_note_open_ tells whether note_vno_ and note_no_ belong to a saved note being
// changed. recover_lines and reopen_saved_note set these before show_loaded, which picks the
// document state from them. Keys and label clicks arrive through eventFilter.
DebitNoteWindow::DebitNoteWindow(pqxx::connection& conn, const DebitKind& kind, int instance, QWidget* parent)
    : document::DocumentWindow(kind.window, kind.caption + " Instance - # " + QString::number(instance), instance,
                               parent),
      conn_(conn),
      kind_(kind) {
  today_ = QDate::currentDate();
  set_close_refusal("SAVE BEFORE CLOSING.");
  core::maximise_on_activation(this);
  build();
  // From here on the constructor uses panel_ and the other controls, which exist only once build()
  // has run.
  add_message_lines({panel_->lbl_msg, panel_->lbl_msg1});
  connect_lines();
  add_escape_step(panel_->g2);
  add_escape_step(panel_->g);
  // An administrator keeps the button without a look at the rights; anyone else needs the right to
  // modify debit notes to list the saved ones.
  if (!core::logon_state().is_admin()) cmd_bills_->setEnabled(core::holds_right(core::Right::DebitNoteModification));
  // The rate box is disabled here directly because check1_ starts unchecked: unchecking it again
  // below changes nothing, so its toggled handler does not run.
  panel_->txt_rate->setEnabled(false);
  panel_->reset_entry();
  check1_->setChecked(false);
  refresh_lists();
  start_date(tex_, today_);
  lbl_active_->setText(QString::number(instance));
  combo_accounts_->lineEdit()->setPlaceholderText("Select Customer");
}

// Both trades' classes name the data file's rates, as its ledger accounts
// and prints do ("C.A. VAT SALES 5 %").
int DebitNoteWindow::class_regime() const {
  return core::logon_state().vat_regime;
}

// Recovery, saving, reopening and deletion all pass this pair, so the unsaved lines of one user
// stay apart by instance.
NoteOwner DebitNoteWindow::owner() const { return {core::logon_state().cur_user_id, instance()}; }

QDate DebitNoteWindow::note_date() const { return tex_->date(); }

// build_entry creates panel_, so the two lists, the message labels and the lines grid can be
// placed only after it. build_head may run earlier because its handlers touch panel_ only when a
// user sets them off.
void DebitNoteWindow::build() {
  auto* root = window_column(this, 6, 4);
  root->addWidget(build_head());
  root->addWidget(build_entry());
  for (QTableWidget* t : {panel_->g, panel_->g2}) {
    t->setMaximumHeight(220);
    t->installEventFilter(this);
    root->addWidget(t);
  }
  auto* msgs = new QHBoxLayout;
  for (QLabel* l : {panel_->lbl_msg, panel_->lbl_msg1}) {
    l->setStyleSheet("color: #a00000; font-weight: bold");
    msgs->addWidget(l, 1);
  }
  root->addLayout(msgs);
  // In twips; the shown columns of default width at the grid's default.
  std::vector<int> widths = {4000, 1200, 1200, 800, 800, 0, 0, 0, 1400, 1100, 1100, 1100, 1100,
                             0,    0,    0,    0,   0,   0, 0, 0, 0,    0,    0,    0,    0};
  auto* grid = make_lines_grid(line_headers(class_regime()), widths);
  panel_->set_lines(grid);
  for (QTableWidget* list : {panel_->g, panel_->g2}) bold_current_cell(list);
  // With the filter on the grid F12 prints from there too; eventFilter leaves F8 alone when it
  // comes from the grid itself.
  grid->installEventFilter(this);
  root->addWidget(grid, 1);
  root->addWidget(build_foot());
}

QWidget* DebitNoteWindow::build_head() {
  auto* head = new QWidget(this);
  auto* row = new QGridLayout(head);
  row->setContentsMargins(0, 0, 0, 0);
  auto* strip = new QHBoxLayout;
  lbl_active_ = add_instance_strip(strip, head, kInstances, this);
  combo_accounts_ = new core::Picker("combo_accounts", head);
  combo_accounts_->setEditable(true);
  combo_accounts_->setInsertPolicy(QComboBox::NoInsert);
  combo_accounts_->setMinimumWidth(260);
  connect(combo_accounts_, QOverload<int>::of(&QComboBox::activated), this, [this] { choose_party(); });
  lbl_customer_ = label(head, "Label113", "CUSTOMER ( &5 )");
  lbl_customer_->setCursor(Qt::PointingHandCursor);
  lbl_customer_->setBuddy(combo_accounts_);  // the 5 underlined; Alt+5 does what a click does
  // A QLabel has no clicked signal, so eventFilter catches the mouse release and the shortcut
  // event of this label.
  lbl_customer_->installEventFilter(this);
  txt_bill_no_ = box(head, "txt_bill_no");
  txt_bill_no_->setReadOnly(true);
  txt_bill_no_->setMaximumWidth(80);
  txt_vno_ = box(head, "txt_vno");
  txt_vno_->setReadOnly(true);
  txt_vno_->setMaximumWidth(70);
  tex_ = new core::DateBox("tex", head);
  tex_->setMinimumWidth(80);
  combo_inv_type_ = named(new QComboBox(head), "combo_inv_type");
  combo_inv_type_->addItems(tax_type_items(false));
  // QComboBox emits activated for a user's choice only, so the setCurrentIndex calls in
  // set_invoice and show_loaded do not wipe the message.
  connect(combo_inv_type_, QOverload<int>::of(&QComboBox::activated), this, [this] { panel_->lbl_msg1->clear(); });
  cmd_bills_ = named(new QPushButton("Pre. Note ( &1 )", head), "cmd_bills");
  connect(cmd_bills_, &QPushButton::clicked, this, [this] { list_saved_notes(); });
  combo_bills_ = named(new QComboBox(head), "combo_bills");
  combo_bills_->setEnabled(false);
  combo_bills_->setMinimumWidth(90);
  // eventFilter turns Return or Enter in this list into reopening the chosen note; merely moving
  // through the entries opens nothing.
  combo_bills_->installEventFilter(this);
  if (kind_.trade == Trade::Agent) set_leave_colour(combo_bills_, kLeftGrey);
  check1_ = named(new QCheckBox("RATE", head), "Check1");
  connect(check1_, &QCheckBox::toggled, this, [this](bool on) { panel_->txt_rate->setEnabled(on); });
  row->addLayout(strip, 0, 0, 1, 8);
  add_number_line(row, 1, 0, 2, lbl_customer_, combo_accounts_, "Note No", txt_bill_no_, tex_, txt_vno_);
  row->addWidget(combo_inv_type_, 2, 1);
  row->addWidget(cmd_bills_, 2, 2);
  row->addWidget(combo_bills_, 2, 3, 1, 2);
  row->addWidget(check1_, 2, 5);
  row->setColumnStretch(1, 1);
  return head;
}

QWidget* DebitNoteWindow::build_entry() {
  panel_ = new sale::LinePanel(conn_, this, line_panel_config(kind_));
  // The panel and its entry row are made before the filters below are installed. Qt calls the
  // filter installed last first, so the window sees F8 and F12 ahead of any filter the panel has
  // put on by then.
  QWidget* entry = panel_->entry_row(110);
  // F12 and F8 of the window come first (the panel takes the other keys of these boxes).
  for (QLineEdit* q : {panel_->txt_product, panel_->txt_sqty, panel_->txt_fqty}) q->installEventFilter(this);
  cmd_fill_ = named(new QPushButton("FILL NON SALABLE PRODUCTS", entry), "Command2");
  connect(cmd_fill_, &QPushButton::clicked, this, [this] { fill_non_salable_lines(); });
  // The button goes into row 1 at column kEntryColumns. The static_cast is not checked at run
  // time, so entry_row has to return a widget laid out by a QGridLayout.
  static_cast<QGridLayout*>(entry->layout())->addWidget(cmd_fill_, 1, sale::LinePanel::kEntryColumns);
  return entry;
}

QWidget* DebitNoteWindow::build_foot() {
  auto* foot = new QWidget(this);
  auto* row = new QHBoxLayout(foot);
  row->setContentsMargins(0, 0, 0, 0);
  auto* frame2 = named(new QGroupBox("Delivery Details", foot), "Frame2");
  auto* d = new QGridLayout(frame2);
  add_people_lists(d, frame2, combo_srep_, combo_mrep_, combo_del_boy_);
  row->addWidget(frame2);

  auto* totals = named(new QGroupBox("Totals", foot), "Frame5");
  auto* t = new QGridLayout(totals);
  // Each entry ties a label member to its object name and caption; the loop creates the label and
  // stores it through `target`. A further total needs a member and an entry here.
  const struct {
    QLabel** target;
    const char* name;
    const char* caption;
  } cells[] = {{&tot_vat_sales4_, "tot_vat_sales4", "Sales 4%"},   {&tot_vat4_, "tot_vat4", "VAT 4%"},
               {&tot_dis4_, "tot_dis4", "Disc 4%"},                {&tot_mrp_4_, "tot_mrp_4", "Tax On 4%"},
               {&tot_vat_sales12_, "tot_vat_sales12", "Sales 12.5%"}, {&tot_vat12_, "tot_vat12", "VAT 12.5%"},
               {&tot_dis12_, "tot_dis12", "Disc 12.5%"},           {&tot_mrp_12_, "tot_mrp_12", "Tax On 12.5%"},
               {&tot_te_sales_, "tot_te_sales", "Tax Free"},       {&tot_dis0_, "tot_dis0", "Disc TE"},
               {&tot_debits_, "tot_debits", "Debits"},             {&inv_value_, "inv_value", "Note Value"},
               {&tot_payable_, "tot_payable", "Payable"}};
  int i = 0;
  for (const auto& cell : cells) {
    *cell.target = label(totals, cell.name, "0.00");
    (*cell.target)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (*cell.target)->setMinimumWidth(70);
    // Four cells to a row, each with its caption above its value. Cell 5 ("VAT 12.5%") has its
    // caption in row 2, column 1 and its value in row 3; cell 12 ("Payable") takes rows 6 and 7,
    // column 0.
    t->addWidget(new QLabel(core::caption_with_rates(cell.caption, class_regime()), totals), (i / 4) * 2, i % 4);
    t->addWidget(*cell.target, (i / 4) * 2 + 1, i % 4);
    ++i;
  }
  txt_round_ = box(totals, "txt_round");
  txt_round_->setReadOnly(true);
  txt_round_->setMaximumWidth(70);
  // Round stands in the place the loop would give to cell 13, beside Payable. Another entry in the
  // table would land on top of it unless Round moves.
  t->addWidget(new QLabel("Round", totals), 6, 1);
  t->addWidget(txt_round_, 7, 1);
  row->addWidget(totals, 1);

  auto* buttons = new QGridLayout;
  cmd_save_ = named(new QPushButton("&SAVE", foot), "cmd_save");
  cmd_delete_ = named(new QPushButton("DELETE", foot), "cmd_delete");
  cmd_refresh_ = named(new QPushButton("Refresh &Lists", foot), "cmd_refresh");
  cmd_print1_ = named(new QPushButton("PRINT (F12)", foot), "cmd_print1");
  cmd_print_ = named(new QPushButton("&Print Preview", foot), "cmd_print");
  connect(cmd_save_, &QPushButton::clicked, this, [this] { save(); });
  connect(cmd_delete_, &QPushButton::clicked, this, [this] { delete_note(); });
  connect(cmd_refresh_, &QPushButton::clicked, this, [this] { refresh_lists(); });
  connect(cmd_print1_, &QPushButton::clicked, this, [this] { print_note(false); });
  connect(cmd_print_, &QPushButton::clicked, this, [this] { print_note(true); });
  buttons->addWidget(cmd_save_, 0, 0);
  buttons->addWidget(cmd_delete_, 0, 1);
  buttons->addWidget(cmd_refresh_, 1, 0, 1, 2);
  buttons->addWidget(cmd_print1_, 2, 0);
  buttons->addWidget(cmd_print_, 2, 1);
  row->addLayout(buttons);
  return foot;
}

// Help lines go to one of the two message labels and may move the cursor; other notices go to
// core::show_notice. `focus` is a control's object name, so renaming a control also changes which
// label and field its notices reach.
void DebitNoteWindow::show_notice(const core::Notice& notice) {
  if (notice.icon == core::NoticeIcon::HelpLine) {
    // Notes of the pick and the product go to the first line, the rest to the second.
    (notice.focus == "txt_product" || notice.focus == "combo_bills" ? panel_->lbl_msg : panel_->lbl_msg1)
        ->setText(notice.text);
    if (!notice.focus.isEmpty()) core::focus_field(this, notice.focus);
    return;
  }
  core::show_notice(this, notice);
}

void DebitNoteWindow::refresh_lists() {
  // Remembered before the lists are filled anew, so that the chosen account can be chosen again at
  // the end.
  const int party = combo_accounts_->code();
  struct Lists {
    core::PickList parties;
    std::vector<sale::ListItem> reps, salesmen, boys, makers;
  };
  const auto lists = core::read(this, conn_, "THE LISTS", [&](auto& tx) {
    return Lists{party_list(tx, kind_), sale::small_list(tx, sale::SmallList::Reps),
                 sale::small_list(tx, sale::SmallList::Salesmen), sale::small_list(tx, sale::SmallList::DeliveryBoys),
                 sale::small_list(tx, sale::SmallList::Manufacturers)};
  });
  // A failed read leaves the lists as they were, since nothing has been filled yet.
  if (!lists) return;
  combo_accounts_->fill(lists->parties);
  if (lists->parties.empty()) {
    core::fail("Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.", {}, this);
    return;
  }
  fill_people(combo_srep_, combo_mrep_, combo_del_boy_, lists->salesmen, lists->reps, lists->boys);
  // "ALL" first: the pick lists every maker with it; FILL needs a real one.
  if (!panel_->fill_makers(lists->makers, "ALL")) return;
  if (party > 0) combo_accounts_->choose(party);
  // choose_party shows the account's details in this list, so a refresh puts it away.
  panel_->g->hide();
}

void DebitNoteWindow::choose_party() {
  // The listed notes belong to the account chosen before. They go first, so they are gone even
  // when the new account cannot be read.
  combo_bills_->clear();
  tot_debits_->setText("0.00");
  const int code = combo_accounts_->code();
  if (code <= 0) return;
  const auto party = core::read(this, conn_, "THE ACCOUNT", [&](auto& tx) { return sale::read_customer(tx, code); });
  if (!party) return;
  // Two levels of result: an empty outer value is a read that failed, an empty inner one is a read
  // that found no such account.
  if (!*party) {
    core::fail("Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", {}, this);
    return;
  }
  panel_->set_party_discount((*party)->discount);
  // The party's panel takes `g`: a click there picks nothing.
  panel_->show_party((*party)->panel_lines());
}

// Brings the window back to a new note after SAVE, DELETE or before a saved note is opened.
// last_saved_vno_ is left alone, so the note just saved can still be printed.
void DebitNoteWindow::set_invoice() {
  tex_->setEnabled(true);
  tex_->set_date(today_);
  txt_bill_no_->clear();
  txt_vno_->clear();
  lines_.clear();
  lines_grid()->setRowCount(0);
  // Runs after lines_ has been emptied, so the totals are figured from no lines.
  recompute_totals();
  combo_accounts_->setEnabled(true);
  combo_accounts_->clear_choice();
  const int type = core::cust_opt().opt_taxation_type;
  // Tax types count from 1 and list entries from 0: option 3 selects entry 2. A value outside 1 to
  // 4 leaves the current entry.
  if (type >= 1 && type <= 4) combo_inv_type_->setCurrentIndex(type - 1);
  note_vno_ = note_no_ = 0;
  saved_note_open_ = false;
  set_state(document::DocumentState::New);
}

// Nothing to do on a change of state: set_invoice and show_loaded set the controls themselves.
void DebitNoteWindow::apply_state(document::DocumentState) {}

bool DebitNoteWindow::open_document(document::OpenMode mode, int id) {
  switch (mode) {
    case document::OpenMode::New: set_invoice(); return true;
    case document::OpenMode::Recover: return recover_lines();
    case document::OpenMode::Reopen:
    case document::OpenMode::View: {
      set_invoice();
      combo_bills_->clear();
      // reopen_saved_note takes the VNO from the current entry of this list, so `id` is put there
      // as the data of a single entry without text.
      combo_bills_->addItem("", id);
      combo_bills_->setCurrentIndex(0);
      return reopen_saved_note();
    }
  }
  return false;
}

bool DebitNoteWindow::recover_lines() {
  const auto note = core::read(this, conn_, "THE UNSAVED LINES",
                               [&](auto& tx) { return load_unsaved_note(tx, kind_, owner()); });
  // False both when the read failed and when this instance has no unsaved lines; the window is not
  // touched in either case.
  if (!note || !*note) return false;
  const UnsavedNote& n = **note;
  note_vno_ = n.vno;
  note_no_ = n.note_no;
  // A VNO above 0 means the lines come from a saved note that was open for change. This must be
  // set before show_loaded, which chooses between Modification and New by it.
  saved_note_open_ = n.vno > 0;
  txt_vno_->setText(n.vno > 0 ? QString::number(n.vno) : QString());
  txt_bill_no_->setText(n.note_no > 0 ? QString::number(n.note_no) : QString());
  tex_->set_date(n.note_date.isValid() ? n.note_date : today_);
  show_loaded(n.lines);
  if (n.party > 0) combo_accounts_->choose(n.party);
  core::show_message({"", "UN SAVED DEBIT NOTE  ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
  // The own window takes the first delivery boy, the agent window the second.
  const int boy = kind_.trade == Trade::Agent ? 1 : 0;
  // Falls back to the last boy when the list is too short. For the agent window three boys give
  // entry 1, one boy gives entry 0, and an empty list gives -1, no choice, which save refuses.
  combo_del_boy_->setCurrentIndex(combo_del_boy_->count() > boy ? boy : combo_del_boy_->count() - 1);
  return true;
}

// Replaces the lines and the grid rows together, adding each line to both in the same order, so a
// row's number is also its index in lines_. The caller sets saved_note_open_ first.
void DebitNoteWindow::show_loaded(const std::vector<DebitLine>& lines) {
  lines_.clear();
  lines_grid()->setRowCount(0);
  for (const auto& l : lines) {
    lines_.push_back(l);
    append_line_row(l);
    // The last line with a type from 1 to 4 decides the entry shown: type 2 selects entry 1. Type
    // 0, none chosen, changes nothing.
    if (l.tax_type >= 1 && l.tax_type <= 4) combo_inv_type_->setCurrentIndex(l.tax_type - 1);
  }
  combo_inv_type_->setEnabled(false);
  // The date is fixed while the loaded lines are open; set_invoice frees it again.
  tex_->setEnabled(false);
  recompute_totals();
  panel_->clear_line_fields(false);
  set_state(saved_note_open_ ? document::DocumentState::Modification : document::DocumentState::New);
}

void DebitNoteWindow::save() {
  // Each SAVE says one thing: its refusal, or the note it saved.
  clear_message_lines();
  // Puts a refusal on the first message line and the cursor in the field to be filled. The checks
  // run in order and stop at the first that fails, before anything is written.
  const auto refuse = [this](const char* text, const char* field) {
    panel_->lbl_msg->setText(text);
    core::focus_field(this, field);
  };
  if (lines_.empty()) return refuse("NOTHING TO SAVE.", "txt_product");
  if (combo_accounts_->code() <= 0) return refuse("SELECT ACCOUNT.", "combo_accounts");
  if (combo_del_boy_->currentIndex() < 0) return refuse("SELECT DELIVERY BOY.", "combo_del_boy");
  NoteHead head;
  head.party = combo_accounts_->code();
  head.note_date = note_date();
  // The two representatives are optional and go as -1 when none is chosen, unlike the delivery
  // boy, without whom the save is refused above.
  head.mrep = combo_mrep_->currentIndex() >= 0 ? combo_mrep_->currentData().toInt() : -1;
  head.srep = combo_srep_->currentIndex() >= 0 ? combo_srep_->currentData().toInt() : -1;
  head.del_boy = combo_del_boy_->currentData().toInt();
  // 0 marks a new note; a reopened note passes its own VNO and note number instead.
  head.saved_vno = saved_note_open_ ? note_vno_ : 0;
  head.saved_no = saved_note_open_ ? note_no_ : 0;
  const SavedNote saved = save_debit_note(conn_, kind_, owner(), head);
  // A refused save leaves the lines and fields in place for another try. The notice is read
  // without a check, so an outcome that is not ok has to carry one.
  if (!saved.outcome.ok) return show_notice(*saved.outcome.notice);
  // Kept for print_note, because set_invoice on the next line clears the note's own numbers.
  last_saved_vno_ = saved.vno;
  set_invoice();
  combo_bills_->setEnabled(true);
  panel_->lbl_msg->setText(QString("DEBIT NOTE %1 SAVED.").arg(saved.note_no));
  core::show_on_status_line(this, QString("DEBIT NOTE NO. %1 SAVED.  V. NO %2").arg(saved.note_no).arg(saved.vno));
  combo_accounts_->setFocus();
}

void DebitNoteWindow::list_saved_notes() {
  // Refused while the window holds lines, since reopening another note would replace them. The
  // list already shown is kept, as it is cleared only after this check.
  if (!lines_.empty()) return void(panel_->lbl_msg->setText(kCompleteExistingText));
  combo_bills_->clear();
  const int party = combo_accounts_->code();
  // With this focus show_notice uses the second message line. Moving the cursor off the button
  // clears only the first, so the text stays readable.
  if (party <= 0) return show_notice({"", "INVALID SELECTION", core::NoticeIcon::HelpLine, "combo_accounts"});
  const auto notes = core::read(this, conn_, "THE DEBIT NOTES",
                                [&](auto& tx) { return party_debit_notes(tx, kind_, party); });
  if (!notes) return;
  if (notes->empty()) return void(panel_->lbl_msg->setText("NO DEBIT NOTE FOUND"));
  // The user sees the note number, while the entry's data is the VNO, by which reopen_saved_note
  // opens the note.
  for (const auto& n : *notes) combo_bills_->addItem(QString::number(n.note_no), n.vno);
  combo_bills_->setEnabled(true);
  combo_bills_->setFocus();
}

// Opens the note whose VNO the current entry of combo_bills_ carries, whether list_saved_notes or
// open_document put it there. False when no entry is current or the reopening is refused.
bool DebitNoteWindow::reopen_saved_note() {
  if (combo_bills_->currentIndex() < 0) return false;
  const int vno = combo_bills_->currentData().toInt();
  const ReopenedNote note = reopen_debit_note(conn_, kind_, owner(), vno);
  if (!note.outcome.ok) {
    show_notice(*note.outcome.notice);
    // The lines this window holds unseen come back, to be saved or deleted.
    if (note.holds_other_lines) recover_lines();
    return false;
  }
  note_vno_ = note.vno;
  note_no_ = note.note_no;
  saved_note_open_ = true;
  txt_vno_->setText(QString::number(note.vno));
  txt_bill_no_->setText(QString::number(note.note_no));
  tex_->set_date(note.note_date);
  // A delivery boy no longer in the list is not found (-1), and the present choice stays.
  if (const int i = combo_del_boy_->findData(note.del_boy); i >= 0) combo_del_boy_->setCurrentIndex(i);
  if (combo_accounts_->code() != note.party) combo_accounts_->choose(note.party);
  show_loaded(note.lines);
  mark_changed();
  // Locked while the note is open; a successful save enables it again.
  combo_bills_->setEnabled(false);
  panel_->txt_product->setFocus();
  return true;
}

// Works on an open saved note only, so lines of a new note are not removed here. The user has to
// confirm first, and a refused deletion leaves the note open.
void DebitNoteWindow::delete_note() {
  if (!saved_note_open_ || note_vno_ <= 0) return;
  if (!core::ask("Pelm", "THIS NOTE WILL BE DELETED AND CANNOT BE RECALLED. PROCEED?", this)) return;
  const DeletedNote deleted = delete_debit_note(conn_, kind_, owner(), note_vno_);
  if (!deleted.outcome.ok) return show_notice(*deleted.outcome.notice);
  set_invoice();
}

void DebitNoteWindow::print_note(bool preview) {
  // Prints the note last saved from this window, not the lines on screen; before the first SAVE
  // nothing happens.
  if (last_saved_vno_ == 0) return;
  const DebitPrintChoice choice = choose_debit_print(kind_, core::cust_opt());
  const QString printer = print::read_default_printer([this](const QString& text) {
    core::show_message({"Pelm", text, core::Icon::None, core::Buttons::Ok, {}}, this);
  });
  auto data = core::read(this, conn_, "THE DEBIT NOTE",
                         [&](auto& tx) { return prepare_debit_note_print(tx, choice, last_saved_vno_); });
  if (!data) return;
  // The preview takes the report data over by move, while printing only reads it and also uses the
  // printer and the number of copies.
  if (preview) report::ReportPreview::show_report(std::move(*data), 114);
  else report::print_report(*data, printer, choice.copies);
}

void DebitNoteWindow::open_instance(int n) {
  if (n == instance()) {
    raise();
    return;
  }
  // The full name is needed: within the class, plain open_instance would find this member function
  // and call it again.
  sale::window_parts::open_instance(this, kind_.window, n);
}

// Returning true ends the event here. Whatever is not handled goes on to DocumentWindow at the
// end, so its own handling still works.
bool DebitNoteWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Shortcut) && watched == lbl_customer_) {
    // The account list may be disabled and could not take the focus then, so it is enabled first.
    combo_accounts_->setEnabled(true);
    combo_accounts_->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    if (auto* l = qobject_cast<QLabel*>(watched)) {
      // A label outside the instance strip gives 0, and the event goes on to the checks below.
      if (const int n = instance_switch(l)) {
        open_instance(n);
        return true;
      }
    }
  }
  // Messages of the saved-notes button, such as "NO DEBIT NOTE FOUND", last until the focus leaves
  // it.
  if (event->type() == QEvent::FocusOut && watched == cmd_bills_) panel_->lbl_msg->clear();
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == combo_bills_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      reopen_saved_note();
      return true;
    }
    if (key->key() == Qt::Key_F12) {
      print_note(false);
      return true;
    }
    if (key->key() == Qt::Key_F8 && watched != lines_grid() && !lines_.empty()) {
      lines_grid()->setFocus();
      // Without a current row (-1) F8 selects the first one; with row 3 current it stays on row 3.
      const int row = lines_grid()->currentRow() >= 0 ? lines_grid()->currentRow() : 0;
      lines_grid()->selectRow(row);
      return true;
    }
  }
  return document::DocumentWindow::eventFilter(watched, event);
}

void register_windows() {
  for (Trade trade : {Trade::Own, Trade::Agent}) {
    const DebitKind& kind = debit_kind(trade);
    // The factory keeps a reference to the kind and runs whenever an instance is opened, so
    // debit_kind has to return objects that live as long as the registration.
    core::WindowRegistry::register_instance_window(kind.window, [&kind](int instance) -> QWidget* {
      pqxx::connection* conn = core::session_connection();
      // The connection is looked up at opening, not at registration; without one no window is made
      // and the caller gets a null pointer.
      return conn ? new DebitNoteWindow(*conn, kind, instance) : nullptr;
    });
  }
  core::WindowRegistry::register_window("dblist", [] {
    pqxx::connection* conn = core::session_connection();
    return conn ? static_cast<QWidget*>(new DebitListingWindow(*conn)) : nullptr;
  });
}

}  // namespace pelm::debit
