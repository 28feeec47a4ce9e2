// The doctor-wise sales windows; see doc_windows.h.
#include "stock_reports/doc_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"

namespace pelm::stock_reports {
namespace {

// At 96 dots per inch a pixel is 15 twips, so 2700 twips come to 180 pixels.
int px(int twips) { return twips / 15; }

// The order must match the header labels and the widths in the constructor. kKind stays the last
// real column, since the width loop stops before it, and kColumns is the column count.
enum Column { kName, kQty, kRate, kAmount, kVal, kKind, kColumns };

}  // namespace

// Grid row r shows report_.lines[r], and toggle relies on that to find the line it changes.
// Sorting the grid or inserting rows would break the match. The argument has been moved from, so
// the body reads report_ and never `report`.
DoctorDetailsWindow::DoctorDetailsWindow(pqxx::connection& conn, DoctorReport report, const QString& heading,
                                         const QString& from_text, const QString& to_text, QWidget* parent)
    : QDialog(parent), conn_(conn), report_(std::move(report)) {
  setObjectName("doc_details");
  setWindowTitle("Sales - Doctorwise ( Detailed )");
  heading_ = new QLabel(heading, this);
  heading_->setObjectName("Label1");
  auto* doctor = new QLabel(report_.doctor, this);
  doctor->setObjectName("Label2");
  auto* from = new QLabel(from_text, this);
  from->setObjectName("Label3");
  auto* to = new QLabel(to_text, this);
  to->setObjectName("Label4");
  // These three labels are in no layout, so if visible they would lie over the window's corner.
  // They only hold the texts under their object names.
  for (QLabel* l : {doctor, from, to}) l->setVisible(false);
  grid_ = new QTableWidget(static_cast<int>(report_.lines.size()), kColumns, this);
  grid_->setObjectName("g1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setVisible(false);
  grid_->setHorizontalHeaderLabels({"Party / Product", "S. Qty", "Rate", "Amount", "Val", ""});
  const int widths[] = {2700, 700, 700, 1000, 500};
  // Each width gets 20 pixels on top of the converted value, so the name column is 180 + 20 = 200
  // pixels wide.
  for (int c = 0; c < kKind; ++c) grid_->setColumnWidth(c, px(widths[c]) + 20);
  grid_->setColumnHidden(kKind, true);
  for (int r = 0; r < static_cast<int>(report_.lines.size()); ++r) {
    const DoctorLine& l = report_.lines[r];
    auto put = [&](int c, const QString& text, bool right = false) {
      auto* item = new QTableWidgetItem(text);
      if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(r, c, item);
    };
    put(kName, l.text);
    // The hidden column tells the row kinds apart: 0 for a party, 1 for a product.
    put(kKind, l.party ? "0" : "1");
    if (l.party) {
      QFont bold = grid_->font();
      bold.setBold(true);
      grid_->item(r, kName)->setFont(bold);
      // A party row gets no items in the quantity, rate, amount and Val columns, so item() returns
      // null there and toggle has to allow for it.
      continue;
    }
    put(kQty, QString::number(l.qty), true);
    put(kRate, QString::fromStdString(l.rate.to_string(2)), true);
    // The amount is the highest rate times the total quantity, not the sum of the bills: 4 sold at
    // up to 12.50 show 50.00 even if some went for less.
    put(kAmount, QString::fromStdString(l.amount().to_string(2)), true);
    // Matches the lines from doctor_sales_lines, which all start marked. From here on toggle keeps
    // the cell and the line's mark in step.
    put(kVal, "Y");
  }
  auto* save = new QPushButton("Save As Report", this);
  save->setObjectName("Command1");
  auto* print_button = new QPushButton("Print Report", this);
  print_button->setObjectName("Command2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(print_button);
  auto* v = new QVBoxLayout(this);
  v->addWidget(heading_);
  v->addWidget(grid_, 1);
  v->addLayout(buttons);
  resize(620, 520);
  connect(grid_, &QTableWidget::cellClicked, this, &DoctorDetailsWindow::toggle);
  connect(save, &QPushButton::clicked, this, &DoctorDetailsWindow::save_report);
  connect(print_button, &QPushButton::clicked, this, &DoctorDetailsWindow::print_report);
}

void DoctorDetailsWindow::toggle(int row, int column) {
  if (column != kVal) return;
  QTableWidgetItem* item = grid_->item(row, kVal);
  // A party row has no item yet, so the first click creates a blank one and turns it to "Y". This
  // changes nothing in the stored report, where party rows are written as marked in any case.
  if (!item) grid_->setItem(row, kVal, item = new QTableWidgetItem);
  item->setText(item->text() == "Y" ? "N" : "Y");
  // The mark goes into report_ because save_report stores report_ and does not read the grid.
  report_.lines[row].marked = item->text() == "Y";
}

bool DoctorDetailsWindow::save_report() {
  // No value means the save failed; number_ then keeps its earlier value. Every successful save
  // stores a new set of rows under a new number, so saving twice leaves two reports.
  const auto number = core::run(this, conn_, "THE REPORT", [this](auto& tx) { return save_doctor_report(tx, report_); });
  if (!number) return false;
  number_ = *number;
  core::show_message({" Pelm ", "PLEASE NOTE NUMBER :" + QString::number(number_), core::Icon::None}, this);
  return true;
}

bool DoctorDetailsWindow::print_report() {
  // The request refers to rows by number_, not to the grid, so a mark changed after the last save
  // is not in the printout until the report is saved again. Without a `print` function the result
  // is false.
  return print && print(doctor_report_request(number_, true, heading_->text()));
}

DoctorSalesWindow::DoctorSalesWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "doc_sales", "Sales - Doctorwise", parent) {
  products_ = new QComboBox(this);
  products_->setObjectName("Combo3");
  parties_ = new QComboBox(this);
  parties_->setObjectName("Combo2");
  doctors_ = new QComboBox(this);
  doctors_->setObjectName("Combo1");
  chosen_parties_ = new QListWidget(this);
  chosen_parties_->setObjectName("List1");
  chosen_products_ = new QListWidget(this);
  chosen_products_->setObjectName("List2");
  from_ = add_date_box("tex1", year().start, report_window::DateErrors::Silent);
  // The period ends today, or at the end of the year when that is already past.
  to_ = add_date_box("tex2", std::min(year().end, QDate::currentDate()), report_window::DateErrors::Silent);
  auto* show = new QPushButton("Show ( &1 )", this);
  show->setObjectName("Command1");
  auto* previous = new QPushButton("Print Previous", this);
  previous->setObjectName("Command3");

  // The lists in this order; the first empty one stops the loading.
  struct Lists {
    core::PickList products, parties;
    std::vector<QString> doctors;
  };
  // The braces run the three queries from left to right, one after another on the same
  // transaction.
  const auto lists = core::read(this, conn, "THE LISTS", [](auto& tx) {
    return Lists{doctor_product_list(tx), doctor_party_list(tx), doctor_names(tx)};
  });
  // When the read failed there are no lists, and the window opens with its three boxes empty.
  if (lists) {
    const char* empty = nullptr;
    if (lists->products.empty()) empty = "NO PRODUCTS FOUND. UNABLE TO INITIALISE.";
    else if (lists->parties.empty()) empty = "NO ACCOUNTS. UNABLE TO INITIALISE.";
    else if (lists->doctors.empty()) empty = "NO DOCTOR'S NAME FOUND. UNABLE TO INITIALISE.";
    // The code travels as the entry's user data: move_entry copies it to the chosen list, and
    // show_details reads the party codes back from there.
    for (const auto& p : lists->products) products_->addItem(p.name, p.code);
    if (!lists->products.empty())
      for (const auto& p : lists->parties) parties_->addItem(p.name, p.code);
    // With products but no parties, only the product box is filled; the doctors wait for both
    // lists before them.
    if (!lists->products.empty() && !lists->parties.empty())
      for (const QString& d : lists->doctors) doctors_->addItem(d);
    if (empty) core::show_message({"Pelm : ERROR.", empty, core::Icon::Critical}, this);
  }
  for (QComboBox* box : {products_, parties_, doctors_}) box->setCurrentIndex(box->count() ? 0 : -1);
  // The filter sees F12 before the combo box does, which is what lets eventFilter turn the key
  // into a selection.
  parties_->installEventFilter(this);
  products_->installEventFilter(this);

  auto* form = new QGridLayout;
  form->addWidget(new QLabel("Doctor", this), 0, 0);
  form->addWidget(doctors_, 0, 1);
  form->addWidget(new QLabel("Party", this), 1, 0);
  form->addWidget(parties_, 1, 1);
  form->addWidget(new QLabel("Product", this), 2, 0);
  form->addWidget(products_, 2, 1);
  form->addWidget(new QLabel("From", this), 3, 0);
  form->addWidget(from_, 3, 1, Qt::AlignLeft);
  form->addWidget(new QLabel("To", this), 4, 0);
  form->addWidget(to_, 4, 1, Qt::AlignLeft);
  auto* tip = new QLabel("Press F12 in the party or product list to select the entry.\n"
                         "Double click a selected entry to return it to its list.", this);
  auto* lists_row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Selected Parties", this));
  left->addWidget(chosen_parties_);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Selected Products", this));
  right->addWidget(chosen_products_);
  lists_row->addLayout(left);
  lists_row->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(show);
  buttons->addWidget(previous);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(tip);
  v->addLayout(lists_row, 1);
  v->addLayout(buttons);
  resize(640, 520);

  // The entry returns to the end of the box, not to its old place in name order. Its text and code
  // are copied before the delete, which also takes the item out of the list widget.
  connect(chosen_parties_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    parties_->addItem(item->text(), item->data(Qt::UserRole));
    delete item;
  });
  connect(chosen_products_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    products_->addItem(item->text(), item->data(Qt::UserRole));
    delete item;
  });
  connect(show, &QPushButton::clicked, this, &DoctorSalesWindow::show_details);
  connect(previous, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(this, "Pelm ", "ENTER VALID ID NUMBER.", QLineEdit::Normal, "0", &ok);
    // Cancelling the dialog leaves ok false, and nothing is printed.
    if (ok) print_previous(typed);
  });
}

void DoctorSalesWindow::move_entry(QComboBox* from, QListWidget* to) {
  if (from->currentIndex() < 0) return;
  // Constructing the item with the list as parent appends it there and gives the list ownership.
  // The entry leaves the box last, after its text and code are read, so the same entry cannot be
  // chosen twice.
  auto* item = new QListWidgetItem(from->currentText(), to);
  item->setData(Qt::UserRole, from->currentData());
  from->removeItem(from->currentIndex());
}

bool DoctorSalesWindow::eventFilter(QObject* watched, QEvent* event) {
  // A click in a date box selects its first character (typing replaces the
  // day's first digit); queued behind the whole-text selection of the focus.
  // (Its last digit moves the focus on, as in every date box.)
  if ((watched == from_ || watched == to_) && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    QPointer<QLineEdit> keep(static_cast<QLineEdit*>(watched));
    // The QPointer turns null if the box is destroyed before the queued call runs.
    QTimer::singleShot(0, this, [keep] {
      if (keep) keep->setSelection(0, 1);
    });
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
    if (watched == parties_) move_entry(parties_, chosen_parties_);
    if (watched == products_) move_entry(products_, chosen_products_);
    // F12 is consumed for both boxes, even when the box is empty and move_entry had nothing to
    // move.
    if (watched == parties_ || watched == products_) return true;
  }
  return ReportWindow::eventFilter(watched, event);
}

bool DoctorSalesWindow::show_details() {
  // The checks run from the dates to the parties, and the first failure shows its message, puts
  // the focus on the box concerned and returns before the database is read.
  for (QLineEdit* box : {from_, to_}) {
    if (!report_window::read_box_date(box->text(), year().start).isValid()) {
      core::show_message({report_window::kInvalidDataTitle, "INVALID DATE", core::Icon::Information}, this);
      box->setFocus();
      return false;
    }
  }
  if (chosen_parties_->count() == 0) {
    core::show_message({report_window::kInvalidDataTitle, "INVALID SELECTION", core::Icon::Critical}, this);
    parties_->setFocus();
    return false;
  }
  std::vector<int> parties;
  for (int i = 0; i < chosen_parties_->count(); ++i)
    parties.push_back(chosen_parties_->item(i)->data(Qt::UserRole).toInt());
  // Both dates were found valid above with the same year start, so reading the boxes again gives
  // valid dates.
  DoctorReport report{doctors_->currentText(), report_window::read_box_date(from_->text(), year().start),
                      report_window::read_box_date(to_->text(), year().start), {}};
  const auto lines = core::read(this, conn(), "THE SALES",
                                [&](auto& tx) { return doctor_sales_lines(tx, parties, report.from, report.to); });
  // No lines means the read failed or doctor_sales_lines refused, for example because the period
  // has no sales.
  if (!lines) return false;
  report.lines = *lines;
  DoctorDetailsWindow details(conn(), report, doctor_heading(from_->text(), to_->text(), report.doctor),
                              from_->text(), to_->text(), this);
  // The detail window prints through this window's run_report. It is set before the window is
  // shown, and capturing `this` holds because `details` is a local that ends before this window
  // does.
  details.print = [this](const report_window::ReportRequest& r) { return run_report(r); };
  // A show_modal function must be done with the window when it returns, since `details` is
  // destroyed at the end of this method.
  if (show_modal) show_modal(details);
  else details.exec();
  return true;
}

bool DoctorSalesWindow::print_previous(const QString& typed) {
  const int number = typed_report_number(typed);
  // Text that is no whole number above 0 ends here without a message.
  if (number == 0) return false;
  // Prints every stored row, unmarked products included, and passes no heading.
  return run_report(doctor_report_request(number, false, {}));
}

}  // namespace pelm::stock_reports
