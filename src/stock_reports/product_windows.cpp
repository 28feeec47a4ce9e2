// The product windows; see product_windows.h.
#include "stock_reports/product_windows.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"

namespace pelm::stock_reports {
namespace {

// Shows two windows that start from a product picked in an editable box: one lists the product's
// lots in a grid, the other runs the product ledger. Both load the box when built and turn its
// text back into an mcode, 0 standing for no match. An event filter on the box stops Tab from
// leaving it without a match, and the show action tests again because a mouse click is let
// through. The trade given at construction decides which stock is read.
constexpr const char* kInvalidSelection = "INVALID SELECTION";

// If the read fails the box stays empty. No text can then match, so every later show is refused as
// an invalid selection.
void fill_products(QWidget* window, pqxx::connection& conn, QComboBox* box) {
  if (const auto list = core::read(window, conn, "THE PRODUCTS", [](auto& tx) { return product_list(tx); }))
    core::fill_list(box, *list);
}

QComboBox* product_box(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName("Combo1");
  box->setEditable(true);
  // Without this, pressing Enter on typed text would add it to the list as an entry that carries
  // no mcode.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(320);
  return box;
}

// The chosen product's code, 0 when the text names none of the list.
int chosen_product(const QComboBox* box) {
  // The text is looked up instead of the current index, because typing in an editable box need not
  // move the index. The match ignores case but wants the whole entry: "abc >> 10 tab" finds "ABC
  // >> 10 TAB", while "abc" alone finds nothing.
  const int i = box->findText(box->currentText(), Qt::MatchFixedString);
  return i < 0 ? 0 : box->itemData(i).toInt();
}

// The product box is left (Tab, Enter) only with a product chosen; else
// `message` says so and the box keeps the focus.
void hold_product_box(QComboBox* product, const QEvent* event, QLabel* message) {
  if (event->type() != QEvent::FocusOut) return;
  // The cast holds only because every other event type has already returned.
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  // Leaving by mouse or by opening the drop-down list has another reason and is not held;
  // otherwise the list itself could not be used to correct the choice.
  if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen_product(product) == 0) {
    message->setText(kInvalidSelection);
    core::return_focus(product);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Product-wise input details

ProductInputWindow::ProductInputWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : QWidget(parent), conn_(conn), trade_(trade) {
  setObjectName(trade == Trade::Agent ? "prod_input_CA" : "prod_input");
  setWindowTitle("Productwise Input Details");
  // The window deletes itself when closed, so it has to be created with `new`, and a pointer kept
  // to it is dead after that.
  setAttribute(Qt::WA_DeleteOnClose);
  new core::FormKeys(this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel("Product ( &5 )", this);
  top->addWidget(label);
  product_ = product_box(this);
  label->setBuddy(product_);
  product_->installEventFilter(this);
  top->addWidget(product_, 1);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, [this] { show_inputs(); });
  top->addWidget(show);
  layout->addLayout(top);

  // Twelve rows are only the starting size; `show_inputs` adds rows when a product has more lots.
  grid_ = new QTableWidget(12, 11, this);
  grid_->setObjectName("g1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setHorizontalHeaderLabels(
      {"Supplier", "Type", "P S Q", "P F Q", "Batch", "Exp", "A S Q", "A F Q", "P.B.No", "P.B.Dt", "I/p Dt"});
  grid_->verticalHeader()->setVisible(false);
  // One width for each of the eleven columns, in the order of the header labels and of the `cells`
  // array in `show_inputs`. A new column changes all three and the literal 11s.
  const int widths[] = {240, 50, 55, 55, 75, 50, 55, 55, 90, 70, 70};
  for (int c = 0; c < 11; ++c) grid_->setColumnWidth(c, widths[c]);
  layout->addWidget(grid_, 1);
  help_ = new QLabel(trade == Trade::Agent ? "Records sorted  by 'PURCHASE BILL DATE' , 'SUPPLIER'"
                                           : "Records sorted  by 'Purchase Bill Date' , 'Supplier'",
                     this);
  help_->setObjectName("Labhlp");
  layout->addWidget(help_);
  resize(980, 420);

  fill_products(this, conn_, product_);
  // `activated` fires for a user's choice and not for changes made by code. Picking another
  // product thus clears the lots of the previous one, which would otherwise stand under the wrong
  // name.
  connect(product_, qOverload<int>(&QComboBox::activated), this, [this] { blank_grid(); });
}

void ProductInputWindow::blank_grid() {
  // Setting a null item deletes the one that was there. The row count is left alone, so a grid
  // that has grown keeps its size.
  for (int r = 0; r < grid_->rowCount(); ++r)
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setItem(r, c, nullptr);
}

bool ProductInputWindow::eventFilter(QObject* watched, QEvent* event) {
  // The event is only looked at; it still goes on to the box, which needs its own focus-out
  // handling.
  if (watched == product_) hold_product_box(product_, event, help_);
  return QWidget::eventFilter(watched, event);
}

// False means that no product was chosen or the read failed. A product without lots is a valid
// answer and gives true with an empty grid.
bool ProductInputWindow::show_inputs() {
  const int mcode = chosen_product(product_);
  if (mcode == 0) {
    help_->setText(kInvalidSelection);
    product_->setFocus();
    return false;
  }
  const auto lines =
      core::read(this, conn_, "THE PRODUCT'S LOTS", [&](auto& tx) { return product_inputs(tx, mcode, trade_); });
  // The grid is cleared only after a successful read, so a failed one leaves the earlier lots on
  // screen.
  if (!lines) return false;
  blank_grid();
  if (lines->empty()) {
    help_->setText("Product not found in stock");
    product_->setFocus();
    return true;
  }
  // Set again each time because the label may still hold an error from an earlier attempt.
  help_->setText("Records sorted  by 'PURCHASE BILL DATE' , 'SUPPLIER'");
  int row = 0;
  for (const InputLine& l : *lines) {
    // With 15 lots, rows 0 to 11 exist already and the grid grows to 13, 14 and 15 rows as the
    // last three are written.
    if (row >= grid_->rowCount()) grid_->setRowCount(row + 1);
    const QString cells[] = {l.supplier,
                             l.kind,
                             QString::number(l.p_sqty),
                             QString::number(l.p_fqty),
                             l.batch,
                             l.expiry.toString("MM/yy"),
                             QString::number(l.a_sqty),
                             QString::number(l.a_fqty),
                             l.bill_no,
                             l.bill_date.toString("dd/MM/yy"),
                             l.input_date.toString("dd/MM/yy")};
    for (int c = 0; c < 11; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Columns 2, 3, 6 and 7 are the four quantities, lined up on their last digit.
      if (c == 2 || c == 3 || c == 6 || c == 7) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 1 && trade_ == Trade::Own) item->setTextAlignment(Qt::AlignCenter);
      // The grid takes ownership of the item and deletes any item it replaces.
      grid_->setItem(row, c, item);
    }
    ++row;
  }
  product_->setFocus();
  return true;
}

// ---------------------------------------------------------------------------
// Product ledger

ProductLedgerWindow::ProductLedgerWindow(pqxx::connection& conn, Trade trade, QWidget* parent)
    : ReportWindow(conn, trade == Trade::Agent ? "pro_led_CA" : "pro_led",
                   trade == Trade::Agent ? "Product Ledger For CA" : "Product Ledger", parent),
      trade_(trade) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel("Select ( &5 )", this);
  top->addWidget(label);
  product_ = product_box(this);
  label->setBuddy(product_);
  top->addWidget(product_, 1);
  layout->addLayout(top);
  from_ = add_date_box("tex1", year().start);
  to_ = add_date_box("tex2", QDate::currentDate());
  // A From that is no date is told in a message box, a To in `err_msg`.
  set_date_rule(from_, {"INVALID DATE.", true, report_window::kOutsideYear, false, "Pelm : INVALID DATA."});
  set_date_rule(to_, {"INVALID DATE.", true, report_window::kOutsideYear, false});
  auto* dates = new QHBoxLayout;
  dates->addWidget(new QLabel("From", this));
  dates->addWidget(from_);
  dates->addWidget(new QLabel("To", this));
  dates->addWidget(to_);
  dates->addStretch(1);
  layout->addLayout(dates);
  auto* view = new QGroupBox("Report Sele&ction", this);
  auto* vv = new QVBoxLayout(view);
  billwise_ = new QRadioButton("Billwise WRT Pur. Bill Date", view);
  billwise_->setObjectName("Opt1");
  // One button is checked from the start, so `show_report` may take "not Billwise" to mean
  // Daywise.
  billwise_->setChecked(true);
  auto* daywise = new QRadioButton("Daywise  WRT Input Date", view);
  daywise->setObjectName("Opt2");
  vv->addWidget(billwise_);
  vv->addWidget(daywise);
  layout->addWidget(view);
  layout->addWidget(add_output_choice());
  set_output(report_window::Output::Preview);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(error_label());
  layout->addWidget(progress_bar());
  fill_products(this, conn, product_);
  product_->installEventFilter(this);
}

bool ProductLedgerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == product_) hold_product_box(product_, event, error_label());
  return ReportWindow::eventFilter(watched, event);
}

// The product is tested first, then From, then To. The first failure gets the message and the
// focus and ends the attempt, so nothing is run on incomplete input.
bool ProductLedgerWindow::show_report() {
  const int mcode = chosen_product(product_);
  if (mcode == 0) {
    error_label()->setText(kInvalidSelection);
    product_->setFocus();
    return false;
  }
  // SHOW tests only that each box holds a date.
  QDate days[2];
  QLineEdit* boxes[] = {from_, to_};
  for (int i = 0; i < 2; ++i) {
    days[i] = report_window::read_box_date(boxes[i]->text(), year().start);
    if (!days[i].isValid()) {
      error_label()->setText(report_window::kInvalidDate);
      boxes[i]->setFocus();
      // With the text selected, the next key typed replaces the wrong date.
      boxes[i]->selectAll();
      return false;
    }
  }
  return run_report(product_ledger_request(mcode, trade_,
                                           billwise_->isChecked() ? LedgerView::Billwise : LedgerView::Daywise,
                                           {days[0], days[1]}, from_->text(), to_->text(), laser()));
}

}  // namespace pelm::stock_reports
