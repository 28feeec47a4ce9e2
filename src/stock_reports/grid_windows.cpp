// The sales grid windows; see grid_windows.h.
#include "stock_reports/grid_windows.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mainwindow/window_registry.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "report_window/grid_print.h"
#include "report_window/report_period.h"
#include "stock_reports/doc_windows.h"
#include "stock_reports/sales_window_kit.h"

namespace pelm::stock_reports {
namespace {

// The grids' widths in twips (15 to a pixel) to pixels at 96 dots an inch.
int px(int twips) { return twips / 15; }

// The table starts without rows or columns; each window sets its own. `parent` owns it.
QTableWidget* make_grid(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName("g1");
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setVisible(false);
  return grid;
}

// The item belongs to nobody until setItem hands it to a table, so each caller must place what it
// gets.
QTableWidgetItem* cell(const QString& text, bool right = false) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QString amount(const Money& m) { return QString::fromStdString(m.to_string(2)); }

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// Each entry carries the maker's code as its data, which is what the windows read back; the name
// is for display only.
void fill_makers(QWidget* window, pqxx::connection& conn, QComboBox* box, bool with_all) {
  const auto makers = core::read(window, conn, "THE MANUFACTURERS", [](auto& tx) { return core::maker_list(tx); });
  // Added before the result of the read is tested, so "ALL" stands at index 0 even when no makers
  // come back. The stockist window relies on that position.
  if (with_all) box->addItem("ALL", -1);
  if (!makers) return;
  for (const auto& m : *makers) box->addItem(m.name.toUpper(), m.code);
}

// Takes the shared window keys off `window` (the report window gives every
// window Enter as Tab and Escape closing) and, unless `options` is empty,
// gives it its own.
void replace_window_keys(QWidget* window, std::optional<core::FormKeyOptions> options) {
  for (QObject* c : window->children())
    if (auto* keys = dynamic_cast<core::FormKeys*>(c)) delete keys;
  if (options) new core::FormKeys(window, *options);
}

}  // namespace

// --- sales_grid ---

SalesGridWindow::SalesGridWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "sales_grid", "GRID SQL  - SALES", parent) {
  makers_ = new QComboBox(this);
  makers_->setObjectName("Combo1");
  fill_makers(this, conn, makers_, false);
  // A combo box selects the first item added to it; resetting to -1 makes the user choose, and
  // show_grid refuses until he does.
  makers_->setCurrentIndex(-1);
  by_qty_ = new QRadioButton("Quantity", this);
  by_qty_->setObjectName("opt_qty");
  by_value_ = new QRadioButton("Value", this);
  by_value_->setObjectName("opt_value");
  // Checked before the signals are connected, so it clears nothing; it must agree with the kind
  // passed to lay_out_grid below.
  by_value_->setChecked(true);
  auto* show = button("Command1", "&SHOW", this);
  auto* print = button("Command2", "&PRINT", this);
  grid_ = make_grid(this);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Manufacturer", this));
  top->addWidget(makers_, 1);
  top->addWidget(by_qty_);
  top->addWidget(by_value_);
  top->addWidget(show);
  top->addWidget(print);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(grid_, 1);
  resize(1000, 600);
  lay_out_grid(CrossKind::Value);
  replace_window_keys(this, std::nullopt);  // neither Enter nor Escape is this window's

  // Any change of maker or kind empties the grid, so rows read for one choice do not stay on view
  // under another.
  connect(makers_, &QComboBox::currentIndexChanged, this, [this] { clear_grid(); });
  // One connection covers both buttons: as siblings they exclude each other, so choosing either
  // one toggles this one.
  connect(by_qty_, &QRadioButton::toggled, this, [this] { clear_grid(); });
  connect(show, &QPushButton::clicked, this, &SalesGridWindow::show_grid);
  connect(print, &QPushButton::clicked, this, &SalesGridWindow::print_grid);
}

// Reads the buttons as they stand now; what the grid was last laid out for is kept in shown_.
CrossKind SalesGridWindow::kind() const { return by_qty_->isChecked() ? CrossKind::Quantity : CrossKind::Value; }

// Sets up an empty grid for one kind. Value takes 3 + 12 = 15 columns; Quantity takes 4 + 24 + 2 =
// 30, the last two without headings. show_grid writes by fixed column numbers, so a change in the
// headings here must be carried over there.
void SalesGridWindow::lay_out_grid(CrossKind kind) {
  grid_->clear();
  // clear() removes items and headings but keeps the table's dimensions, so the old rows have to
  // be dropped separately.
  grid_->setRowCount(0);
  QStringList heads = {"PRODUCT", "PACK", "TOTAL"};
  if (kind == CrossKind::Value) {
    for (const char* m : month_headings()) heads << m;
  } else {
    heads << "TOTAL";
    for (const char* m : month_headings()) heads << QString(m) + "  S/F" << QString(m) + "  S/F";
    heads << "" << "";
  }
  // The column count comes first, because labels are only given to columns that exist.
  grid_->setColumnCount(heads.size());
  grid_->setHorizontalHeaderLabels(heads);
  grid_->setColumnWidth(0, px(4000));
  // In pixels, 1000 twips become 66 and 500 become 33, the fraction being dropped. Column 1, the
  // pack, keeps the wider size in both kinds.
  for (int c = 1; c < heads.size(); ++c) grid_->setColumnWidth(c, px(kind == CrossKind::Value || c == 1 ? 1000 : 500));
  // Remembers the kind the columns were made for, which print_grid uses to choose the table and
  // the report.
  shown_ = kind;
}

// Drops the stored rows together with the cells, as print_grid works from rows_ and not from the
// grid.
void SalesGridWindow::clear_grid() {
  rows_.clear();
  lay_out_grid(kind());
}

// Needs a chosen maker. The kind is read once into `k` and used for the query, the columns and the
// cells, so the three agree.
void SalesGridWindow::show_grid() {
  if (makers_->currentIndex() < 0) {
    core::show_message({"Pelm INVALID DATA", "INVALID SELECTION", core::Icon::Critical}, this);
    makers_->setFocus();
    return;
  }
  const int maker = makers_->currentData().toInt();
  const CrossKind k = kind();
  const auto rows = core::read(this, conn(), "THE SALES",
                               [&](auto& tx) { return sales_cross_tab(tx, maker, k); });
  lay_out_grid(k);
  if (!rows) return;
  rows_ = *rows;
  // Repainting is held back while the cells are set one by one, and turned on again after the last
  // row.
  grid_->setUpdatesEnabled(false);
  grid_->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    const CrossTabRow& row = rows_[r];
    grid_->setItem(r, 0, cell(QString::fromStdString(row.product)));
    grid_->setItem(r, 1, cell(QString::fromStdString(row.pack)));
    if (k == CrossKind::Value) {
      // Slot s goes to column 3 + s, April in 3 and March in 14, after product, pack and total. A
      // month without sales gets no item and stays blank.
      for (int s = 0; s < 12; ++s)
        if (row.value[s]) grid_->setItem(r, 3 + s, cell(amount(*row.value[s]), true));
      grid_->setItem(r, 2, cell(amount(row.value_total()), true));
    } else {
      // Each month takes two columns, sale then free: April 4 and 5, March 26 and 27. Columns 2
      // and 3 hold the two totals.
      for (int s = 0; s < 12; ++s) {
        if (row.sale[s]) grid_->setItem(r, 4 + 2 * s, cell(QString::number(*row.sale[s]), true));
        if (row.free[s]) grid_->setItem(r, 5 + 2 * s, cell(QString::number(*row.free[s]), true));
      }
      grid_->setItem(r, 2, cell(QString::number(row.sale_total()), true));
      grid_->setItem(r, 3, cell(QString::number(row.free_total()), true));
    }
  }
  grid_->setUpdatesEnabled(true);
}

// Prints the rows held from the last reading, not a new one. The kind is shown_, which describes
// the columns laid out. The output is set before the run starts.
bool SalesGridWindow::print_grid() {
  set_output(report_window::Output::Preview);
  return run_report(cross_tab_request(shown_, rows_));
}

// --- stokist ---

StockistWindow::StockistWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "stokist", "Stockistwise Sales - Crosstab", parent) {
  auto* panel = new QGroupBox(this);
  panel->setObjectName("Frame1");
  areas_ = new QComboBox(panel);
  areas_->setObjectName("Combo1");
  makers_ = new QComboBox(panel);
  makers_->setObjectName("Combo2");
  if (const auto areas = core::read(this, conn, "THE AREAS", [](auto& tx) { return area_list(tx); }))
    for (const auto& a : *areas) areas_->addItem(a.name, a.code);
  // Selects the first area when there is one; with an empty list the index stays -1, and show_grid
  // stops at its first test.
  areas_->setCurrentIndex(areas_->count() ? 0 : -1);
  fill_makers(this, conn, makers_, true);
  // Index 0 is the "ALL" entry put in by fill_makers, so the window opens on every maker.
  makers_->setCurrentIndex(0);
  // Both boxes start empty and report nothing themselves; show_grid checks the dates and sends the
  // focus back.
  from_ = add_date_box("tex", QDate(), report_window::DateErrors::Silent);
  to_ = add_date_box("tex1", QDate(), report_window::DateErrors::Silent);
  auto* show = button("Command1", "&Show", panel);
  auto* print = button("Command2", "&Print", panel);
  auto* fields = new QHBoxLayout(panel);
  fields->addWidget(new QLabel("Area", panel));
  fields->addWidget(areas_, 2);
  fields->addWidget(new QLabel("Mfg", panel));
  fields->addWidget(makers_, 2);
  fields->addWidget(new QLabel("From", panel));
  fields->addWidget(from_);
  fields->addWidget(new QLabel("To", panel));
  fields->addWidget(to_);
  fields->addWidget(show);
  fields->addWidget(print);
  grid_ = make_grid(this);
  // The headings live in the first two rows of the table instead, because an account's name has to
  // span three columns, which the sections of a header view cannot do.
  grid_->horizontalHeader()->setVisible(false);
  auto* v = new QVBoxLayout(this);
  v->addWidget(panel);
  v->addWidget(grid_, 1);
  resize(1000, 640);
  core::FormKeyOptions keys;
  keys.escape_closes = false;  // Enter moves on; Escape leaves the window open
  replace_window_keys(this, keys);
  core::top_left_when_shown(this, true);
  connect(show, &QPushButton::clicked, this, &StockistWindow::show_grid);
  connect(print, &QPushButton::clicked, this, &StockistWindow::print_grid);
}

// Lets the base class handle focus events of the two date boxes but undoes any change of colours
// it makes, so the boxes look the same with and without the focus. Other widgets and events go
// straight to the base class.
bool StockistWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool date_box = watched == from_ || watched == to_;
  if (!date_box || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
    return ReportWindow::eventFilter(watched, event);
  auto* box = static_cast<QWidget*>(watched);
  // A copy, not a reference: palette() returns a reference to the widget's own palette, which
  // would follow any change made in the call below.
  const QPalette resting = box->palette();
  const bool handled = ReportWindow::eventFilter(watched, event);
  box->setPalette(resting);
  return handled;
}

// Checks area, maker, From and To in that order and stops at the first that fails, with the focus
// on that box. Only then is the table read and the whole grid rebuilt from it. True means the grid
// shows the new choice.
bool StockistWindow::show_grid() {
  if (areas_->currentIndex() < 0) {
    areas_->setFocus();
    return false;
  }
  if (makers_->currentIndex() < 0) {
    makers_->setFocus();
    return false;
  }
  // Dates: inside the year, To not before From; the focus goes back, no message.
  const report_window::FinancialYear y = year();
  const QDate from = report_window::read_box_date(from_->text(), y.start);
  if (!y.contains(from)) {
    from_->setFocus();
    // A real date outside the year is selected, ready to be typed over; text that gave no date is
    // left unselected.
    if (from.isValid()) from_->selectAll();
    return false;
  }
  const QDate to = report_window::read_box_date(to_->text(), y.start);
  // The same day in both boxes is accepted, and covers that single day since both ends are
  // included.
  if (!y.contains(to) || to < from) {
    to_->setFocus();
    if (to.isValid()) to_->selectAll();
    return false;
  }
  StockistChoice choice{areas_->currentData().toInt(), std::nullopt, from, to};
  // Index 0 stands for "ALL" and leaves man_code empty, so the -1 stored with that entry never
  // reaches the query.
  if (makers_->currentIndex() > 0) choice.man_code = makers_->currentData().toInt();
  const auto tab = core::read(this, conn(), "THE SALES", [&](auto& tx) { return stockist_cross_tab(tx, choice); });
  // Without a result the function leaves here, before tab_ or the grid is touched, so the previous
  // table stays as it was.
  if (!tab) return false;
  tab_ = *tab;

  // Rows 0 and 1 are the headings; the products follow, then "Totals".
  const int accounts = static_cast<int>(tab_->accounts.size());
  const int products = static_cast<int>(tab_->products.size());
  // Column 0 holds the labels and each account takes three columns, which puts the totals at 1 + 3
  // * accounts. Two accounts fill columns 1 to 6, the totals are in 7, and the table has 8
  // columns.
  const int last = 1 + 3 * accounts;
  grid_->setUpdatesEnabled(false);
  grid_->clear();
  // Spans belong to the view and survive clear(); those of the previous accounts must go before
  // new ones are set.
  grid_->clearSpans();
  grid_->setColumnCount(last + 1);
  grid_->setRowCount(2 + products + 1);
  QFont big = grid_->font();
  big.setPointSize(12);
  QFont eleven = grid_->font();
  eleven.setPointSize(11);
  // Imitates a header section with an ordinary cell: centred, on the button colour. The item is
  // returned so that the caller can add a code or a font.
  auto heading = [&](int r, int c, const QString& text) {
    auto* item = cell(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(palette().button());
    grid_->setItem(r, c, item);
    return item;
  };
  heading(0, 0, "");
  heading(1, 0, "");
  for (int k = 0; k < accounts; ++k) {
    auto* name = heading(0, 1 + 3 * k, QString::fromStdString(tab_->accounts[k].name));
    // Keeps the account's code behind its name, since the text alone need not be unique; the
    // product labels do the same with mcode.
    name->setData(Qt::UserRole, tab_->accounts[k].code);
    // One row high and three columns wide, so the name stands over its own SQ, FQ and Value.
    grid_->setSpan(0, 1 + 3 * k, 1, 3);
    heading(1, 1 + 3 * k, "SQ");
    heading(1, 2 + 3 * k, "FQ");
    heading(1, 3 + 3 * k, "Value");
    grid_->setColumnWidth(1 + 3 * k, 50);
    grid_->setColumnWidth(2 + 3 * k, 50);
  }
  heading(0, last, "Totals")->setFont(big);
  heading(1, last, "");
  grid_->setColumnWidth(0, 200);
  grid_->setRowHeight(0, 36);
  // Amounts above zero are set in the larger font and stand out; zero and negative ones keep the
  // grid's font.
  auto value_cell = [&](int r, int c, const Money& m) {
    auto* item = cell(amount(m), true);
    if (m > Money()) item->setFont(eleven);
    grid_->setItem(r, c, item);
  };
  // Product i is on row 2 + i, below the two heading rows, and account k starts at column 1 + 3 *
  // k, the same places the headings use. Every pair gets its three cells, zeros included.
  for (int i = 0; i < products; ++i) {
    auto* head = cell(QString::fromStdString(tab_->products[i].label));
    head->setData(Qt::UserRole, tab_->products[i].mcode);
    grid_->setItem(2 + i, 0, head);
    for (int k = 0; k < accounts; ++k) {
      const StockistCell& c = tab_->cell(i, k);
      grid_->setItem(2 + i, 1 + 3 * k, cell(QString::number(c.sale), true));
      grid_->setItem(2 + i, 2 + 3 * k, cell(QString::number(c.free), true));
      value_cell(2 + i, 3 + 3 * k, c.value);
    }
    value_cell(2 + i, last, tab_->product_totals[i]);
  }
  const int totals = 2 + products;
  grid_->setItem(totals, 0, cell("Totals"));
  // item() gives null for a cell without an item, so the text must be placed before its font can
  // be set.
  grid_->item(totals, 0)->setFont(big);
  // Only the Value columns are totalled; the quantity cells of this row stay without items.
  for (int k = 0; k < accounts; ++k) value_cell(totals, 3 + 3 * k, tab_->account_totals[k]);
  value_cell(totals, last, tab_->grand_total);
  grid_->setRowHeight(totals, 36);
  grid_->setUpdatesEnabled(true);
  return true;
}

bool StockistWindow::print_grid() {
  // The grid has no columns until show_grid has succeeded once, so before that there is nothing to
  // print.
  if (grid_->columnCount() == 0) return false;
  // The grid as it stands, its two heading rows repeated on every page, in
  // slices across pages where the accounts do not fit the paper's width.
  report_window::GridReport print = report_window::grid_of(grid_, "Stockistwise Sales - Crosstab", {}, 2);
  // Sets widths and alignment by column position, so it depends on the arrangement made in
  // show_grid: label, three columns per account, totals. It has to run before the report is built
  // from `print`.
  lay_out_stockist_print(print);
  set_output(report_window::Output::Preview);
  return send(report_window::grid_report(print, core::logon_state().firm_name));
}

// --- mr_grid_sales ---

RepresentativeGridWindow::RepresentativeGridWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "mr_grid_sales", "Form3", parent) {
  const report_window::FinancialYear y = year();
  // The boxes tell a text that is no date as they are left (eventFilter);
  // SHOW reads neither.
  from_ = add_date_box("tex1", y.start, report_window::DateErrors::Silent);
  // Opens on today's date, or on the last day of the year when that is already past.
  to_ = add_date_box("tex2", std::min(y.end, QDate::currentDate()), report_window::DateErrors::Silent);
  auto* show = button("cmd_show", "&SHOW", this);
  auto* print = button("cmd_print", "&PRINT", this);
  grid_ = make_grid(this);
  QStringList heads = {"NAME", "TYPE"};
  for (const char* m : month_headings()) heads << m;
  grid_->setColumnCount(heads.size());
  grid_->setHorizontalHeaderLabels(heads);
  grid_->setColumnWidth(0, px(2000));
  grid_->setColumnWidth(1, px(700));
  // 1000 twips are 66 pixels, so each month column is 76 wide.
  for (int c = 2; c < heads.size(); ++c) grid_->setColumnWidth(c, px(1000) + 10);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("From", this));
  top->addWidget(from_);
  top->addWidget(new QLabel("To", this));
  top->addWidget(to_);
  top->addStretch(1);
  top->addWidget(show);
  top->addWidget(print);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(grid_, 1);
  resize(1000, 600);
  connect(show, &QPushButton::clicked, this, &RepresentativeGridWindow::show_grid);
}

// When the user leaves a date box whose text is not a date, tells him and brings the focus back to
// it. The event still goes on to the base class in either case.
bool RepresentativeGridWindow::eventFilter(QObject* watched, QEvent* event) {
  // Gives null for anything that is not a line edit, and the condition below then ends at its
  // first test.
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && (box == from_ || box == to_) && sales_kit::left_by_user(event) &&
      !report_window::read_box_date(box->text(), year().start).isValid()) {
    core::show_message({"Pelm : INFORMATION", report_window::kInvalidDate, core::Icon::Information}, this);
    core::return_focus(box, true);
  }
  return ReportWindow::eventFilter(watched, event);
}

// Gives each representative a block of five rows: the name, the three kinds, then the totals. The
// third one starts at row 10 and has his totals on row 14.
void RepresentativeGridWindow::show_grid() {
  const auto reps = core::read(this, conn(), "THE SALES", [](auto& tx) { return representative_sales(tx); });
  if (!reps) return;
  grid_->setUpdatesEnabled(false);
  // Going through zero rows discards the old items while the headings set in the constructor
  // remain, which clear() would remove too.
  grid_->setRowCount(0);
  grid_->setRowCount(static_cast<int>(reps->size()) * 5);
  // Same order as the first index of RepresentativeSales::value, so kinds[k] labels value[k].
  const char* kinds[] = {"DN", "CA", "CR"};
  int row = 0;
  for (const RepresentativeSales& rep : *reps) {
    grid_->setItem(row, 0, cell(QString::fromStdString(rep.name)));
    for (int k = 0; k < 3; ++k) {
      grid_->setItem(row + 1 + k, 1, cell(kinds[k]));
      for (int s = 0; s < 12; ++s) grid_->setItem(row + 1 + k, 2 + s, cell(amount(rep.value[k][s]), true));
    }
    grid_->setItem(row + 4, 0, cell("TOTALS"));
    // Computed once per representative and kept, as each call to totals() adds up all the kinds
    // and months again.
    const auto totals = rep.totals();
    for (int s = 0; s < 12; ++s) grid_->setItem(row + 4, 2 + s, cell(amount(totals[s]), true));
    row += 5;
  }
  grid_->setUpdatesEnabled(true);
}

// --- sales_area_graph ---

AreaGraphWindow::AreaGraphWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "sales_area_graph", "Areawise Sales Graph", parent) {
  grid_ = make_grid(this);
  grid_->horizontalHeader()->setMinimumHeight(px(800));
  auto* areawise = button("Command1", "AREAWISE", this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(grid_, 1);
  v->addWidget(areawise, 0, Qt::AlignLeft);
  resize(700, 500);
  connect(areawise, &QPushButton::clicked, this, &AreaGraphWindow::size_grid);
}

// Uses the sales figure for one thing, the number of rows in the grid; no cell is written.
void AreaGraphWindow::size_grid() {
  const auto lakhs = core::read(this, conn(), "THE SALES", [](auto& tx) { return largest_area_lakhs(tx); });
  // Two levels of optional: the outer one is empty when the read gave no result, the inner one
  // when there are no sales. Either way the grid keeps its size.
  if (!lakhs || !*lakhs) return;  // no sales: nothing to size
  // The largest area's lakhs plus two rows: 12 lakhs give 14.
  grid_->setRowCount(static_cast<int>(**lakhs) + 2);
}

// Ties each window's name to a function that creates it on a session's connection; nothing is
// built until that function is called. For the four windows of the grids the name is the same as
// the one their constructors pass to ReportWindow, so the two must be changed together.
void register_grid_windows() {
  using core::WindowRegistry;
  using report_window::on_session;
  WindowRegistry::register_window("sales_grid", on_session([](pqxx::connection& c) { return new SalesGridWindow(c); }));
  WindowRegistry::register_window("stokist", on_session([](pqxx::connection& c) { return new StockistWindow(c); }));
  WindowRegistry::register_window("mr_grid_sales",
                                  on_session([](pqxx::connection& c) { return new RepresentativeGridWindow(c); }));
  WindowRegistry::register_window("sales_area_graph",
                                  on_session([](pqxx::connection& c) { return new AreaGraphWindow(c); }));
  WindowRegistry::register_window("doc_sales", on_session([](pqxx::connection& c) { return new DoctorSalesWindow(c); }));
}

}  // namespace pelm::stock_reports
