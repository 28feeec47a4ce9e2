// The minimum and maximum stock window; see min_stock_window.h.
#include "stock_reports/min_stock_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "report_window/grid_print.h"
#include "stock_reports/maker_choice.h"
#include "stock_reports/min_stock.h"
#include "stock_reports/order_lists.h"
#include "stock_reports/purchase_orders.h"

namespace pelm::stock_reports {
namespace {

// Shows products below their minimum in an editable grid and turns the quantities typed there into
// a purchase order. The maker choice feeds show_list(), which fills the grid; save() reads the
// rows back, stores them as an order and keeps its number for print_order(). A changed minimum or
// maximum does not wait for save(): level_changed() writes it at once in its own transaction. The
// flag filling_ separates the program's own cell changes from the user's and must be set around
// code that fills or corrects cells.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// show_list() takes the edit flag from the cells of the other columns. Of these five, the two
// levels are written as soon as they change; the order quantities and the narration stay in the
// grid until save().
bool editable(int column) {
  return column == kMsMin || column == kMsMax || column == kMsOQty || column == kMsOfQty || column == kMsNarration;
}

}  // namespace

MinStockWindow::MinStockWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "min_stk", "Min Max Stock", parent) {
  // The list keeps Enter and Escape: neither moves on nor closes.
  core::FormKeyOptions keys;
  keys.escape_closes = false;
  // These are object names, so they must match the names given to the controls below.
  keys.own_enter = {"Combo1", "combo_accounts", "Combo2", "Grid1"};
  set_key_options(keys);
  set_output(report_window::Output::Preview);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  outer->addLayout(top);
  maker_list_ = new QComboBox(this);
  maker_list_->setObjectName("Combo1");
  maker_list_->setMinimumWidth(240);
  suppliers_ = new QComboBox(this);
  suppliers_->setObjectName("combo_accounts");
  suppliers_->setMinimumWidth(240);
  orders_ = new QComboBox(this);
  orders_->setObjectName("Combo2");
  // Stays disabled until list_supplier_orders() has found order numbers to put in it.
  orders_->setEnabled(false);
  orders_->setMinimumWidth(90);
  top->addWidget(new QLabel("Manufacturer", this), 0, 0);
  top->addWidget(maker_list_, 0, 1);
  top->addWidget(new QLabel("Supplier", this), 0, 2);
  top->addWidget(suppliers_, 0, 3);
  top->addWidget(orders_, 0, 4);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  auto* show = button("Command1", "&Show", this);
  auto* save_button = button("Command2", "Save", this);
  auto* print = button("Command3", "Print", this);
  auto* filter = button("Command4", "Filter Group Members", this);
  auto* previous_button = button("Command5", "Previous", this);
  auto* remove = button("cmd_delete", "Delete", this);
  auto* print_list_button = button("cmd_print_list", "Print &List", this);
  for (QPushButton* b : {show, save_button, print, filter, previous_button, remove, print_list_button})
    buttons->addWidget(b);
  buttons->addStretch(1);
  outer->addLayout(buttons);

  grid_ = new QTableWidget(0, kMinStockColumns, this);
  grid_->setObjectName("Grid1");
  grid_->setHorizontalHeaderLabels({"Product", "Pack", "Min Stk", "Max Stk", "A Qty", "AF Qty", "T Qty", "Short",
                                    "O Qty", "OF Qty", "mcode", "Narration"});
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  const int widths[kMinStockColumns] = {200, 90, 60, 60, 60, 60, 60, 60, 60, 60, 0, 300};
  for (int c = 0; c < kMinStockColumns; ++c) grid_->setColumnWidth(c, widths[c]);
  // Hidden but needed: level_changed() and save() read the product's code from this column.
  grid_->setColumnHidden(kMsMcode, true);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  outer->addWidget(grid_, 1);
  outer->addWidget(progress_bar());

  makers_ = new MakerChoice(conn, this, maker_list_, filter);
  connect(show, &QPushButton::clicked, this, [this] { show_list(); });
  connect(save_button, &QPushButton::clicked, this, [this] { save(); });
  connect(print, &QPushButton::clicked, this, [this] { print_order(); });
  connect(previous_button, &QPushButton::clicked, this, [this] { previous(); });
  connect(remove, &QPushButton::clicked, this, [this] { delete_order(); });
  connect(print_list_button, &QPushButton::clicked, this, [this] { print_list(); });
  // itemChanged also fires when code changes a cell, which is why level_changed() looks at
  // filling_ first.
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { level_changed(item); });
  // activated comes from the user's choice, not from setCurrentIndex(), so listing the orders
  // leaves the grid alone. Once a number is picked the grid is empty, and save() then returns
  // false.
  connect(orders_, qOverload<int>(&QComboBox::activated), this, [this] { grid_->setRowCount(0); });

  // Runs when control is back in the event loop, after the constructor has finished, so a message
  // from loading has a complete window as its parent. Without makers the suppliers are not read.
  QTimer::singleShot(0, this, [this] {
    if (makers_->load()) load_order_suppliers(this, this->conn(), suppliers_);
  });
}

bool MinStockWindow::show_list() {
  const auto makers = makers_->chosen();
  if (!makers) {
    maker_list_->setFocus();
    return false;
  }
  // Emptied before the read, so a failed or refused read leaves no rows of an earlier choice that
  // save() could take for the new one.
  grid_->setRowCount(0);
  const auto lines = core::read(this, conn(), "THE PRODUCTS",
                                [&](auto& tx) { return products_below_minimum(tx, *makers); });
  if (!lines) return false;
  // setItem() below emits itemChanged; without the flag each level cell put in would be handled as
  // a change by the user.
  filling_ = true;
  grid_->setRowCount(static_cast<int>(lines->size()));
  int row = 0;
  for (const ShortLine& l : *lines) {
    // The order must follow MinStockColumn, as the index is the column. With a maximum of 50, A
    // Qty 4 and AF Qty 3, T Qty shows 7 and Short 43.
    const QString cells[kMinStockColumns] = {
        l.name, l.packing, QString::number(l.min_stk), QString::number(l.max_stk), QString::number(l.a_qty),
        QString::number(l.af_qty), QString::number(l.total()), QString::number(l.short_qty()), QString(), QString(),
        QString::number(l.mcode), QString()};
    for (int c = 0; c < kMinStockColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (!editable(c)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c >= kMsMin && c <= kMsOfQty) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The level as stored, to put back when a change is refused.
      if (c == kMsMin || c == kMsMax) item->setData(Qt::UserRole, cells[c]);
      grid_->setItem(row, c, item);
    }
    ++row;
  }
  filling_ = false;
  return true;
}

void MinStockWindow::level_changed(QTableWidgetItem* item) {
  if (filling_ || (item->column() != kMsMin && item->column() != kMsMax)) return;
  const QString stored = item->data(Qt::UserRole).toString();
  // Opening a cell and leaving it with the same text costs no write and no check of the right.
  if (item->text() == stored) return;
  const int mcode = grid_->item(item->row(), kMsMcode)->text().toInt();
  const Level level = item->column() == kMsMin ? Level::Min : Level::Max;
  const QString text = item->text();
  // False when the level was not written, whether refused by set_stock_level() or failed in the
  // database; either way the cell goes back to the stored text.
  const bool written =
      core::run(this, conn(), "THE STOCK LEVEL", [&](pqxx::work& tx) { set_stock_level(tx, mcode, level, text); });
  // setText() and setData() emit itemChanged again and would call this method from within itself.
  filling_ = true;
  if (written) {
    // A level typed as " 12 " is shown and remembered as "12", so the next comparison is made with
    // the trimmed text.
    item->setText(text.trimmed());
    item->setData(Qt::UserRole, text.trimmed());
  } else {
    item->setText(stored);
  }
  filling_ = false;
}

bool MinStockWindow::save() {
  if (suppliers_->currentIndex() < 0) {
    suppliers_->setFocus();
    return false;
  }
  if (grid_->rowCount() == 0) return false;
  const int supcode = suppliers_->currentData().toInt();
  // Each row of the grid goes into the order lines, including rows with no quantity typed; what
  // becomes of those is up to save_order().
  std::vector<OrderLine> lines;
  for (int r = 0; r < grid_->rowCount(); ++r)
    lines.push_back({grid_->item(r, kMsMcode)->text().toInt(), quantity_of(grid_->item(r, kMsOQty)->text()),
                     quantity_of(grid_->item(r, kMsOfQty)->text()),
                     grid_->item(r, kMsNarration)->text().trimmed().toStdString()});
  const auto number = core::run(this, conn(), "THE ORDER",
                                [&](pqxx::work& tx) { return save_order(tx, supcode, lines, true); });
  // On failure the grid stays as it is, so the typed quantities are not lost and the user can save
  // again.
  if (!number) return false;
  grid_->setRowCount(0);
  // print_order() prints this number, since the rows themselves are gone from the grid by now.
  current_order_no_ = *number;
  return true;
}

// The maker list takes the focus when the supplier has no orders.
void MinStockWindow::previous() { list_supplier_orders(this, conn(), suppliers_, orders_, maker_list_); }

void MinStockWindow::delete_order() {
  if (delete_chosen_order(this, conn(), orders_)) grid_->setRowCount(0);
}

bool MinStockWindow::print_order() {
  // 0 means that this window has not saved an order yet.
  if (current_order_no_ == 0) return false;
  return run_report(order_print_request(current_order_no_));
}

// Prints the grid's present content without a new query, typed quantities included. The subtitle
// is the maker list's current text, such as "ALL".
bool MinStockWindow::print_list() {
  report_window::GridReport g = report_window::grid_of(grid_, "Min Max Stock");
  g.subtitle = maker_list_->currentText().toStdString();
  g.paper = "ten_by_twelve";
  return send(report_window::grid_report(g, core::logon_state().firm_name));
}

}  // namespace pelm::stock_reports
