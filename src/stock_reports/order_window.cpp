// The orders window; see order_window.h.
#include "stock_reports/order_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "stock_reports/order_lists.h"
#include "stock_reports/purchase_orders.h"

namespace pelm::stock_reports {
namespace {

// Holds a purchase order in a grid, either new lines handed in by receive_lines() or a stored
// order loaded by show_order(). Both go through add_row(), and the hidden CODE column tells them
// apart: it is empty for a new line and carries the stored line's code otherwise, which decides
// whether delete_line() touches the database. save() and show_order() both set current_order_no_,
// the number print_order() prints. Keys in the order list and the grid arrive through
// eventFilter(), the rest through the buttons.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

constexpr const char* kNoOrders = "NO ORDERS FOUND";  // also said by list_supplier_orders

}  // namespace

OrderWindow::OrderWindow(pqxx::connection& conn, QWidget* parent) : ReportWindow(conn, "ord_place", "Orders", parent) {
  // Enter moves on except in the order list (which loads an order with it)
  // and the grid; Escape does not close the window.
  core::FormKeyOptions keys;
  keys.escape_closes = false;
  keys.own_enter = {"Combo2", "g1"};
  set_key_options(keys);
  set_output(report_window::Output::Preview);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  outer->addLayout(top);
  suppliers_ = new QComboBox(this);
  suppliers_->setObjectName("Combo1");
  suppliers_->setMinimumWidth(260);
  orders_ = new QComboBox(this);
  orders_->setObjectName("Combo2");
  orders_->setEnabled(false);
  orders_->setMinimumWidth(90);
  // Lets eventFilter() see the list's keys before the combo box handles them; loading an order
  // with Enter depends on it.
  orders_->installEventFilter(this);
  top->addWidget(new QLabel("Supplier", this), 0, 0);
  top->addWidget(suppliers_, 0, 1);
  top->addWidget(new QLabel("Order No.", this), 0, 2);
  top->addWidget(orders_, 0, 3);
  auto* note_label = new QLabel("Note", this);
  note_label->setObjectName("Label1");
  note_ = new QLineEdit(this);
  note_->setObjectName("Text1");
  note_->setMaxLength(250);
  top->addWidget(note_label, 1, 0);
  top->addWidget(note_, 1, 1, 1, 3);
  top->setColumnStretch(1, 1);

  grid_ = new QTableWidget(0, kOrderColumns, this);
  grid_->setObjectName("g1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setVisible(false);
  grid_->setHorizontalHeaderLabels({"Product", "Pack", "Qty", "F.Qty", "mcode", "CODE", "App. Value"});
  const int widths[kOrderColumns] = {4000, 1000, 1000, 1000, 0, 0, 2000};
  // Integer division: 4000 becomes 266 pixels, 1000 becomes 66 and 2000 becomes 133.
  for (int c = 0; c < kOrderColumns; ++c) grid_->setColumnWidth(c, widths[c] / 15);
  // Both hidden columns are read back: the product code by save() and show_value(), the line code
  // by delete_line().
  grid_->setColumnHidden(kOrdMcode, true);
  grid_->setColumnHidden(kOrdCode, true);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->installEventFilter(this);
  outer->addWidget(grid_, 1);

  auto* foot = new QHBoxLayout;
  auto* previous_button = button("Command1", "Previous", this);
  // Kept as a member, unlike the other buttons, because show_order() disables it.
  save_ = button("Command2", "&Save", this);
  auto* remove = button("Command3", "&Delete", this);
  auto* print = button("Command4", "&Print", this);
  auto* value = button("Command5", "Show Value", this);
  for (QPushButton* b : {previous_button, save_, remove, print, value}) foot->addWidget(b);
  foot->addStretch(1);
  total_ = new QLabel(this);
  total_->setObjectName("Label2");
  total_->setMinimumWidth(120);
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  foot->addWidget(total_);
  outer->addLayout(foot);
  outer->addWidget(progress_bar());

  connect(previous_button, &QPushButton::clicked, this, [this] { previous(); });
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(remove, &QPushButton::clicked, this, [this] { delete_order(); });
  connect(print, &QPushButton::clicked, this, [this] { print_order(); });
  connect(value, &QPushButton::clicked, this, [this] { show_value(); });
  // A supplier chosen: its earlier orders are listed again only by "Previous".
  connect(suppliers_, qOverload<int>(&QComboBox::activated), this, [this] {
    orders_->clear();
    orders_->setEnabled(false);
  });
  // Choosing a number just empties the grid; the order's lines come with the next key, through
  // eventFilter() and show_order().
  connect(orders_, qOverload<int>(&QComboBox::activated), this, [this] { grid_->setRowCount(0); });

  // Deferred to the event loop, so that the window is fully built before a message about missing
  // suppliers can appear over it.
  QTimer::singleShot(0, this, [this] { load_order_suppliers(this, this->conn(), suppliers_); });
}

void OrderWindow::add_row(const QStringList& cells) {
  const int row = grid_->rowCount();
  grid_->insertRow(row);
  for (int c = 0; c < kOrderColumns; ++c) {
    // value() gives an empty text for a missing cell, so each column gets an item. The other
    // methods rely on this: they use grid_->item() without testing for null.
    auto* item = new QTableWidgetItem(cells.value(c));
    if (c == kOrdQty || c == kOrdFree || c == kOrdValue) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->setItem(row, c, item);
  }
}

void OrderWindow::receive_lines(const std::vector<PreparedLine>& lines) {
  grid_->setRowCount(0);
  // The two empty texts are CODE and App. Value: the line is not stored yet, and its value waits
  // for show_value().
  for (const PreparedLine& l : lines) add_row({l.product, l.pack, l.qty, l.free_qty, l.mcode, QString(), QString()});
}

bool OrderWindow::save() {
  if (suppliers_->currentIndex() < 0) {
    suppliers_->setFocus();
    return false;
  }
  // With no lines there is nothing to order, so the note is dropped too.
  if (grid_->rowCount() == 0) {
    note_->clear();
    return false;
  }
  const int supcode = suppliers_->currentData().toInt();
  std::vector<OrderLine> lines;
  // The window has one note for the whole order; it is copied into each line.
  const std::string note = note_->text().trimmed().toStdString();
  for (int r = 0; r < grid_->rowCount(); ++r)
    lines.push_back({static_cast<int>(quantity_of(grid_->item(r, kOrdMcode)->text())),
                     quantity_of(grid_->item(r, kOrdQty)->text()), quantity_of(grid_->item(r, kOrdFree)->text()),
                     note});
  const auto number =
      core::run(this, conn(), "THE ORDER", [&](pqxx::work& tx) { return save_order(tx, supcode, lines); });
  // A failed save leaves the grid and the note in place for another try.
  if (!number) return false;
  grid_->setRowCount(0);
  current_order_no_ = *number;
  note_->clear();
  return true;
}

void OrderWindow::previous() { list_supplier_orders(this, conn(), suppliers_, orders_, suppliers_); }

bool OrderWindow::show_order() {
  if (orders_->currentIndex() < 0) return false;
  const int number = orders_->currentData().toInt();
  const auto lines = core::read(this, conn(), "THE ORDER", [number](auto& tx) { return stored_order(tx, number); });
  if (!lines) return false;
  if (lines->empty()) {
    core::show_message({"Pelm", kNoOrders, core::Icon::None}, this);
    return false;
  }
  // From here on print_order() prints the loaded order instead of the one last saved.
  current_order_no_ = number;
  // The tag of the first line stands for the whole order; the list was found not empty above, so
  // front() is valid.
  note_->setText(lines->front().tag);
  // The order's lines in place of whatever the grid held.
  grid_->setRowCount(0);
  for (const StoredLine& l : *lines)
    add_row({l.name, l.packing, QString::number(l.qty1), QString::number(l.qty2), QString::number(l.mcode),
             QString::number(l.code), QString()});
  // A stored order is never stored a second time.
  save_->setEnabled(false);
  return true;
}

void OrderWindow::delete_line(int row) {
  // currentRow() is -1 when no cell is current, so the Delete key in an empty grid ends here.
  if (row < 0 || row >= grid_->rowCount()) return;
  const QString code = grid_->item(row, kOrdCode)->text();
  // A line with a code exists in the database and is deleted there first; if that fails the row
  // stays, so the grid does not hide a line that is still stored. A new line just leaves the grid.
  if (!code.isEmpty()) {
    const int c = code.toInt();
    if (!core::run(this, conn(), "THE ORDER LINE", [c](pqxx::work& tx) { delete_order_line(tx, c); })) return;
  }
  grid_->removeRow(row);
}

void OrderWindow::delete_order() {
  if (delete_chosen_order(this, conn(), orders_)) grid_->setRowCount(0);
}

void OrderWindow::show_value() {
  if (grid_->rowCount() == 0) return;
  // Kept in row order, so mcodes[r] is the product of row r in the loop further down.
  std::vector<int> mcodes;
  for (int r = 0; r < grid_->rowCount(); ++r)
    mcodes.push_back(static_cast<int>(quantity_of(grid_->item(r, kOrdMcode)->text())));
  const auto rates =
      core::read(this, conn(), "THE PURCHASE RATES", [&](auto& tx) { return latest_purchase_rates(tx, mcodes); });
  if (!rates) return;
  Money total;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const auto rate = rates->find(mcodes[r]);
    // The value is rate times Qty; F.Qty does not count. A rate of 12.50 and a quantity of 10 show
    // 125.00. A product without a rate keeps its cell as it was.
    if (rate != rates->end())
      grid_->item(r, kOrdValue)
          ->setText(QString::fromStdString(rate->second.times(quantity_of(grid_->item(r, kOrdQty)->text()))
                                               .to_string(2)));
    // Adds the text shown in the cell, already at two decimals, so the total agrees with the
    // column as displayed. Text that is not an amount adds nothing.
    total += Money::parse(grid_->item(r, kOrdValue)->text().toStdString()).value_or(Money());
  }
  total_->setText(QString::fromStdString(total.to_string(2)));
}

bool OrderWindow::print_order() {
  // 0 means that no order has been saved or loaded in this window yet.
  if (current_order_no_ == 0) return false;
  return run_report(order_print_request(current_order_no_));
}

bool OrderWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_ && key->key() == Qt::Key_Delete) {
      delete_line(grid_->currentRow());
      // The key is used up here, so the grid does not handle it as well.
      return true;
    }
    // Enter or a character in the order list loads the chosen order.
    if (watched == orders_ && orders_->currentIndex() >= 0 &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || !key->text().trimmed().isEmpty())) {
      show_order();
      // Enter ends here, while a character goes on to the combo box after the order is loaded. A
      // space does neither: its trimmed text is empty, so it takes the base class path below.
      return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    }
  }
  // Other events still go to the base class, which may have filters of its own.
  return ReportWindow::eventFilter(watched, event);
}

}  // namespace pelm::stock_reports
