// The manufacturer-wise stock statement windows; see statement_window.h.
#include "stock_reports/statement_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/mainwindow/main_window.h"
#include "core/shared/form_keys.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "stock_reports/maker_choice.h"
#include "stock_reports/order_window.h"
#include "stock_reports/purchase_orders.h"

namespace pelm::stock_reports {
namespace {

// The back colour of every second line of the statement.
const QColor kShaded(0xE2, 0xEC, 0xFC);

// Helper for the constructor's radio buttons; the object name given here is separate from the
// caption that the user reads.
QRadioButton* option(const QString& name, const QString& caption, QWidget* parent) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(name);
  return o;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// Shows money with two decimals, the form used by the value columns of the grid.
QString money_text(Money m) { return QString::fromStdString(m.to_string(2)); }

// The default for `open_orders_`: looks through the application's top-level windows for the main
// window and has it open the orders window. The result is null when there is no main window or
// when what it opens is not an OrderWindow, so callers must test it.
OrderWindow* orders_in_main_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<core::MainWindow*>(w))
      return qobject_cast<OrderWindow*>(main->windows().open("ord_place", "Orders"));
  return nullptr;
}

}  // namespace

// Builds both variants of the window. The agent variant leaves out the R O L and continuous boxes,
// the firm row, the order buttons and the cell editor, so `rol_first_`, `continuous_`, `firm_`,
// `firm_label_` and `editor_` stay null there and the other methods test for that.
StatementWindow::StatementWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : ReportWindow(conn, trade == Trade::Own ? "stk_stmt_man" : "stk_stmt_man_CA",
                   trade == Trade::Own ? "Stock Statement - Manufacturerwise"
                                       : "Stock Statement - Manufacturerwise CA",
                   parent),
      trade_(trade),
      open_orders_(orders_in_main_window) {
  const bool own = trade_ == Trade::Own;
  auto* outer = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  outer->addLayout(top);

  auto* select = new QLabel("Select ( &5 )", this);
  maker_list_ = new QComboBox(this);
  maker_list_->setObjectName("Combo1");
  maker_list_->setMinimumWidth(220);
  // The filter lets `eventFilter` see the focus leave the list and hold it there while no maker is
  // selected.
  maker_list_->installEventFilter(this);
  select->setBuddy(maker_list_);
  top->addWidget(select, 0, 0);
  top->addWidget(maker_list_, 0, 1, 1, 2);

  const QDate today = QDate::currentDate();
  // The period starts as the current month so far: opened on 17 May, it reads 1 May to 17 May.
  from_ = add_date_box("tex1", QDate(today.year(), today.month(), 1));
  to_ = add_date_box("tex2", today);
  set_date_rule(from_, {});
  set_date_rule(to_, {});
  top->addWidget(new QLabel("From", this), 0, 3);
  top->addWidget(from_, 0, 4);
  top->addWidget(new QLabel("To", this), 0, 5);
  top->addWidget(to_, 0, 6);
  top->addWidget(new QLabel("Order Factor", this), 0, 7);
  factor_ = new QLineEdit("2", this);
  factor_->setObjectName("Text1");
  factor_->setMaximumWidth(60);
  top->addWidget(factor_, 0, 8);

  auto* format = new QGroupBox("Report &Format", this);
  auto* fl = new QVBoxLayout(format);
  auto* detail = option("optPPB", "Detail", format);
  summary_ = option("optMAN", "Summary", format);
  detail->setChecked(true);
  fl->addWidget(detail);
  fl->addWidget(summary_);
  top->addWidget(format, 1, 0, 2, 2);

  auto* columns = new QGroupBox("&Column Format", this);
  auto* cl = new QVBoxLayout(columns);
  in_columns_ = option("Option2", "Values in columns", columns);
  auto* in_footer = option("Option1", "Values in fotter", columns);
  in_footer->setChecked(true);
  cl->addWidget(in_columns_);
  cl->addWidget(in_footer);
  top->addWidget(columns, 1, 2, 2, 2);

  auto* output = add_output_choice();
  set_output(report_window::Output::Preview);
  top->addWidget(output, 1, 4, 2, 3);

  auto* checks = new QVBoxLayout;
  if (own) {
    rol_first_ = new QCheckBox("R O L in first column.", this);
    rol_first_->setObjectName("Check1");
    continuous_ = new QCheckBox("Continuous Printing", this);
    continuous_->setObjectName("Check2");
    checks->addWidget(rol_first_);
    checks->addWidget(continuous_);
    auto* firm_row = new QHBoxLayout;
    firm_label_ = new QLabel("Firm", this);
    firm_label_->setObjectName("Label7");
    // A label has no double-click signal, so the double click that unlocks the firm box is caught
    // in `eventFilter`.
    firm_label_->installEventFilter(this);
    firm_ = new QComboBox(this);
    firm_->setObjectName("Combo2");
    firm_->addItem(core::logon_state().firm_name);
    firm_->setCurrentIndex(0);
    // The box starts locked on the firm of the logon; double-clicking the label beside it enables
    // it.
    firm_->setEnabled(false);
    firm_row->addWidget(firm_label_);
    firm_row->addWidget(firm_, 1);
    checks->addLayout(firm_row);
  }
  top->addLayout(checks, 1, 7, 2, 2);

  auto* buttons = new QHBoxLayout;
  auto* show = button("Command1", "&SHOW", this);
  auto* print = button("Command2", "&PRINT", this);
  connect(show, &QPushButton::clicked, this, [this] { show_statement(); });
  connect(print, &QPushButton::clicked, this, [this] { print_statement(); });
  buttons->addWidget(show);
  buttons->addWidget(print);
  // Stays null in the agent window, and MakerChoice is then given no filter button.
  QPushButton* filter = nullptr;
  if (own) {
    auto* fill = button("Command5", "Fill Ord Qty", this);
    auto* prepare = button("Command3", "Prepare Order", this);
    filter = button("Command4", kFilterGroup, this);
    connect(fill, &QPushButton::clicked, this, [this] { fill_order_quantities(); });
    connect(prepare, &QPushButton::clicked, this, [this] { prepare_order(); });
    buttons->addWidget(fill);
    buttons->addWidget(prepare);
    buttons->addWidget(filter);
  }
  buttons->addStretch(1);
  outer->addLayout(buttons);

  grid_ = new QTableWidget(this);
  grid_->setObjectName("g2");
  // The grid's own editing is off; order quantities are typed into `editor_`, which is laid over
  // the current cell.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setVisible(false);
  outer->addWidget(grid_, 1);
  if (own) {
    // A child of the viewport, not of the grid, because `visualItemRect` gives its rectangle in
    // viewport coordinates.
    editor_ = new QLineEdit(grid_->viewport());
    editor_->setObjectName("Text3");
    editor_->setFrame(false);
    core::paint_focus(editor_, true);  // the cell being typed stands out
    editor_->hide();
    editor_->installEventFilter(this);
    // Each change of the current cell, by mouse, keys or code, goes through `cell_entered`, which
    // shows, refills or hides the editor.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { cell_entered(row, column); });
    // Scrolling moves the cells, so the editor is laid over its cell again after either scroll bar
    // changes.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_editor(); });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_editor(); });
  }

  auto* notes = new QHBoxLayout;
  auto* note1 = new QLabel(own ? "    All values in report EXCLUDE TAX AMOUNT."
                               : "    All values in report EXCLUDE TAX AMOUNT and FREE QTY.",
                           this);
  note1->setObjectName("Label4");
  auto* note2 = new QLabel(own ? "    Opening Stovk Qty and Closing Stock Include Free Quantity."
                               : "    Opening and Closing Stock Include Free Quantity.",
                           this);
  note2->setObjectName("Label5");
  notes->addWidget(error_label(), 1);
  notes->addWidget(note1);
  notes->addWidget(note2);
  outer->addLayout(notes);
  outer->addWidget(progress_bar());

  // Comes after the list and the filter button have been created, since MakerChoice is handed
  // both.
  makers_ = new MakerChoice(conn, this, maker_list_, filter);
  set_up_grid();
  // Opens filling a 1024 x 768 screen: every column of the statement in view.
  resize(1010, 660);
  // The makers are loaded from the event loop, after the constructor has returned. With `this` as
  // the context, the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] { makers_->load(); });
}

// Sets headings and widths once. The headings must be in the order of StatementColumn, as must the
// cells in `show_statement`, because the code reaches columns by those constants.
void StatementWindow::set_up_grid() {
  const bool own = trade_ == Trade::Own;
  grid_->setColumnCount(kStatementColumns);
  grid_->setRowCount(0);
  grid_->setHorizontalHeaderLabels({"PRODUCT", "PACK", "OPQ", "VALUE", "PSQ", "PFQ", "VALUE", "SSQ", "SFQ", "VALUE",
                                    "PRV", "RSQ", "RFQ", "CQ", "VALUE", "ROL", own ? "ORD S" : "ORD 1",
                                    own ? "ORD F" : "ORD 2", own ? "MCODE" : "ORD 3"});
  // Twips of the design at 15 to a pixel; the packing as wide as its text
  // needs and the product taking the rest of the grid's width, so that the
  // whole statement, the product included, is seen without scrolling.
  grid_->setColumnWidth(kProduct, 2400 / 15);
  grid_->horizontalHeader()->setSectionResizeMode(kProduct, QHeaderView::Stretch);
  grid_->setColumnWidth(kPack, 60);
  for (int c = kOpq; c < kStatementColumns; ++c) {
    // The four money columns get 1000 / 15 = 66 pixels and the quantity columns 500 / 15 = 33, by
    // whole-number division.
    const bool value = c == kOpValue || c == kPValue || c == kSValue || c == kCValue;
    grid_->setColumnWidth(c, (value ? 1000 : 500) / 15);
  }
  // The last three headings ("MCODE", "ORD 1" ..) stay readable.
  const QFontMetrics heading(grid_->horizontalHeader()->font());
  // Measures the heading items, so the labels must be set before this loop. Each column gets its
  // text's width plus 12 pixels, but at least 45.
  for (int c = kOrdS; c <= kMcode; ++c)
    grid_->setColumnWidth(c, std::max(45, heading.horizontalAdvance(grid_->horizontalHeaderItem(c)->text()) + 12));
  // Own stock types into these two columns, so they are set to 66 pixels in place of the widths
  // from the loop above.
  if (own) {
    grid_->setColumnWidth(kOrdS, 1000 / 15);
    grid_->setColumnWidth(kOrdF, 1000 / 15);
  }
}

// Checks the input, makes the statement in one transaction and refills the grid. It returns false
// on a bad date, when no makers are chosen or when the run fails; in those cases the grid keeps
// the lines it had. Order quantities typed earlier are lost on success, because every row is built
// afresh with blank order cells.
bool StatementWindow::show_statement() {
  const auto from = checked_date(from_);
  if (!from) return false;
  const auto to = checked_date(to_);
  if (!to) return false;
  // An emptied factor box is made to read 0, so the user sees the factor that is applied.
  if (factor_->text().trimmed().isEmpty()) factor_->setText("0");
  const auto makers = makers_->chosen();
  if (!makers) {
    error_label()->setText("INVALID SELECTION");
    maker_list_->setFocus();
    return false;
  }
  // Kept for `print_statement`, so that a later edit of the date boxes does not change the heading
  // of the statement already made.
  heading_ = statement_heading(from_->text(), to_->text());
  StatementChoice choice{trade_, *makers, {*from, *to}};
  const Money factor = order_factor(factor_->text());
  // Hidden before the rows are replaced, so that it does not stay over a cell that is going away.
  if (editor_) editor_->hide();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto lines = core::run(this, conn(), "THE STOCK STATEMENT",
                               [&](pqxx::work& tx) { return make_statement(tx, choice, factor); });
  // Restored before the result is tested, so that a failed run also gets the normal cursor back.
  QApplication::restoreOverrideCursor();
  if (!lines) return false;

  const bool own = trade_ == Trade::Own;
  // Shrinking the grid can move its current cell. With signals on, `cell_entered` could then run
  // for a cell whose item has been cleared and read its text through a null pointer.
  QSignalBlocker quiet(grid_);
  grid_->setUpdatesEnabled(false);
  grid_->clearContents();
  grid_->setRowCount(static_cast<int>(lines->size()));
  int row = 0;
  for (const StatementLine& l : *lines) {
    // One entry per StatementColumn, in that order. The sales value shown is `b_eff_val`, while
    // `closing_value()` subtracts `b_val` and also `rtn_val`, which has no column, so the value
    // columns need not add up across a row. The two order cells start blank, and the last one
    // holds the product code for own stock only.
    const QString cells[kStatementColumns] = {
        l.name,
        l.packing,
        QString::number(l.opening()),
        money_text(l.op_val),
        QString::number(l.p_sqty),
        QString::number(l.p_fqty),
        money_text(l.p_val),
        QString::number(l.b_sqty),
        QString::number(l.b_fqty),
        money_text(l.b_eff_val),
        QString::number(l.previous()),
        QString::number(l.rtn_sqty),
        QString::number(l.rtn_fqty),
        QString::number(l.closing()),
        money_text(l.closing_value()),
        QString::number(l.rol),
        QString(),
        QString(),
        own ? QString::number(l.mcode) : QString(),
    };
    for (int c = 0; c < kStatementColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c >= kOpq && c <= kMcode) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Every second line shaded (the design's lines 2, 4 ...).
      if (row % 2 == 1) item->setBackground(kShaded);
      // The grid takes ownership of the item. Every cell gets one, even a blank one, and
      // `fill_order_quantities` and `prepare_order` rely on this when they read items without a
      // null test.
      grid_->setItem(row, c, item);
    }
    grid_->setRowHeight(row, 500 / 15);
    ++row;
  }
  grid_->setUpdatesEnabled(true);
  // Signals must be on again before the current cell is set below, or later moves would not reach
  // `cell_entered`.
  quiet.unblock();
  if (own && grid_->rowCount() > 0) {
    grid_->setCurrentCell(0, kOrdS);
    // Called directly because `setCurrentCell` emits nothing when that cell was already current,
    // as after a second SHOW. When the signal did fire, the second call only loads the same text
    // again.
    cell_entered(0, kOrdS);
  }
  return true;
}

// Prints from the boxes as they stand now, except for the heading. It does not run SHOW itself.
bool StatementWindow::print_statement() {
  StatementPrint p;
  p.trade = trade_;
  p.summary = summary_->isChecked();
  p.values_in_columns = in_columns_->isChecked();
  // The null tests give false in the agent window, which lacks these two boxes.
  p.rol_first = rol_first_ && rol_first_->isChecked();
  p.continuous = continuous_ && continuous_->isChecked();
  p.laser = laser();
  if (firm_) p.firm = firm_->currentText().toStdString();
  // The heading of the last SHOW goes with the rows that it made; the date boxes are used only
  // when nothing has been shown yet.
  p.heading = heading_.empty() ? statement_heading(from_->text(), to_->text()) : heading_;
  p.factor = order_factor(factor_->text());
  return run_report(statement_print_request(p));
}

// Copies the proposed quantity of every row into ORD S, replacing what was typed there. ORD F is
// left alone.
void StatementWindow::fill_order_quantities() {
  for (int r = 0; r < grid_->rowCount(); ++r) grid_->item(r, kOrdS)->setText(grid_->item(r, kRol)->text());
  // The open editor must follow its cell. Otherwise its older text would be written back over the
  // filled quantity by the next arrow key, focus change or Prepare Order.
  if (editor_ && editor_->isVisible() && grid_->currentColumn() == kOrdS)
    editor_->setText(grid_->item(grid_->currentRow(), kOrdS)->text());
}

// Hands the rows with an order quantity to the orders window and brings that window to the front.
// It does nothing when no orders window can be had or the grid is empty.
void StatementWindow::prepare_order() {
  // The last quantity typed may still be only in the editor, so it is stored before the cells are
  // read.
  if (editor_ && editor_->isVisible()) write_editor(false);
  OrderWindow* orders = open_orders_ ? open_orders_() : nullptr;
  if (!orders || grid_->rowCount() == 0) return;
  std::vector<PreparedLine> lines;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const QString s = grid_->item(r, kOrdS)->text(), f = grid_->item(r, kOrdF)->text();
    // One positive quantity is enough: 0 and 5 is kept, 0 and 0 is left out. The texts are passed
    // on as the cells hold them.
    if (quantity_of(s) <= 0 && quantity_of(f) <= 0) continue;
    lines.push_back({grid_->item(r, kProduct)->text(), grid_->item(r, kPack)->text(), s, f,
                     grid_->item(r, kMcode)->text()});
  }
  orders->receive_lines(lines);
  orders->raise();
}

// ---- the order editor laid over the ORD S and ORD F cells

void StatementWindow::cell_entered(int row, int column) {
  // Opens the editor on an order cell with its text selected, so that typing replaces it, and
  // hides it on any other column or when there is no current row. The text is set before the box
  // is shown, so the former cell's quantity does not appear in the new one.
  if (!editor_) return;
  if (row < 0 || (column != kOrdS && column != kOrdF)) {
    editor_->hide();
    return;
  }
  editor_->setText(grid_->item(row, column)->text());
  place_editor();
  editor_->show();
  editor_->raise();
  editor_->setFocus(Qt::OtherFocusReason);
  editor_->selectAll();
}

// Moves the editor over the current order cell without showing it, so a scroll while it is hidden
// has no visible effect.
void StatementWindow::place_editor() {
  if (!editor_) return;
  QTableWidgetItem* item = grid_->currentItem();
  if (!item || (grid_->currentColumn() != kOrdS && grid_->currentColumn() != kOrdF)) return;
  editor_->setGeometry(grid_->visualItemRect(item));
}

// Stores the editor's text in the current cell, whichever that is now, so it must run before the
// current cell changes. The column test matters when the editor is hidden after a move to another
// column: the focus it loses brings a call here, and the cell just entered must not be
// overwritten.
void StatementWindow::write_editor(bool as_number) {
  QTableWidgetItem* item = grid_->currentItem();
  if (!item || (grid_->currentColumn() != kOrdS && grid_->currentColumn() != kOrdF)) return;
  // Leaving the box keeps the number it holds ("0" for letters); a move by
  // the arrows keeps the text as typed.
  item->setText(as_number ? QString::number(quantity_of(editor_->text())) : editor_->text());
}

void StatementWindow::move_editor(int row, int column) {
  // The order matters: the text goes into the old cell first, then the new current cell makes
  // `cell_entered` load the editor again.
  write_editor(false);
  grid_->setCurrentCell(row, column);
}

// Handles the arrow keys and focus loss of the editor, the double click on the firm label and the
// focus loss of the maker list. Events that are not consumed go on to ReportWindow.
bool StatementWindow::eventFilter(QObject* watched, QEvent* event) {
  if (editor_ && watched == editor_) {
    if (event->type() == QEvent::KeyPress) {
      const int row = grid_->currentRow(), column = grid_->currentColumn();
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Down:
          if (row + 1 < grid_->rowCount()) move_editor(row + 1, column);
          // The arrows are consumed even at the edge of the grid, so they never move the text
          // cursor inside the editor.
          return true;
        case Qt::Key_Up:
          if (row > 0) move_editor(row - 1, column);
          return true;
        case Qt::Key_Right:
          if (column == kOrdS) move_editor(row, kOrdF);
          return true;
        case Qt::Key_Left:
          if (column == kOrdF) move_editor(row, kOrdS);
          return true;
        default: break;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Not consumed, so the line edit still handles its own loss of focus.
      write_editor(true);
    }
  }
  if (watched == firm_label_ && event->type() == QEvent::MouseButtonDblClick) {
    firm_->setEnabled(true);
    firm_->setFocus();
  }
  if (watched == maker_list_ && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Only leaving by Tab or Shift+Tab is held back; a mouse click elsewhere is let through. An
    // empty list does not hold the focus either, since nothing could be selected in it.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && maker_list_->currentIndex() < 0 &&
        maker_list_->count() > 0) {
      error_label()->setText("INVALID SELECTION");
      core::return_focus(maker_list_);
    }
  }
  return ReportWindow::eventFilter(watched, event);
}

}  // namespace pelm::stock_reports
