// The opening stock windows: building, lists and keys. The lines and their
// grid are in opening_window_grid.cpp, the product pick in
// opening_window_pick.cpp, the line rules and the three operations in
// opening_window_lines.cpp.
#include "opening_stock/opening_window.h"

#include <QApplication>
#include <QCloseEvent>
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
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/grids.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"
#include "core/shared/window_frame.h"
#include "document/date_boxes.h"
#include "purchase/purchase_lists.h"

namespace pelm::opening_stock {
namespace {

// Builds the opening stock window and routes the user's input. Buttons reach the operations
// through signals, while keys, label clicks and focus changes pass through one event filter that
// acts according to the widget concerned. The constructor creates the widgets first, then connects
// the rules and fills the product, maker and rack lists, which a later refresh reloads while
// trying to keep the product and maker chosen. Object names matter beyond styling: label clicks
// and the search for the summary window go by them. The window kind decides the stock types
// offered, the colours on leaving two lists and the F8 key.
const QStringList kHeadings = {"PRODUCT", "PACK", "BATCH", "EXP", "P.QTY", "P.FQTY", "P.RATE", "P.TAX", "EXCISE",
                               "MRP FOR TAX", "MRP INCL", "RATE1", "RATE2", "DISC", "INCL", "P.SCH DIS",
                               "S.SCH DIS", "VAT", "TAX TYPE", "STOCK TYPE", "SHORT.P.QTY", "SHORT.F.QTY", "A.QTY",
                               "A.F.QTY", "NOTE", "CHECK", "MCODE", "INV CODE", "BASIC VALUE", "EXCISE",
                               "SUB TOTAL", "DISCOUNT", "TAX", "TOTAL", "TAX COL ON", "IN DATE"};
// One width per heading, in the order of GridColumn, so a new column needs an entry in all three
// places. The two zeros belong to SHORT.P.QTY and SHORT.F.QTY.
const std::vector<int> kWidths = {4000, 1400, 1000, 850, 875, 850, 1150, 800, 800, 1500, 1500, 1500,
                                  1500, 800, 800, 1200, 1200, 800, 800, 800, 0, 0, 900, 900,
                                  5000, 1000, 1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 1200};
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

// Fifteen twips make a pixel at 96 pixels per inch: 4000 gives 266, and widths under 180 are
// raised to 12.
int pixels(int twips) { return std::max(12, twips / 15); }

}  // namespace

OpeningStockWindow::OpeningStockWindow(pqxx::connection& conn, StockKind kind, QWidget* parent)
    : DocumentWindow(kind == StockKind::Own ? "opening" : "opening_CA", "Opening Stock", 0, parent),
      conn_(conn),
      kind_(kind),
      trade_(kind == StockKind::Own ? stock_in::Trade::Own : stock_in::Trade::Agent) {
  // Comes first because the widget pointers are null until it has run, and the calls below use
  // them.
  build();
  connect_rules();
  // "Sale Invoice Modification" opens the window, in the own and the agent
  // window alike; the operations ask the same right again on the server. A
  // user without it finds the window disabled.
  setEnabled(core::holds_right(core::Right::SaleModification));
  refresh_lists();
  combo_stock_type_->setCurrentIndex(0);
  // The stock type starts on its first entry, but the tax type starts with no choice, so it must
  // be picked for each fresh window.
  combo_inv_type_->setCurrentIndex(-1);
  // The summary is a separate top-level window, found by its object name. The step answers true
  // when a visible one was found and accepted the close, and false when there was none.
  add_escape_step([this] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "pur_sum" && w->isVisible()) return w->close();
    return false;
  });
  add_escape_step(g_);
  add_escape_step(g3_);
}

// Makes a label work like a button. The hand cursor is more than decoration: eventFilter
// recognises a clickable label by it, and label_clicked then chooses the action by the object
// name, so both have to be set.
QLabel* OpeningStockWindow::clickable(const QString& caption, const char* name) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name);
  label->setCursor(Qt::PointingHandCursor);
  label->installEventFilter(this);
  return label;
}

void OpeningStockWindow::build() {
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* heading = new QLabel("OPENING STOCK", this);
  heading->setObjectName("lbl_heading");
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  heading->setFont(f);
  top->addWidget(heading);
  top->addStretch();
  top->addWidget(new QLabel(" I/P  DATE", this));
  tex_ = new core::DateBox("tex", this);
  tex_->setMaximumWidth(90);
  tex_->setText(QDate::currentDate().toString("dd/MM/yy"));
  top->addWidget(tex_);
  txt_vno_ = new QLineEdit("0", this);
  txt_vno_->setObjectName("txt_vno");
  txt_vno_->setReadOnly(true);
  txt_vno_->setMaximumWidth(40);
  top->addWidget(txt_vno_);
  command9_ = new QPushButton("Refresh &Lists", this);
  command9_->setObjectName("Command9");
  top->addWidget(command9_);
  root->addLayout(top);

  auto* pick = new QHBoxLayout;
  QLabel* man_caption = clickable("&3", "lbl_man");
  pick->addWidget(man_caption);
  combo_man_ = new QComboBox(this);
  // The ampersand in the caption makes Alt+3 a shortcut, and Qt moves the focus to the label's
  // buddy. Mouse clicks take the other way, through label_clicked.
  man_caption->setBuddy(combo_man_);
  combo_man_->setObjectName("combo_man");
  combo_man_->setMinimumWidth(160);
  pick->addWidget(combo_man_);
  QLabel* product_caption = clickable("&4", "lbl_product");
  pick->addWidget(product_caption);
  txt_product_ = new QLineEdit(this);
  product_caption->setBuddy(txt_product_);
  txt_product_->setObjectName("txt_product");
  txt_product_->setMinimumWidth(240);
  txt_product_->installEventFilter(this);
  pick->addWidget(txt_product_, 2);
  txt_pack_ = new QLineEdit(this);
  txt_pack_->setObjectName("txt_pack");
  txt_pack_->setMaximumWidth(100);
  pick->addWidget(txt_pack_);
  combo_mrp_ = new QComboBox(this);
  combo_mrp_->setObjectName("combo_mrp");
  combo_mrp_->setMinimumWidth(200);
  pick->addWidget(combo_mrp_, 1);
  QLabel* recall_caption = clickable("PRODUCT ( &5 )", "lbl_recall");
  pick->addWidget(recall_caption);
  combo_accounts_ = new QComboBox(this);
  recall_caption->setBuddy(combo_accounts_);
  combo_accounts_->setObjectName("combo_accounts");
  combo_accounts_->setMinimumWidth(220);
  combo_accounts_->installEventFilter(this);
  pick->addWidget(combo_accounts_, 2);
  root->addLayout(pick);

  // Must come before the connections at the end of this method, because the panel creates the ADD,
  // MODIFY and DELETE buttons they use.
  root->addWidget(build_line_panel());

  auto* bottom = new QHBoxLayout;
  lbl_msg_ = new QLabel(this);
  lbl_msg_->setObjectName("lbl_msg");
  lbl_msg_->setStyleSheet("color: #b00000; font-weight: bold");
  bottom->addWidget(lbl_msg_, 1);
  bottom->addWidget(clickable("SORT AS FED", "lbl_sort_fed"));
  bottom->addSpacing(12);
  bottom->addWidget(clickable("SORT ON PRODUCT", "lbl_sort_product"));
  bottom->addSpacing(12);
  bottom->addWidget(clickable("SUMMARY", "lbl_summary"));
  root->addLayout(bottom);

  g1_ = make_lines_grid(kHeadings, kWidths);
  // The filter goes on the table and on its viewport, since key presses arrive at the table but
  // mouse presses at the viewport.
  g1_->installEventFilter(this);
  g1_->viewport()->installEventFilter(this);
  root->addWidget(g1_, 1);

  // The pick list and the history float over the window.
  g_ = new QTableWidget(0, 8, this);
  g_->setObjectName("g");
  g_->setHorizontalHeaderLabels({"PRODUCT NAME", "PACKING", "S. Qty", "F. Qty", "E. Qty", "Code", "BOX TQY",
                                 "MANUFACTURER"});
  g3_ = new QTableWidget(0, 11, this);
  g3_->setObjectName("g3");
  g3_->setHorizontalHeaderLabels({"P.PROFIT", "S.PROFIT", "BILL NO", "DATE", "SCHEME", "SCHEME DIS", "DISC",
                                  "P.RATE", "S.RATE", "EXCISE", "VAT"});
  const std::vector<int> pick_widths = {4000, 1500, 1000, 1000, 1000, 1000, 1000, 3000};
  const std::vector<int> history_widths = {1000, 1000, 1300, 1000, 1200, 1500, 1500, 1500, 1500, 1500, 1500};
  for (auto [grid, widths] : {std::pair{g_, pick_widths}, std::pair{g3_, history_widths}}) {
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without focus of their own these lists leave the keyboard with the product box, whose Up and
    // Down keys move the pick through eventFilter.
    grid->setFocusPolicy(Qt::NoFocus);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) grid->setColumnWidth(c, pixels(widths[c]));
    core::widen_to_headings(grid);
    grid->hide();
  }

  connect(command9_, &QPushButton::clicked, this, &OpeningStockWindow::refresh_lists);
  connect(cmd_add_, &QPushButton::clicked, this, &OpeningStockWindow::add_batch);
  connect(cmd_modify_, &QPushButton::clicked, this, &OpeningStockWindow::modify_batch);
  connect(cmd_delete_row_, &QPushButton::clicked, this, &OpeningStockWindow::delete_batch);
  // The activated signal comes from a choice by the user, not from setCurrentIndex, so
  // refresh_lists does not wipe the message when it restores the product.
  connect(combo_accounts_, qOverload<int>(&QComboBox::activated), this, [this] { lbl_msg_->clear(); });
}

QWidget* OpeningStockWindow::build_line_panel() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  int col = 0;
  // Puts a captioned box in the next free column and moves col on, so the order of the calls is
  // the order on screen. A widget passed in ready made keeps its own object name; the name given
  // here is used for a new box.
  auto box = [&](int row, const QString& caption, const char* name, QWidget* made = nullptr) {
    QWidget* w = made;
    if (!w) {
      auto* edit = new QLineEdit(panel);
      edit->setObjectName(name);
      w = edit;
    }
    grid->addWidget(new QLabel(caption, panel), row * 2, col);
    grid->addWidget(w, row * 2 + 1, col);
    ++col;
    return w;
  };
  auto edit = [&](int row, const QString& caption, const char* name) {
    return static_cast<QLineEdit*>(box(row, caption, name));
  };
  txt_batch_ = edit(0, " BATCH", "txt_batch");
  tex_exp_ = static_cast<QLineEdit*>(box(0, " EXP", "tex_exp", document::make_month_box(panel, "tex_exp")));
  txt_p_qty_ = edit(0, " QTY", "txt_p_qty");
  txt_p_fqty_ = edit(0, " F. QTY", "txt_p_fqty");
  txt_p_rate_ = edit(0, " RATE", "txt_p_rate");
  txt_p_tax_ = edit(0, " P.TAX", "txt_p_tax");
  txt_p_excise_ = edit(0, " Ex / U", "txt_p_excise");
  txt_mrp_in_ = edit(0, " MRP IN", "txt_mrp_in");
  txt_mrp_ = edit(0, " MRP Tax", "txt_mrp");
  opt_inclusive_ = new QRadioButton("INCLUSIVE", panel);
  opt_inclusive_->setObjectName("opt_inclusive");
  opt_exclusive_ = new QRadioButton("EXCLUSIVE", panel);
  opt_exclusive_->setObjectName("opt_exclusive");
  // Both radio buttons have the panel as parent, which makes Qt keep them exclusive: checking one
  // clears the other.
  opt_inclusive_->setChecked(true);
  grid->addWidget(opt_inclusive_, 0, col);
  grid->addWidget(opt_exclusive_, 1, col);

  // The second line of boxes starts again at the left; without this its boxes would continue to
  // the right of the first line.
  col = 0;
  txt_s_rate1_ = edit(1, " T. R. P", "txt_s_rate1");
  txt_s_rate2_ = edit(1, " D. RATE", "txt_s_rate2");
  txt_disc_ = edit(1, " DISC", "txt_disc");
  txt_scheme_ = edit(1, " SCHEME", "txt_scheme");
  txt_schm_percent_ = edit(1, " SC DIS %", "txt_schm_percent");
  // Placed by hand because this caption is a clickable label, which the box helper cannot make.
  // The column is advanced with the edit box below it.
  grid->addWidget(clickable(" SCH % ?", "lbl_sch_help"), 2, col);
  txt_schm_s_percent_ = new QLineEdit(panel);
  txt_schm_s_percent_->setObjectName("txt_schm_s_percent");
  grid->addWidget(txt_schm_s_percent_, 3, col++);
  txt_tax_rate_ = edit(1, " VAT %", "txt_tax_rate");
  // Lets eventFilter show the hint on entry and catch the + key that steps the rate.
  txt_tax_rate_->installEventFilter(this);
  profit_sale_ = new QLabel(panel);
  profit_sale_->setObjectName("profit_sale");
  profit_sale_->setStyleSheet("font-weight: bold");
  box(1, " MARGIN %", "profit_sale", profit_sale_);
  txt_tag1_ = edit(1, " NOTE", "txt_tag1");

  col = 0;
  combo_inv_type_ = new QComboBox(panel);
  combo_inv_type_->setObjectName("combo_inv_type");
  combo_inv_type_->addItems(tax_type_entries());
  grid->addWidget(new QLabel(" TAX TYPE", panel), 4, 0);
  grid->addWidget(combo_inv_type_, 5, 0, 1, 2);
  combo_stock_type_ = new QComboBox(panel);
  combo_stock_type_->setObjectName("combo_stock_type");
  // Filled by kind: 12 entries for own stock, 14 for agent stock.
  combo_stock_type_->addItems(stock_type_entries(kind_));
  grid->addWidget(new QLabel(" STOCK TYPE", panel), 4, 2);
  grid->addWidget(combo_stock_type_, 5, 2, 1, 2);
  combo_rak_ = new QComboBox(panel);
  combo_rak_->setObjectName("combo_rak");
  grid->addWidget(new QLabel(" RACK", panel), 4, 4);
  grid->addWidget(combo_rak_, 5, 4, 1, 2);
  cmd_add_ = new QPushButton("&ADD", panel);
  cmd_add_->setObjectName("cmd_add");
  cmd_modify_ = new QPushButton("&MODIFY", panel);
  cmd_modify_->setObjectName("cmd_modify");
  cmd_delete_row_ = new QPushButton("&DELETE", panel);
  cmd_delete_row_->setObjectName("cmd_delete_row");
  grid->addWidget(cmd_add_, 5, 6);
  grid->addWidget(cmd_modify_, 5, 7);
  grid->addWidget(cmd_delete_row_, 5, 8);
  if (kind_ == StockKind::Own) {
    set_leave_colour(combo_inv_type_, kLightGrey);
    set_leave_colour(combo_stock_type_, kLightGrey);
  }
  // The constructor calls connect_rules after build, so these starting texts do not set off
  // anything connected there.
  for (QLineEdit* e : {txt_p_qty_, txt_p_fqty_}) e->setText("0");
  for (QLineEdit* e : {txt_p_rate_, txt_p_tax_, txt_p_excise_, txt_mrp_, txt_mrp_in_, txt_s_rate1_, txt_s_rate2_,
                       txt_disc_})
    e->setText("0.00");
  txt_tax_rate_->setText("0");
  return panel;
}

// Refills the three lists and selects the earlier product and maker again. They are remembered by
// code, because their positions may change with the new lists. While the window is not yet visible
// both codes are 0 and nothing is restored.
void OpeningStockWindow::refresh_lists() {
  const int product = isVisible() ? combo_accounts_->currentData().toInt() : 0;
  const int maker = isVisible() ? combo_man_->currentData().toInt() : 0;
  const auto lists = core::read(this, conn_, "THE LISTS", [](auto& tx) { return opening_lists(tx); });
  // A failed read leaves the lists and choices as they were.
  if (!lists) return;
  const auto& [products, makers, racks] = *lists;
  auto missing = [this](const char* text) {
    core::show_message({kNoProductsTitle, text, core::Icon::Critical, core::Buttons::Ok, {}}, this);
  };
  // Each list is tested just before it is cleared. An empty one stops the refresh there, so it and
  // the lists after it keep their old entries: with no makers, the products are new but makers and
  // racks stay as they were.
  if (products.empty()) return missing(kNoProductsText);
  combo_accounts_->clear();
  for (const auto& p : products) combo_accounts_->addItem(p.text, p.mcode);
  if (makers.empty()) return missing(purchase::kNoMakersText);
  combo_man_->clear();
  // ALL carries code 0, so the restore at the end skips it; index 0, set below, already selects
  // it.
  combo_man_->addItem("ALL", 0);
  for (const auto& m : makers) combo_man_->addItem(core::qtext(m.name), m.code);
  if (racks.empty()) return missing(purchase::kNoRacksText);
  combo_rak_->clear();
  for (const auto& r : racks) combo_rak_->addItem(core::qtext(r.name), r.code);
  combo_rak_->setCurrentIndex(0);
  combo_man_->setCurrentIndex(0);
  // Qt selects the first entry when items are added to an empty list, so the choice has to be
  // removed again, or a product would appear chosen.
  combo_accounts_->setCurrentIndex(-1);
  if (product > 0) {
    // findData gives -1 for a product no longer in the list, and the box then stays without a
    // choice.
    if (const int i = combo_accounts_->findData(product); i >= 0) combo_accounts_->setCurrentIndex(i);
    g_->hide();
  }
  if (maker > 0)
    if (const int i = combo_man_->findData(maker); i >= 0) combo_man_->setCurrentIndex(i);
}

void OpeningStockWindow::closeEvent(QCloseEvent* event) {
  // Every line of the grid is already stored: nothing holds the window.
  QWidget::closeEvent(event);
}

// Chooses the action by object name, so a label renamed in build must be renamed here too. The
// three captions enable their control before focusing it, because a disabled widget cannot take
// the focus.
void OpeningStockWindow::label_clicked(QLabel* label) {
  const QString name = label->objectName();
  if (name == "lbl_sch_help") lbl_msg_->setText("Indicates % discount on sale price.");
  else if (name == "lbl_sort_fed") sort_as_fed();
  else if (name == "lbl_sort_product") sort_on_product();
  else if (name == "lbl_man") combo_man_->setEnabled(true), combo_man_->setFocus();
  else if (name == "lbl_product") txt_product_->setEnabled(true), txt_product_->setFocus();
  else if (name == "lbl_recall") combo_accounts_->setEnabled(true), combo_accounts_->setFocus();
  // "SUMMARY" shows nothing in these windows.
}

// Handles mouse presses first, then focus changes, then keys. Returning true ends the event here,
// and returning false lets the watched widget handle it. Branches of the form "return action,
// true" run the action and then consume the key.
bool OpeningStockWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->parent() && label->cursor().shape() ==
                                                                                      Qt::PointingHandCursor) {
      label_clicked(label);
      return true;
    }
    if (watched == g1_->viewport()) {
      if (mouse->button() == Qt::RightButton) {
        toggle_column_width(g1_->columnAt(mouse->position().toPoint().x()));
        return true;
      }
      // Not consumed, so the press goes on and the grid can still select the row.
      if (mouse->button() == Qt::LeftButton) txt_product_->clear();
    }
  }
  if (event->type() == QEvent::FocusIn && watched == txt_product_) {
    product_search_on_ = true;
    // With the old text selected, the first character typed replaces it.
    txt_product_->selectAll();
  }
  if (event->type() == QEvent::FocusIn && watched == txt_tax_rate_)
    lbl_msg_->setText("HIT ' + ' KEY ON NUM PAD TO CHANGE VAT % FOR SALE");
  // Clears the hint before the leave check below, so a message set by that check would stay on
  // view.
  if (event->type() == QEvent::FocusOut && watched == txt_tax_rate_) lbl_msg_->clear();
  if (event->type() == QEvent::FocusOut) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The conditions run from left to right, so the check is made when the widget is a line edit,
    // the focus has really moved on and the window is visible. A box that fails it gets the focus
    // back.
    if (box && core::focus_moved_on(event) && isVisible() && !check_on_leave(box))
      core::return_focus(box, true);
  }
  // Focus changes handled above also pass on to the base class here; from this point on the event
  // is a key press.
  if (event->type() != QEvent::KeyPress) return DocumentWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Compares the text, not the key code, so the + of the main keyboard works like the one on the
  // number pad. Consuming it keeps the sign out of the box.
  if (watched == txt_tax_rate_ && key->text() == "+") {
    step_vat();
    return true;
  }
  if (watched == txt_product_) {
    if (key->key() == Qt::Key_Down) return move_pick(1), true;
    if (key->key() == Qt::Key_Up) return move_pick(-1), true;
    if (key->key() == Qt::Key_F8) return g1_->setFocus(), true;
    if (enter) return pick_product(), true;
    // Escape is swallowed while the product box has the focus; other keys not listed go to the box
    // for normal typing.
    if (key->key() == Qt::Key_Escape) return true;
    return false;
  }
  if (watched == combo_accounts_) {
    if (enter) return recall(), true;
    // Own stock hands F8 on to the window itself, while agent stock swallows it without effect.
    if (key->key() == Qt::Key_F8) return kind_ == StockKind::Own ? (QApplication::sendEvent(this, event), true) : true;
    return false;
  }
  if (watched == g1_) {
    if (enter) {
      // currentRow is -1 when no cell is current. Enter is consumed in either case, so the grid
      // does not react to it as well.
      if (g1_->currentRow() >= 0) load_line(g1_->currentRow());
      return true;
    }
    if (key->key() == Qt::Key_F8) return txt_product_->setFocus(), true;
    if (key->key() == Qt::Key_Delete) return delete_batch(), true;
    if (key->key() == Qt::Key_Escape) return close_summary(), true;
    return false;
  }
  if (watched == this && key->key() == Qt::Key_F8) {
    // Agent stock just moves the focus to the grid, even an empty one; own stock also selects a
    // row, and with no lines leaves the focus where it is.
    if (kind_ == StockKind::Agent) return g1_->setFocus(), true;
    if (g1_->rowCount() == 0) return true;
    g1_->setFocus();
    const int last = g1_->rowCount() - 1;
    // Goes to the last line if any part of its first cell is in view, otherwise to the first. With
    // 40 lines scrolled to the top and 15 showing, row 0 is selected.
    const bool visible = g1_->viewport()->rect().intersects(g1_->visualRect(g1_->model()->index(last, 0)));
    const int row = visible ? last : 0;
    // Enter and load_line go by the current row, not the selection, so the current cell is set as
    // well as the highlight.
    g1_->setCurrentCell(row, 0);
    g1_->selectRow(row);
    return true;
  }
  return DocumentWindow::eventFilter(watched, event);
}

// Closes each visible summary window and ignores whether it agreed, unlike the Escape step in the
// constructor, which stops at the first one and reports its answer.
void OpeningStockWindow::close_summary() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "pur_sum" && w->isVisible()) w->close();
}

}  // namespace pelm::opening_stock
