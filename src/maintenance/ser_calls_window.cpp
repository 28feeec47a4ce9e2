/*
 * Builds one grid of entry cells for two windows, with kind_ deciding captions, lists and the
 * customer search. Opening a list cell makes it emit about_to_open, which runs fill_list; picking
 * an item emits chosen, which runs choose and, for a customer, copies phone, city name and contact
 * into other cells. save() gathers the cells into an EnquiryEntry, stops at the first required one
 * that fails, stores the rest through save_enquiry and clears the grid for the next entry. Rows
 * are addressed by fixed numbers throughout, so the order of kRowsDesign, the switch in fill_list,
 * save() and first_missing_row must change together.
 */
#include "maintenance/ser_calls_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/shared/date_box.h"
#include "core/shared/run.h"
#include "maintenance/ser_calls_ops.h"
#include "maintenance/service_stock.h"

namespace pelm::maintenance {
namespace {

enum class CellKind { Date, List, Tick, Text };

// One grid row: its caption in either window and the sort of widget the constructor puts in it.
// Entry 0 describes grid row 1.
struct RowDesign {
  const char* service_caption;
  const char* enquiry_caption;
  CellKind kind;
};

// Rows 1 to 16 (row 0 is hidden).
constexpr RowDesign kRowsDesign[] = {
    {"Date", "Date", CellKind::Date},
    {"Customer *", "Shop *", CellKind::List},  // a text cell in the enquiry window
    {"Eng. Mobile", "Addr", CellKind::Text},
    {"Call Mobile", "Addr", CellKind::Text},
    {"Phone", "Phone", CellKind::Text},
    {"Moblie", "Moblie", CellKind::Text},
    {"City *", "City *", CellKind::List},
    {"Contact *", "Contact *", CellKind::Text},
    {"Type", "Type", CellKind::List},
    {"Problems", "Note", CellKind::Text},
    {"Suggetions", "Reference", CellKind::Text},
    {"User", "User", CellKind::List},
    {"Service Date *", "Follow Date *", CellKind::Date},
    {"Priority Call", "Priority Call", CellKind::Tick},
    {"Price", "Price", CellKind::List},
    {"Traing", "Traing", CellKind::List},
};

// The maker's product lines and staff.
const QStringList kServiceLines{"1 - PELM WHOLESALE", "2 - PELM RETAIL", "3 - PELM ACCOUNTS", "4 - PELM PAYROLL",
                                "5 - PELM HOSPITAL", "6 - PELM STOCKIST", "7 - PELM AGENCY", "8 - PELM NETWORK",
                                "9 - HARDWARE"};
// The same lines without number 9. The number a line opens with is what save() stores as the type,
// so the texts must keep it in front.
const QStringList kEnquiryLines{"1 - PELM WHOLESALE", "2 - PELM RETAIL", "3 - PELM ACCOUNTS", "4 - PELM PAYROLL",
                                "5 - PELM HOSPITAL", "6 - PELM STOCKIST", "7 - PELM AGENCY", "8 - PELM NETWORK"};
// These carry no number; save() stores the text of the cell, not a code.
const QStringList kStaff{"AK", "BR", "CM", "DS", "JV", "RN"};
const QStringList kPrices{"0", "12000.00", "15000.00", "18000.00", "10000.00", "45000.00"};
const QStringList kTraining{"0", "500.00", "600.00", "1000.00"};

QString row_name(int row) { return QString("g1_r%1").arg(row); }

}  // namespace

// Typed text stays out of the list (NoInsert). Both signals used here come from the user's own
// action: activated is not raised by setCurrentIndex, nor textEdited by setEditText. Code that
// changes the text itself must therefore also call set_code, as fill_list, choose and
// clear_entries do.
ListCell::ListCell(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    code_ = itemData(index).toInt();
    emit chosen(code_);
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { code_ = 0; });
}

void ListCell::showPopup() {
  // Emitted first, so that the connected fill_list has put the items in before the base class
  // opens the list.
  emit about_to_open();
  QComboBox::showPopup();
}

RegisterWindow::RegisterWindow(pqxx::connection& conn, Kind kind, QWidget* parent)
    : QWidget(parent), conn_(conn), kind_(kind) {
  const bool service = kind == Kind::ServiceCalls;
  setObjectName(service ? "ser_calls" : "enq");
  setWindowTitle(service ? "Service Calls" : "Enquiry Form");
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(kRows, 3, this);
  grid_->setObjectName("g1");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  QFont font = grid_->font();
  font.setPointSize(12);
  grid_->setFont(font);
  grid_->setRowHeight(0, 0);
  grid_->setRowHidden(0, true);
  grid_->setColumnHidden(0, true);
  grid_->setColumnWidth(1, 120);
  grid_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 1; row < kRows; ++row) {
    // Row 0 is hidden and has no design, hence the shift by one: row 7 takes entry 6. With kRows
    // at 17 the loop uses exactly the sixteen entries, so a new row needs both changed.
    const RowDesign& d = kRowsDesign[row - 1];
    auto* caption = new QTableWidgetItem(service ? d.service_caption : d.enquiry_caption);
    caption->setFlags(Qt::ItemIsEnabled);
    grid_->setItem(row, 1, caption);
    CellKind k = d.kind;
    // The enquiry window takes a free shop name here, so fill_list and choose do nothing for its
    // row 2.
    if (row == 2 && !service) k = CellKind::Text;
    QWidget* w = nullptr;
    switch (k) {
      case CellKind::Date: w = new core::DateBox(row_name(row), grid_); break;
      case CellKind::List: {
        auto* list = new ListCell(grid_);
        // The row is captured by value, since these handlers run long after the loop variable is
        // gone.
        connect(list, &ListCell::about_to_open, this, [this, row] { fill_list(row); });
        connect(list, &ListCell::chosen, this, [this, row](int code) { choose(row, code); });
        if (row == 2) {
          QFont small = list->font();
          small.setPointSize(8);
          list->setFont(small);
        }
        w = list;
        break;
      }
      case CellKind::Tick: w = new QCheckBox(grid_); break;
      case CellKind::Text: w = new QLineEdit(grid_); break;
    }
    w->setObjectName(row_name(row));
    grid_->setCellWidget(row, 2, w);
  }
  // At least 120 pixels; wider where a caption at the grid's size needs it.
  grid_->resizeColumnToContents(1);
  grid_->setColumnWidth(1, std::max(120, grid_->columnWidth(1) + 8));
  // Passes the focus from a grid cell to the widget inside it. A row of 0 or -1 gives a null cell
  // and is skipped.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (QWidget* w = cell(row)) w->setFocus();
  });
  layout->addWidget(grid_, 1);
  save_ = new QPushButton("&Save", this);
  save_->setObjectName("cmd_save");
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(save_, 0, Qt::AlignLeft);

  // The cast relies on row 1 being a Date row in kRowsDesign; save() makes the same assumption for
  // rows 1 and 13.
  static_cast<core::DateBox*>(cell(1))->set_date(QDate::currentDate());
  resize(600, 560);
  cell(1)->setFocus();
}

// Null outside rows 1 to 16, so callers passing a row from a signal or an argument must test the
// result.
QWidget* RegisterWindow::cell(int row) const { return row > 0 && row < kRows ? grid_->cellWidget(row, 2) : nullptr; }

QString RegisterWindow::cell_text(int row) const {
  QWidget* w = cell(row);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QComboBox*>(w)) return l->currentText();
  if (auto* t = qobject_cast<QCheckBox*>(w)) return t->isChecked() ? "1" : "0";
  return {};
}

// Replaces the items of one list without losing what the cell holds. Text and code are read before
// the clear and put back after it: a city chosen with code 4 still has code 4 if its list is
// opened again and closed without a choice.
void RegisterWindow::fill_list(int row) {
  auto* list = qobject_cast<ListCell*>(cell(row));
  if (!list) return;
  const bool service = kind_ == Kind::ServiceCalls;
  const QString typed = list->currentText();
  const int code = list->code();
  auto refill = [&](const std::vector<ListItem>& items) {
    list->clear();
    for (const auto& i : items) list->addItem(i.text, i.code);
    // Adding to an empty combo box makes the first item current; this undoes it before the typed
    // text returns.
    list->setCurrentIndex(-1);
    list->setEditText(typed);
    list->set_code(code);
  };
  auto plain = [](const QStringList& texts) {
    std::vector<ListItem> items;
    for (const QString& t : texts) items.push_back({t, leading_number(t).toInt()});
    return items;
  };
  switch (row) {
    case 2: {
      if (!service) return;
      // Two levels of optional: the outer one is what core::read gives, the inner one is nullopt
      // when three characters or fewer were typed. Either way the list keeps its earlier items.
      const auto found = core::read(this, conn_, "THE CUSTOMERS", [&](auto& tx) { return search_customers(tx, typed); });
      if (found && *found) refill(**found);
      return;
    }
    case 7:
      if (const auto cities = core::read(this, conn_, "THE CITIES", [](auto& tx) { return register_cities(tx); }))
        refill(*cities);
      return;
    case 9: refill(plain(service ? kServiceLines : kEnquiryLines)); return;
    case 12: refill(plain(kStaff)); return;
    case 15: refill(plain(kPrices)); return;
    case 16: refill(plain(kTraining)); return;
    default: return;
  }
}

// Acts for the customer cell of the service-call window alone; other lists need nothing beyond the
// code that ListCell has already kept.
void RegisterWindow::choose(int row, int code) {
  if (row != 2 || kind_ != Kind::ServiceCalls) return;
  const auto details = core::read(this, conn_, "THE CUSTOMER", [code](auto& tx) { return customer_details(tx, code); });
  if (!details || !*details) return;
  static_cast<QLineEdit*>(cell(5))->setText((*details)->phone);
  // Text only: the city still has to be chosen from its list.
  auto* city = static_cast<ListCell*>(cell(7));
  city->setEditText((*details)->city);
  // setEditText leaves the code alone, so without this line a city chosen earlier would be saved
  // under the new customer's city name. At 0, first_missing_row reports row 7 until a city is
  // picked.
  city->set_code(0);
  static_cast<QLineEdit*>(cell(8))->setText((*details)->contact);
}

// City is taken from the code of the item chosen, but type from the number at the start of the
// text, so a type typed by hand counts while a city typed by hand does not.
bool RegisterWindow::save() {
  EnquiryEntry e;
  e.vdate = static_cast<core::DateBox*>(cell(1))->date();
  e.shop_name = cell_text(2);
  e.addr1 = cell_text(3);
  e.addr2 = cell_text(4);
  e.phone = cell_text(5);
  e.mobile = cell_text(6);
  e.city = static_cast<ListCell*>(cell(7))->code();
  e.contact = cell_text(8);
  e.type = leading_number(cell_text(9)).toInt();
  e.note = cell_text(10);
  e.ref = cell_text(11);
  e.user1 = cell_text(12);
  e.fdate = static_cast<core::DateBox*>(cell(13))->date();
  e.call_type = static_cast<QCheckBox*>(cell(14))->isChecked() ? 1 : 0;
  e.price = cell_text(15);
  e.t_price = cell_text(16);
  if (const auto missing = first_missing_row(e)) {
    grid_->setCurrentCell(*missing, 2);
    // Needed besides the line above: if that cell is already current, currentCellChanged is not
    // raised and the focus would stay on the button.
    cell(*missing)->setFocus();
    return false;
  }
  // On failure the cells are left as they are, so the user can try again without retyping.
  if (!core::run(this, conn_, "THE ENTRY", [&e](auto& tx) { return save_enquiry(tx, e); })) return false;
  clear_entries();
  return true;
}

// Starts at row 2, so the entry date in row 1 stays for the next entry. List cells lose their text
// and code but keep their items.
void RegisterWindow::clear_entries() {
  for (int row = 2; row < kRows; ++row) {
    QWidget* w = cell(row);
    if (auto* d = qobject_cast<core::DateBox*>(w)) d->blank();
    else if (auto* l = qobject_cast<ListCell*>(w)) {
      l->setEditText({});
      l->set_code(0);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    else if (auto* t = qobject_cast<QCheckBox*>(w)) t->setChecked(false);
  }
}

}  // namespace pelm::maintenance
