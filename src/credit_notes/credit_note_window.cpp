// The credit-note windows' frame: the controls of the header and the line
// panel, the states of the note, the window's keys and focus rules, and the
// fit to the screen. The accounts panel is in credit_note_window_panel.cpp,
// the lists and the product pick in credit_note_window_pick.cpp, the line
// buttons and the grid in credit_note_window_lines.cpp, SAVE and the saved
// notes in credit_note_window_saved.cpp. See credit_note_window.h.
#include "credit_notes/credit_note_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "credit_notes/credit_note_print.h"
#include "document/date_boxes.h"

namespace pelm::credit_notes {
namespace {

// A column is known by its position: heading i goes with kWidths[i], and both lists hold 35
// entries. EXCISE stands twice, at index 8 and at index 29, so a heading alone does not tell which
// column is meant.
const QStringList kHeadings = {"PRODUCT", "PACK", "BATCH", "EXP", "P.QTY", "P.FQTY", "P.RATE", "P.TAX", "EXCISE",
                               "MRP FOR TAX", "MRP INCL", "RATE1", "RATE2", "DISC", "INCL", "P.SCH DIS",
                               "S.SCH DIS", "VAT", "TAX TYPE", "STOCK TYPE", "SHORT.P.QTY", "SHORT.F.QTY", "A.QTY",
                               "A.F.QTY", "NOTE", "CHECK", "MCODE", "INV CODE", "BASIC VALUE", "EXCISE",
                               "SUB TOTAL", "DISCOUNT", "TAX", "TOTAL", "TAX COL ON"};
// In twips, as the 250 of a narrowed column is. The two zeros at index 20 and 21 belong to
// SHORT.P.QTY and SHORT.F.QTY. A column put into kHeadings needs its width at the same place here,
// or the widths after it fall on the wrong columns.
const std::vector<int> kWidths = {4000, 1400, 1000, 850, 875, 850, 1150, 800, 800, 1500, 1500, 1500,
                                  1500, 800, 800, 1200, 1200, 800, 800, 800, 0, 0, 900, 900,
                                  5000, 1000, 1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

QColor window_colour(Trade t) { return t == Trade::Agent ? QColor(0x91, 0xBD, 0xB8) : QColor(0xD1, 0x91, 0x56); }

// The object name matters beyond styling: refusals name the box at fault by the same string
// (check_header gives "txt_bill_no", for one), and show_refusal hands it to core::focus_field.
// Renaming a box means renaming it there too.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {}) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  return e;
}

core::DateBox* date_box(QWidget* parent, const char* name) {
  auto* d = new core::DateBox(name, parent);
  d->setMaximumWidth(90);
  return d;
}

}  // namespace

// Order counts here. build() makes the controls, so it comes before connect_rules(), the Escape
// steps, the search for the frames by name and the filling of the lists; reset_screen() comes
// after the lists are filled and their first choices made.
CreditNoteWindow::CreditNoteWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : DocumentWindow(window_name(trade), "Credit Note", 0, parent), conn_(conn), trade_(trade) {
  const auto& s = core::logon_state();
  vat_regime_ = s.vat_regime;
  // A logon with a user number of 0 or below works as user 1. A lot stamped as saved carries
  // modify = 0, and lock_lots finds a user's unsaved lines by modify = user, so 0 could not tell a
  // holder from nobody.
  user_ = s.cur_user_id > 0 ? s.cur_user_id : 1;
  core::maximise_on_activation(this);
  build();
  connect_rules();
  set_close_refusal("SAVE BEFORE CLOSING.");
  add_escape_step(g_);
  // The history goes with the files it names as unread.
  add_escape_step([this] {
    // With the history already hidden the step reports false, as it had nothing to close; true
    // tells that it did the hiding.
    if (!g3_->isVisible()) return false;
    g3_->hide();
    history_unread_->hide();
    return true;
  });
  QPalette pal = palette();
  pal.setColor(QPalette::Window, window_colour(trade_));
  setPalette(pal);
  // Qt paints the palette's Window colour behind a child widget only when it fills its own
  // background; without this the colour set above would not show once the window lies inside
  // another widget. The agent frames below need the same.
  setAutoFillBackground(true);
  // The agent window's two frames stand out from it in a green of their own.
  if (trade_ == Trade::Agent)
    for (const char* name : {"Frame1", "Frame2"})
      if (auto* frame = findChild<QWidget*>(name)) {
        QPalette fp = frame->palette();
        // The constant at the end of the line is written blue, green, red: 9D, A5, 3A. QColor
        // takes red first, hence 3A, A5, 9D.
        fp.setColor(QPalette::Window, QColor(0x3A, 0xA5, 0x9D));  // &H9DA53A
        frame->setPalette(fp);
        frame->setAutoFillBackground(true);
      }
  if (trade_ == Trade::Own) adapt_captions();
  // The history reads the listed data files as the user of the same name
  // there, his role of each file (the reader opens one file at a time).
  std::vector<std::string> files;
  for (const QString& f : s.data_files) files.push_back(core::std_text(f));
  // Shared, because the history source set below keeps the lambda after the constructor has
  // returned; the copy of the pointer in the lambda keeps the object alive as long as the source
  // may call it.
  auto as_user = std::make_shared<core::UserOnFiles>(core::user_target(s.data_file));
  // Of the files it cannot read, it names those that may be the firm's own
  // of earlier years.
  set_history_source([as_user](const std::string& file) { return as_user->open(file); }, files, s.firm_name,
                     core::earlier_year_files(s));
  // PRE NOTES follows the right; the operations ask it again on the server.
  pre_bills_->setEnabled(s.is_admin() || s.cur_user_id == 0 ||
                         core::holds_right(trade_ == Trade::Agent ? core::Right::AgentCreditNoteModification
                                                                  : core::Right::CreditNoteModification));
  refresh_lists();
  // A combo box makes its first entry current as it is filled, so setting index 0 again may change
  // nothing and signal nothing. That is why stock_type_chosen() is called directly after it.
  combo_stock_type_->setCurrentIndex(0);
  stock_type_chosen();
  // Filling this list made its first entry current; -1 takes that back, so that a basis is not
  // taken for chosen when the user has not picked one.
  combo_inv_type_->setCurrentIndex(-1);
  reset_screen();
  // primaryScreen() may be null when no screen is attached, and the fit is then left out. The
  // available geometry leaves out the space of a task bar, so the height is often less than the
  // screen's own.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) fit_to_screen(screen->availableGeometry().size());
}

// The header, line and accounts panels are built first, because the connections and the entry
// order at the end use the control pointers those builders set. A control connected before its
// builder has run would be an uninitialised or null pointer.
void CreditNoteWindow::build() {
  auto* root = new QVBoxLayout(this);
  root->addWidget(build_header());
  auto* middle = new QHBoxLayout;
  middle->addWidget(build_line_panel());
  auto* right = new QVBoxLayout;
  g1_ = make_lines_grid(kHeadings, kWidths);
  // Three filters for one grid: key presses arrive at the table itself, mouse presses at its
  // viewport, and presses on the headings at the viewport of the header. eventFilter() tells them
  // apart by the object watched.
  g1_->installEventFilter(this);
  g1_->viewport()->installEventFilter(this);
  g1_->horizontalHeader()->viewport()->installEventFilter(this);
  g1_->horizontalHeader()->setMinimumSectionSize(8);  // a narrowed column is 250 twips
  right->addWidget(g1_, 1);
  auto* sorts = new QHBoxLayout;
  auto* sort_product = new QPushButton("SORT ON PRODUCT", this);
  sort_product->setObjectName("Label27");
  sort_product->setFlat(true);
  auto* sort_fed = new QPushButton("SORT AS FED", this);
  sort_fed->setObjectName("Label30");
  sort_fed->setFlat(true);
  sorts->addWidget(sort_product);
  sorts->addWidget(sort_fed);
  // The files the history could not read, named in a space of their own
  // beneath the line grid, so that no heading or line is covered.
  history_unread_ = new QLabel(this);
  history_unread_->setObjectName("lbl_history_unread");
  history_unread_->setWordWrap(true);
  history_unread_->hide();
  sorts->addWidget(history_unread_, 1);
  sorts->addStretch();
  right->addLayout(sorts);
  right->addWidget(build_accounts_panel());
  middle->addLayout(right, 1);
  root->addLayout(middle, 1);

  // Not put into a layout here, so it lies over the other controls and can be shown or hidden
  // without moving them. It serves both as the product pick list and for the customer's details;
  // g_shows_customer_ tells field_left() which of the two it holds.
  g_ = new QTableWidget(0, 8, this);
  g_->setObjectName("g");
  g_->verticalHeader()->hide();
  g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The focus stays in the product box while the list is open: Up, Down and Enter are caught there
  // by eventFilter() and passed on as move_pick() and pick_product().
  g_->setFocusPolicy(Qt::NoFocus);
  as_pick_list();
  g_->hide();

  g3_ = new QTableWidget(0, 10, this);
  g3_->setObjectName("g3");
  g3_->setHorizontalHeaderLabels({"REF", "DATE", "S.QTY", "S.FQTY", "DISC", "SCHEME DIS", "S.RATE", "TYPE", "BATCH",
                                  "EXP"});
  g3_->verticalHeader()->hide();
  g3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g3_->setFocusPolicy(Qt::NoFocus);
  g3_->hide();

  connect(sort_product, &QPushButton::clicked, this, &CreditNoteWindow::sort_on_product);
  connect(sort_fed, &QPushButton::clicked, this, &CreditNoteWindow::sort_as_fed);
  connect(command9_, &QPushButton::clicked, this, &CreditNoteWindow::refresh_lists);
  connect(cmd_add_, &QPushButton::clicked, this, &CreditNoteWindow::add_line);
  connect(cmd_modify_, &QPushButton::clicked, this, &CreditNoteWindow::modify_line);
  connect(cmd_delete_row_, &QPushButton::clicked, this, &CreditNoteWindow::delete_row);
  connect(cmd_save_, &QPushButton::clicked, this, &CreditNoteWindow::save);
  connect(pre_bills_, &QPushButton::clicked, this, &CreditNoteWindow::list_previous_notes);
  // Both print the note saved last in this window.
  connect(cmd_print_, &QPushButton::clicked, this,
          [this] { print_credit_note(conn_, trade_, last_saved_vno_, NoteOutput::Preview, this); });
  connect(cmd_print1_, &QPushButton::clicked, this,
          [this] { print_credit_note(conn_, trade_, last_saved_vno_, NoteOutput::Printer, this); });
  // activated comes only from a choice by the user, not from an index set by code, so filling the
  // list or selecting a customer from the program does not open the details.
  connect(combo_accounts_, qOverload<int>(&QComboBox::activated), this, [this] {
    txt_product_->setEnabled(true);
    show_customer_details();
  });
  for (QLabel* label : {label24_, label25_, label26_}) label->installEventFilter(this);
  for (QTableWidget* grid : {g1_, g_}) bold_current_cell(grid);
  set_entry_order();
}

// Enter and Tab go from the customer through the note's head and the line
// to ADD, then to MODIFY, the maker, the pack, the accounts panel, the other
// buttons and the salesman. The locked MRP, the rack and previous-notes
// lists (reached with the mouse, or through PRE NOTES) and the line grid
// (F8) are never stopped at.
void CreditNoteWindow::set_entry_order() {
  // The sequence of this list is the sequence of the keys, so a new box goes in at its place in
  // the entry, not at the end. txt_p_excise_ and txt_schm_s_percent_ have their place too, though
  // build_line_panel() hides them.
  std::vector<QWidget*> order{combo_accounts_, txt_bill_no_, tex1_, tex_, txt_lrno_, tex_lrdate_, txt_product_,
                              combo_mrp_, combo_inv_type_, combo_stock_type_, txt_batch_, tex_exp_, txt_p_qty_,
                              txt_p_fqty_, txt_p_rate_, txt_p_tax_, txt_p_excise_, txt_disc_, txt_mrp_in_,
                              txt_tax_rate_, opt_inclusive_, opt_exclusive_, txt_schm_percent_, txt_schm_s_percent_,
                              txt_s_rate1_, txt_s_rate2_, txt_scheme_, cmd_add_, cmd_modify_, combo_man_, txt_pack_};
  order.insert(order.end(), head_boxes_.begin(), head_boxes_.end());
  order.insert(order.end(), {txt_mrp_tot4_, txt_mrp_tot12_, txt_tot_, combo_debit_, combo_credit_, txt_tag_, chk1_,
                             chk_account_, tex_due_, cmd_delete_row_, cmd_save_, command9_, cmd_print_, cmd_print1_,
                             pre_bills_, combo_srep_});
  core::set_enter_order(order);
  // With Qt::ClickFocus the Tab key passes over these while a click, or a setFocus() from the
  // program, still reaches them. The list type is written out because the pointers are of
  // different classes.
  for (QWidget* w : std::initializer_list<QWidget*>{txt_mrp_, combo_rak_, combo_bills_, g1_}) w->setFocusPolicy(Qt::ClickFocus);
}

// Captions stand in row 0 of the grid and their boxes below them in row 1; the heading and the
// adjustment label span both rows.
QWidget* CreditNoteWindow::build_header() {
  auto* frame = new QWidget(this);
  frame->setObjectName("Frame2");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  label20_ = new QLabel(heading_of(trade_), frame);
  label20_->setObjectName("Label20");
  QFont f = label20_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  label20_->setFont(f);
  grid->addWidget(label20_, 0, 0, 2, 1);

  auto* customer_caption = new QLabel(" SUPPLIER ( &5 )", frame);
  customer_caption->setObjectName("Label26");
  label26_ = customer_caption;
  combo_accounts_ = new QComboBox(frame);
  combo_accounts_->setObjectName("combo_accounts");
  combo_accounts_->setMinimumWidth(240);
  // A label's "&5" works as Alt+5 only through its buddy. A buddy does nothing for a mouse click,
  // which is why eventFilter() handles clicks on the caption separately.
  customer_caption->setBuddy(combo_accounts_);
  grid->addWidget(customer_caption, 0, 1);
  grid->addWidget(combo_accounts_, 1, 1);

  grid->addWidget(new QLabel(" BILL NO / DATE", frame), 0, 2, 1, 2);
  txt_bill_no_ = edit(frame, "txt_bill_no");
  txt_bill_no_->setMaxLength(25);
  txt_bill_no_->setMaximumWidth(80);
  // The number of a note in the accounts comes from its series when the note is saved; one is
  // typed only under "No Accounts". The box therefore starts closed.
  txt_bill_no_->setEnabled(false);
  grid->addWidget(txt_bill_no_, 1, 2);
  tex1_ = date_box(frame, "tex1");
  grid->addWidget(tex1_, 1, 3);
  grid->addWidget(new QLabel(" I/P  DATE", frame), 0, 4);
  tex_ = date_box(frame, "tex");
  // Only the I/P date is held to the financial year.
  const auto& s = core::logon_state();
  // check_header() tests the I/P date against the start and end of the year once more at the save,
  // whereas for the bill date it asks only that it be valid.
  tex_->set_year({s.fy_start, s.fy_end});
  grid->addWidget(tex_, 1, 4);
  grid->addWidget(new QLabel(" TRANS. / L.R.NO", frame), 0, 5);
  txt_lrno_ = edit(frame, "txt_lrno");
  txt_lrno_->setMaxLength(50);
  grid->addWidget(txt_lrno_, 1, 5);
  grid->addWidget(new QLabel(" L.R. DATE", frame), 0, 6);
  tex_lrdate_ = date_box(frame, "tex_lrdate");
  grid->addWidget(tex_lrdate_, 1, 6);
  pre_bills_ = new QPushButton("PRE NOTES ( &1 )", frame);
  pre_bills_->setObjectName("pre_bills");
  grid->addWidget(pre_bills_, 0, 7);
  combo_bills_ = new QComboBox(frame);
  combo_bills_->setObjectName("Combo_bills");
  combo_bills_->setMinimumWidth(100);
  combo_bills_->installEventFilter(this);
  grid->addWidget(combo_bills_, 1, 7);
  lbl_adj_ = new QLabel(frame);
  lbl_adj_->setObjectName("lbl_adj");
  lbl_adj_->setStyleSheet("color: #b00000; font-weight: bold");
  grid->addWidget(lbl_adj_, 0, 8, 2, 1);
  // Holds the note's VNO out of sight; "0" stands for a note not saved yet, as in CreditNote::vno.
  txt_vno_ = edit(frame, "txt_vno", "0");
  txt_vno_->setReadOnly(true);
  txt_vno_->hide();
  return frame;
}

QWidget* CreditNoteWindow::build_line_panel() {
  auto* frame = new QWidget(this);
  frame->setObjectName("Frame1");
  frame->setMaximumWidth(330);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  int row = 0;
  // Places one line of the panel and moves `row` on, so the order of the calls is the order on the
  // screen. put("", combo_mrp_) fills all three columns and returns null; put("", opt_inclusive_,
  // opt_exclusive_) has a second control, so it keeps an empty label in column 0 and returns it. A
  // caller that uses the returned label must give a caption or a second control.
  auto put = [&](const QString& caption, QWidget* w, QWidget* second = nullptr) -> QLabel* {
    // A list without a caption takes the whole row: a lot's MRP IN reads whole.
    if (caption.isEmpty() && !second) {
      grid->addWidget(w, row++, 0, 1, 3);
      return nullptr;
    }
    auto* label = new QLabel(caption, frame);
    grid->addWidget(label, row, 0);
    if (second) {
      grid->addWidget(w, row, 1);
      grid->addWidget(second, row, 2);
    } else {
      grid->addWidget(w, row, 1, 1, 2);
    }
    ++row;
    return label;
  };
  combo_man_ = new QComboBox(frame);
  combo_man_->setObjectName("combo_man");
  label25_ = put("&3", combo_man_);
  label25_->setObjectName("Label25");
  label25_->setBuddy(combo_man_);
  txt_product_ = edit(frame, "txt_product");
  // Closed until a customer is chosen: the choice in combo_accounts_ opens it, and field_left()
  // sets it again when that list is left.
  txt_product_->setEnabled(false);
  txt_product_->installEventFilter(this);
  txt_pack_ = edit(frame, "txt_pack");
  txt_pack_->setReadOnly(true);
  txt_pack_->setMaximumWidth(80);
  label24_ = put("&4", txt_product_, txt_pack_);
  label24_->setObjectName("Label24");
  label24_->setBuddy(txt_product_);
  combo_mrp_ = new QComboBox(frame);
  combo_mrp_->setObjectName("combo_mrp");
  put("", combo_mrp_);
  combo_inv_type_ = new QComboBox(frame);
  combo_inv_type_->setObjectName("combo_inv_type");
  // The figure before each entry is its index plus one: "5. REDUCTION ON MRP" is index 4. Putting
  // an entry in between would shift those after it.
  combo_inv_type_->addItems({"1. TRP ON P.QTY", "2. TRP ON P.QTY + F.QTY", "3. MRP ON P.QTY",
                             "4. MRP ON P.QTY + F.QTY", "5. REDUCTION ON MRP"});
  put("", combo_inv_type_);
  combo_stock_type_ = new QComboBox(frame);
  combo_stock_type_->setObjectName("combo_stock_type");
  combo_stock_type_->addItems({"1. SALABLE", "2. EXTRA1", "3. EXTRA2", "4. EXTRA3", "5. EXTRA4",
                               "6. SHORT SUPPLIED", "7. BROKEN", "8. EXPIRED", "9. DISCONTINUED", "10. DEFECTIVE",
                               "11. NON MOVING", "12. OTHER NON SALABLE"});
  // Added at the end, as index 12 and 13, so that the first twelve types keep the same index in
  // both windows.
  if (trade_ == Trade::Agent) combo_stock_type_->addItems({"13.C.A. SALES", "14.C.A. NON SALABLE"});
  put("", combo_stock_type_);
  // In the agent window these two lists keep their colour with the focus.
  if (trade_ == Trade::Own) {
    set_leave_colour(combo_inv_type_, kLightGrey);
    set_leave_colour(combo_stock_type_, kLightGrey);
  }
  txt_batch_ = edit(frame, "txt_batch");
  txt_batch_->setMaxLength(12);
  tex_exp_ = document::make_month_box(frame, "tex_exp");
  put(" BATCH / EXP", txt_batch_, tex_exp_);
  txt_p_qty_ = edit(frame, "txt_p_qty", "0");
  // Four characters hold a quantity to 9999 at most. Qt applies the limit to text set by the
  // program as well as to typed text.
  txt_p_qty_->setMaxLength(4);
  txt_p_fqty_ = edit(frame, "txt_p_fqty", "0");
  txt_p_fqty_->setMaxLength(4);
  put(" QTY / F. QTY", txt_p_qty_, txt_p_fqty_);
  txt_p_rate_ = edit(frame, "txt_p_rate", "0");
  txt_p_tax_ = edit(frame, "txt_p_tax", "0");
  put(" RATE / RTN.TAX %", txt_p_rate_, txt_p_tax_);
  txt_disc_ = edit(frame, "txt_disc", "0");
  txt_mrp_in_ = edit(frame, "txt_mrp_in", "0");
  put(" DISC / MRP IN", txt_disc_, txt_mrp_in_);
  txt_tax_rate_ = edit(frame, "txt_tax_rate", "0");
  txt_tax_rate_->installEventFilter(this);
  txt_mrp_ = edit(frame, "txt_mrp", "0");
  txt_mrp_->setReadOnly(true);
  put(" VAT CLASS / MRP Tax", txt_tax_rate_, txt_mrp_);
  // The two radio buttons exclude each other because they share one parent. A further radio button
  // placed directly on this frame would join the same group.
  opt_inclusive_ = new QRadioButton("INCLUSIVE", frame);
  opt_inclusive_->setObjectName("opt_inclusive");
  opt_inclusive_->setChecked(true);
  opt_exclusive_ = new QRadioButton("EXCLUSIVE", frame);
  opt_exclusive_->setObjectName("opt_exclusive");
  put("", opt_inclusive_, opt_exclusive_);
  txt_schm_percent_ = edit(frame, "txt_schm_percent", "0");
  txt_s_rate1_ = edit(frame, "txt_s_rate1", "0");
  put(" SC DIS % / T. R. P", txt_schm_percent_, txt_s_rate1_);
  txt_s_rate2_ = edit(frame, "txt_s_rate2", "0");
  txt_scheme_ = edit(frame, "txt_scheme");
  put(" D. RATE / SCHEME", txt_s_rate2_, txt_scheme_);
  combo_rak_ = new QComboBox(frame);
  combo_rak_->setObjectName("combo_rak");
  put(" RACK", combo_rak_);
  txt_schm_s_percent_ = edit(frame, "txt_schm_s_percent", "0");
  txt_schm_s_percent_->hide();
  txt_p_excise_ = edit(frame, "txt_p_excise", "0");
  txt_p_excise_->hide();
  cmd_add_ = new QPushButton("&ADD", frame);
  cmd_add_->setObjectName("cmd_add");
  cmd_modify_ = new QPushButton("&MODIFY", frame);
  cmd_modify_->setObjectName("cmd_modify");
  cmd_delete_row_ = new QPushButton("&DELETE ROW", frame);
  cmd_delete_row_->setObjectName("cmd_delete_row");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_add_);
  buttons->addWidget(cmd_modify_);
  buttons->addWidget(cmd_delete_row_);
  grid->addLayout(buttons, row++, 0, 1, 3);
  combo_srep_ = new QComboBox(frame);
  combo_srep_->setObjectName("combo_srep");
  put("Salesman", combo_srep_);
  cmd_save_ = new QPushButton("&SAVE", frame);
  cmd_save_->setObjectName("cmd_save");
  cmd_print_ = new QPushButton("&PRINT PREVIEW", frame);
  cmd_print_->setObjectName("cmd_print");
  cmd_print1_ = new QPushButton("PRINT(F12)", frame);
  cmd_print1_->setObjectName("cmd_print1");
  command9_ = new QPushButton("Refresh &Lists", frame);
  command9_->setObjectName("Command9");
  auto* saves = new QGridLayout;
  saves->addWidget(cmd_save_, 0, 0);
  saves->addWidget(command9_, 0, 1);
  saves->addWidget(cmd_print_, 1, 0);
  saves->addWidget(cmd_print1_, 1, 1);
  grid->addLayout(saves, row++, 0, 1, 3);
  profit_sale_ = new QLabel(frame);
  profit_sale_->setObjectName("profit_sale");
  grid->addWidget(profit_sale_, row++, 0, 1, 3);
  lbl_msg_ = new QLabel(frame);
  lbl_msg_->setObjectName("lbl_msg");
  lbl_msg_->setStyleSheet("color: #d00000; font-weight: bold");
  lbl_msg_->setWordWrap(true);
  grid->addWidget(lbl_msg_, row++, 0, 1, 3);
  // `row` now stands one past the last row used. Giving that empty row the stretch lets it take
  // the spare height, so the rows above stay close together.
  grid->setRowStretch(row, 1);
  return frame;
}

// 0 means that no customer is selected, which check_header() refuses with "SELECT ACCOUNT.".
int CreditNoteWindow::customer() const {
  return combo_accounts_->currentIndex() >= 0 ? combo_accounts_->currentData().toInt() : 0;
}

// A new note leaves everything here open; a saved one that may change closes only the customer and
// the previous-notes list; a read-only one closes the editing controls as well. The print buttons
// are not in the list, so this step does not close them for a note that is only looked at. The
// casts give the braced list one element type.
void CreditNoteWindow::apply_state(document::DocumentState state) {
  const bool read_only = state == document::DocumentState::ReadOnly;
  const bool saved_note = state != document::DocumentState::New;
  for (QWidget* w : {static_cast<QWidget*>(cmd_add_), static_cast<QWidget*>(cmd_modify_),
                     static_cast<QWidget*>(cmd_delete_row_), static_cast<QWidget*>(cmd_save_),
                     static_cast<QWidget*>(txt_tag_), static_cast<QWidget*>(tex_due_),
                     static_cast<QWidget*>(chk_account_), static_cast<QWidget*>(tex_), static_cast<QWidget*>(tex1_)})
    w->setEnabled(!read_only);
  combo_accounts_->setEnabled(!saved_note);
  combo_bills_->setEnabled(!saved_note);
  // The text telling what holds the note back is left standing in the read-only state and removed
  // in the other two.
  if (!read_only) lbl_adj_->clear();
}

// The later-sale refusal of refuse_later_sale(), for example, is Critical and so comes as a box,
// while a notice titled "Pelm" with a lesser icon goes to the message line.
void CreditNoteWindow::show_refusal(const core::Notice& n) {
  // Refusals of the header and the line go to the message line, the field
  // at fault takes the focus; what needs the user's attention is a box.
  if (n.icon == core::NoticeIcon::Critical || (!n.title.isEmpty() && n.title != "Pelm")) {
    core::show_notice(this, n);
    return;
  }
  // The text may be empty: check_header() refuses a missing note number that way, which clears the
  // message line and just moves the focus to txt_bill_no.
  lbl_msg_->setText(n.text);
  if (!n.focus.isEmpty()) core::focus_field(this, n.focus);
}

bool CreditNoteWindow::window_keys_on() const {
  // The product box, the line grid and the previous-notes list keep the
  // keys to themselves, and so do the own window's rack, salesman and
  // manufacturer lists.
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return true;
  // A widget inside the control counts as the control, so a cell editor within the grid keeps the
  // keys too.
  auto in = [focus](const QWidget* w) { return w && (focus == w || w->isAncestorOf(focus)); };
  if (in(txt_product_) || in(g1_) || in(combo_bills_)) return false;
  if (trade_ == Trade::Own && (in(combo_rak_) || in(combo_srep_) || in(combo_man_))) return false;
  return true;
}

void CreditNoteWindow::fit_to_screen(const QSize& screen) {
  if (trade_ == Trade::Agent || windowState() != Qt::WindowNoState || screen.isEmpty()) return;
  // The factors are measured against 1024 x 768 and the smaller one scales the font, so that
  // neither direction outgrows the screen. With 1280 x 984 available they are 1.25 and 1.28, and a
  // 9 point font becomes 11.25. Both must lie between 0.98 and 1.05 for the font to stay: 1024 x
  // 728 gives 1.0 and 0.95, and the font shrinks.
  const double rx = screen.width() / 1024.0, ry = screen.height() / 768.0;
  move(0, 0);
  if (rx > 0.98 && rx < 1.05 && ry > 0.98 && ry < 1.05) return;
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * std::min(rx, ry));
  setFont(f);
}

void CreditNoteWindow::field_left(QWidget* field, Qt::FocusReason reason) {
  // A drop-down opening, a message box or another window taking the focus
  // is no leaving.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !isVisible()) return;
  if (field == txt_tax_rate_) lbl_msg_->clear();
  if (field == combo_accounts_) {
    // The customer's details go; the product box follows the choice, but
    // for a click on its caption "&4", which opens it in any case.
    if (g_shows_customer_) g_->hide();
    // Qt has already set the new focus widget when it sends the focus-out, so this sees where the
    // focus went. Closing the product box while it has the focus would push the focus out of it
    // again.
    if (QApplication::focusWidget() != txt_product_) txt_product_->setEnabled(customer() > 0);
  }
  // Last, so that the steps above are done even when the check fails and the focus goes back to
  // the field.
  if (!check_on_leave(field)) core::return_focus(field, true);
}

// Returning true swallows an event; one that falls through reaches the base class at the end and
// then the control. Several tests depend on standing before others, the leaving of a field above
// all.
bool CreditNoteWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched->isWidgetType())
    field_left(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
  if (event->type() == QEvent::FocusIn && watched == txt_tax_rate_)
    lbl_msg_->setText("HIT ' + ' KEY ON NUM PAD TO CHANGE VAT % FOR SALE");
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == g1_->viewport() || watched == g1_->horizontalHeader()->viewport())) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int x = mouse->position().toPoint().x();
    if (mouse->button() == Qt::RightButton) {
      toggle_column_width(watched == g1_->viewport() ? g1_->columnAt(x) : g1_->horizontalHeader()->logicalIndexAt(x));
      return true;
    }
    // Runs before the table has handled the press, so the grid's current cell is still the earlier
    // one at this moment. The press is not swallowed, and the table selects the cell afterwards.
    if (watched == g1_->viewport() && mouse->button() == Qt::LeftButton) grid_clicked();
  }
  if (event->type() == QEvent::MouseButtonPress) {
    // A click on a caption enables its box and puts the focus in it.
    QWidget* target = watched == label26_ ? static_cast<QWidget*>(combo_accounts_)
                      : watched == label25_ ? static_cast<QWidget*>(combo_man_)
                      : watched == label24_ ? static_cast<QWidget*>(txt_product_)
                                            : nullptr;
    if (target) {
      // Enabled first, because Qt gives no focus to a disabled widget.
      target->setEnabled(true);
      target->setFocus();
      return true;
    }
  }
  // Goes round DocumentWindow's filter for these focus events. It must stay below the focus-out
  // test at the top, so that field_left() still checks the field being left.
  if (trade_ == Trade::Agent && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      (watched == txt_lrno_ || watched == combo_inv_type_ || watched == combo_stock_type_))
    return QWidget::eventFilter(watched, event);  // these keep their colour in the agent window
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == combo_bills_ && enter) {
      open_previous_note();
      return true;
    }
    if (watched == txt_product_) {
      // The comma runs the call and then returns true, so the key does not reach the box itself.
      if (key->key() == Qt::Key_Down) return move_pick(1), true;
      if (key->key() == Qt::Key_Up) return move_pick(-1), true;
      if (key->key() == Qt::Key_F8) return enter_lines_grid(), true;
      if (enter) return pick_product(), true;
    }
    // Tested by the text typed, so the plus of the main keyboard works as well; the sign is not
    // entered in the box.
    if (watched == txt_tax_rate_ && key->text() == "+") return step_vat(), true;
    if (watched == g1_) {
      if (enter) {
        // currentRow() is -1 when no cell is current, as in an empty grid; Enter is swallowed all
        // the same.
        if (g1_->currentRow() >= 0) recall_line(g1_->currentRow());
        return true;
      }
      if (key->key() == Qt::Key_F8) {
        txt_product_->setFocus();
        return true;
      }
      if (key->key() == Qt::Key_Delete) {
        // Goes through the button because click() does nothing on a disabled one: in a read-only
        // note, where apply_state() has closed it, the Delete key removes no line.
        if (g1_->currentRow() >= 0) cmd_delete_row_->click();
        return true;
      }
    }
    // The window's own keys, where the field with the focus lets them through.
    if (watched == this) {
      // While one of those controls has the focus, each key press that reaches the window is
      // swallowed here, not just F8 and F12, and goes no further to the base class.
      if (!window_keys_on()) return true;
      if (key->key() == Qt::Key_F12) {
        cmd_print1_->click();
        return true;
      }
      if (key->key() == Qt::Key_F8) {
        enter_lines_grid();
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusIn && watched == txt_product_) lookup_armed_ = true;
  return DocumentWindow::eventFilter(watched, event);
}

}  // namespace pelm::credit_notes
