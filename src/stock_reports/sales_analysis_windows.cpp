// The area-wise, salesman and profit windows; see sales_windows.h.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "stock_reports/product_reports.h"
#include "core/shared/window_frame.h"
#include "stock_reports/sales_window_kit.h"
#include "stock_reports/sales_windows.h"

namespace pelm::stock_reports {

using namespace sales_kit;

namespace {

// Lays out five sales windows and, in four of them, turns the controls into a choice that a
// request builder converts and `run_report` runs; the salesman and representative chooser only
// checks its input. Option buttons are read back by their id, counted from 0, so the order of the
// options in a list carries meaning. Period dates are read from the boxes' text each time they are
// needed, and how strictly they are tested when SHOW is pressed differs from window to window.
QDate box_date(QLineEdit* box, const report_window::FinancialYear& year) {
  return report_window::read_box_date(box->text(), year.start.isValid() ? year.start : QDate::currentDate());
}

// The first period box without a date, or nullptr.
QLineEdit* without_date(QLineEdit* from, QLineEdit* to, const report_window::FinancialYear& year) {
  // From comes first, so with both boxes empty the focus goes to From. Only the presence of a date
  // is tested, not the financial year.
  for (QLineEdit* box : {from, to})
    if (!box_date(box, year).isValid()) return box;
  return nullptr;
}

// The period the boxes hold, with their texts, into a report's choice.
template <typename C>
void take_period(C& c, QLineEdit* from, QLineEdit* to, const report_window::FinancialYear& year) {
  // The texts are parsed again here without a test, so callers must first have made sure that both
  // boxes hold a date.
  c.period = {box_date(from, year), box_date(to, year)};
  c.from_text = from->text();
  c.to_text = to->text();
}

}  // namespace

// ---------------------------------------------------------------------------
// Area-wise sales and returns

AreaSalesWindow::AreaSalesWindow(pqxx::connection& conn, AreaSource source, QWidget* parent)
    : SalesReportWindow(conn,
                   source == AreaSource::Returns      ? "sal_rtn_areawise"
                   : source == AreaSource::AgentSales ? "sal_areawise_ca"
                                                      : "sal_areawise",
                   source == AreaSource::Returns ? "Sales Return - Areawise" : "Sales - Areawise", parent),
      source_(source) {
  auto* layout = new QVBoxLayout(this);
  const bool own = source_ == AreaSource::OwnSales;
  // The own window tests its dates when SHOW is pressed; the agent and the
  // returns windows as each box is left, in err_msg.
  const auto errors = own ? report_window::DateErrors::Silent : report_window::DateErrors::InLabel;
  from_ = add_date_box("tex1", year().start, errors);
  to_ = add_date_box("tex2", QDate::currentDate(), errors);
  layout->addLayout(period_row(from_, to_, this));

  static const Choice formats[] = {{"Opt1", "Manufacturer,  Area,  Customer,  Product"},
                                   {"Opt2", "Manufacturer,  Area,  Customer"},
                                   {"Opt3", "Manufacturer,  Area"},
                                   {"Opt4", "Product,  Area,  Customer"},
                                   {"Opt5", "Product,  Area"},
                                   {"opt6", "Area Totals"},
                                   {"opt7", "Area Customerwise Totals"},
                                   {"opt8", "Area Product Totals"}};
  // The own window offers all eight formats, the agent and returns windows the first five. The
  // checked id is later cast to `AreaFormat`, so a format added in the middle of the list would
  // shift the meaning of those after it.
  format_ = add_options(layout, "Report &Format", std::vector<Choice>(formats, formats + (own ? 8 : 5)), 0,
                        Qt::Vertical);
  in_tax_ = new QCheckBox("Valuate Including Tax", this);
  in_tax_->setObjectName("In_tax");
  in_free_ = new QCheckBox("Valuate Including Free Qty", this);
  in_free_->setObjectName("In_Fre");
  layout->addWidget(in_tax_);
  layout->addWidget(in_free_);
  add_output(layout);
  add_show(layout, "Command2");
  add_foot(layout, !own);
}

// Goes through From and then To and stops at the first box that fails, so one message is shown at
// a time. A date must be readable and also lie in the financial year; the message tells which of
// the two failed.
bool AreaSalesWindow::own_dates_checked() {
  // The own window's titles are spelled as they have always been.
  for (QLineEdit* box : {from_, to_}) {
    const QDate d = box_date(box, year());
    const char* title = !d.isValid() ? "Pelm : INVALILD DATA" : "Pelm : INAVLID DATA";
    // Past this line the date is either unreadable or outside the year, and `isValid` picks the
    // text.
    if (d.isValid() && year().contains(d)) continue;
    box->selectAll();
    core::show_message({title, d.isValid() ? report_window::kOutsideYear : report_window::kInvalidDate,
                        core::Icon::Information},
                       this);
    box->setFocus();
    return false;
  }
  return true;
}

bool AreaSalesWindow::show_report() {
  if (source_ == AreaSource::OwnSales) {
    if (!own_dates_checked()) return false;
  } else {
    // Tested as they were left; a box without a date still stops the run.
    if (QLineEdit* box = without_date(from_, to_, year())) {
      box->setFocus();
      return false;
    }
  }
  AreaChoice c;
  c.source = source_;
  // Formats 5 to 7 can only come from the own window, since the other two have no buttons for
  // them.
  c.format = static_cast<AreaFormat>(format_->checkedId());
  // Has to follow the date checks above, because it takes whatever the boxes hold.
  take_period(c, from_, to_, year());
  c.with_tax = in_tax_->isChecked();
  c.with_free = in_free_->isChecked();
  c.laser = laser();
  return run_report(area_sales_request(c));
}

// ---------------------------------------------------------------------------
// Salesman performance

SalesmanWindow::SalesmanWindow(pqxx::connection& conn, QWidget* parent)
    : SalesReportWindow(conn, "sal_man_per", "Salesmanwise Performance", parent) {
  auto* layout = new QVBoxLayout(this);
  // Both boxes start empty, so SHOW is refused until the user has entered a period.
  from_ = add_date_box("tex1", {});
  to_ = add_date_box("tex2", {});
  layout->addLayout(period_row(from_, to_, this));
  format_ = add_options(layout, "Report &Format", {{"optDET", "Detail"}, {"optSUM", "Summary"}}, 0);
  add_output(layout);
  add_show(layout, "Command1");
  auto* note = new QLabel("All values in report EXCLUDE TAX AMOUNT and FREE QTY.\nDELIVERY NOTES NOT INCLUDED.", this);
  note->setObjectName("Label_note");
  layout->addWidget(note);
  add_foot(layout);
}

bool SalesmanWindow::show_report() {
  // SHOW wants two dates; the year was tested as each box was left.
  if (QLineEdit* box = without_date(from_, to_, year())) {
    error_label()->setText(report_window::kInvalidDate);
    box->setFocus();
    return false;
  }
  SalesmanChoice c;
  take_period(c, from_, to_, year());
  // Id 1 is the second option, Summary; Detail is 0 and is checked at the start.
  c.summary = format_->checkedId() == 1;
  c.laser = laser();
  return run_report(salesman_request(c));
}

// ---------------------------------------------------------------------------
// Sales by salesman and by representative: the choice only

SalesChooserWindow::SalesChooserWindow(pqxx::connection& conn, Of of, QWidget* parent)
    : SalesReportWindow(conn, of == Of::Salesman ? "Sal_man_sales" : "mr_sale",
                   of == Of::Salesman ? "Salesmanwise  Sales" : "M.R. Sales", parent) {
  auto* layout = new QVBoxLayout(this);
  person_ = new QComboBox(this);
  person_->setObjectName("Combo1");
  person_->setMinimumWidth(260);
  layout->addLayout(labelled(of == Of::Salesman ? "Salesman" : "M.R.", person_, this));
  const QDate today = QDate::currentDate();
  from_ = add_date_box("tex1", year().start);
  // To is never later than the end of the year: with a year ending 31 March, a window opened on 10
  // May offers 31 March, and one opened on 10 February offers 10 February. If the year has no
  // valid end, today is used.
  to_ = add_date_box("tex2", year().end.isValid() && year().end < today ? year().end : today);
  layout->addLayout(period_row(from_, to_, this));
  // Areawise is chosen in both.
  add_options(layout, "Report &Format",
              of == Of::Salesman
                  ? std::vector<Choice>{{"Opt1", "Manufacturerwise"}, {"Opt2", "Areawise"}, {"Opt3", "Productwise"}}
                  : std::vector<Choice>{{"Opt1", "Productwise"}, {"Opt2", "Areawise"}},
              1, Qt::Vertical);
  add_show(layout, "cmd_show");
  add_foot(layout, true, false);
  core::top_left_when_shown(this, false);

  const auto people = core::read(this, conn, of == Of::Salesman ? "THE SALESMEN" : "THE REPRESENTATIVES",
                                 [of](auto& tx) { return of == Of::Salesman ? salesman_list(tx) : rep_list(tx); });
  // After a failed read the box stays empty and its index is -1, which `show_report` refuses as an
  // invalid selection.
  if (!people) return;
  if (people->empty()) {
    core::show_message({"", "NO SALESMAN RECORD FOUND", core::Icon::Information}, this);
    return;
  }
  fill(person_, *people);
}

// True means only that a person and two dates are there; no report is run. With no person and an
// empty To, the label ends up with the date message and the focus on To, as the last failure wins.
bool SalesChooserWindow::show_report() {
  // Every check runs; each failure writes its message over the last one.
  bool ok = true;
  if (person_->currentIndex() < 0) {
    error_label()->setText("INVALID SELECTION");
    person_->setFocus();
    ok = false;
  }
  for (QLineEdit* box : {from_, to_}) {
    if (!box_date(box, year()).isValid()) {
      error_label()->setText(report_window::kInvalidDate);
      box->setFocus();
      ok = false;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Profit analyses

ProfitWindow::ProfitWindow(pqxx::connection& conn, bool by_product, QWidget* parent)
    : SalesReportWindow(conn, by_product ? "profits_prodwise" : "profits_billwise",
                   by_product ? "Profit Analysis Productwise" : "Profit Analysis Billwise", parent),
      by_product_(by_product) {
  auto* layout = new QVBoxLayout(this);
  list_ = new QComboBox(this);
  list_->setObjectName(by_product_ ? "combo1" : "combo_accounts");
  list_->setMinimumWidth(360);
  layout->addLayout(labelled(by_product_ ? "Product" : "Customer", list_, this));
  // The dates are left empty until the list has loaded. If the read fails, or there are no
  // customers, the constructor returns early and the empty boxes make `show_report` refuse.
  from_ = add_date_box("tex1", {});
  to_ = add_date_box("tex2", {});
  layout->addLayout(period_row(from_, to_, this));
  // The id of the checked button is cast to `ProfitForm`, so these options must stay in the order
  // of that enum. The second one is checked at the start.
  format_ = add_options(layout, "Report &Format",
                        {{"Option1", "Billwise Detailed"},
                         {"Option2", "Billwsie Summary"},
                         {"Option3", "Daywise Summary"},
                         {"Option4", "Monthwise Summary"}},
                        1, Qt::Vertical);
  add_output(layout);
  add_show(layout, "Command1");
  add_foot(layout);

  const auto entries = core::read(this, conn, by_product_ ? "THE PRODUCTS" : "THE CUSTOMERS", [this](auto& tx) {
    return by_product_ ? product_list(tx)
                       : core::account_list(tx, {{core::kCustomersGroup}, false, /*capitals=*/true});
  });
  if (!entries) return;
  // Only the bill-wise window stops on an empty list; the product-wise window goes on with "ALL"
  // as its single entry.
  if (entries->empty() && !by_product_) {
    core::show_message({"Pelm : MISSING DATA INFORMATION", "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.",
                        core::Icon::Critical},
                       this);
    return;  // the list and the dates stay empty
  }
  // "ALL" has to be the first entry, because `show_report` takes index 0 to mean no particular
  // product or customer.
  list_->addItem("ALL", 0);
  for (const auto& e : *entries) list_->addItem(e.name, e.code);
  list_->setCurrentIndex(0);
  // Reached only when the list was filled, so a period in the boxes also shows that the window is
  // ready to run.
  set_box_date(from_, year().start);
  set_box_date(to_, QDate::currentDate());
}

bool ProfitWindow::show_report() {
  // SHOW refuses only a box without a date, silently.
  if (QLineEdit* box = without_date(from_, to_, year())) {
    box->setFocus();
    return false;
  }
  ProfitChoice c;
  c.by_product = by_product_;
  // For "ALL" the code keeps the default of `ProfitChoice`; any later entry gives the code stored
  // with it.
  if (list_->currentIndex() > 0) c.code = list_->currentData().toInt();
  c.form = static_cast<ProfitForm>(format_->checkedId());
  take_period(c, from_, to_, year());
  c.laser = laser();
  return run_report(profit_request(c));
}

// ---------------------------------------------------------------------------
// Negative profits

NegativeProfitWindow::NegativeProfitWindow(pqxx::connection& conn, QWidget* parent)
    : SalesReportWindow(conn, "prof_negetive", "Trace Negetive Profits", parent) {
  // Seen before the shared keys: Escape does nothing in this window.
  installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  lower_ = new QLineEdit(this);
  lower_->setObjectName("Text1");
  upper_ = new QLineEdit(this);
  upper_->setObjectName("Text2");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Profit Between", this));
  row->addWidget(lower_);
  row->addWidget(new QLabel("%", this));
  row->addWidget(new QLabel("And", this));
  row->addWidget(upper_);
  row->addWidget(new QLabel("%", this));
  layout->addLayout(row);
  add_show(layout, "cmd_show");
  add_foot(layout, false);
  // This window offers no choice of output, so it is fixed here.
  set_output(report_window::Output::Preview);
}

// Of several filters on one object, Qt calls the one installed last first, so the window must
// install itself after the base constructor has run. Returning true ends the key press here. An
// Escape that a line edit does not use travels up to the window and is stopped in the same way.
bool NegativeProfitWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    return true;
  return ReportWindow::eventFilter(watched, event);
}

bool NegativeProfitWindow::show_report() {
  // Declared outside the `try` so that it outlives it; a request is built inside and used after.
  std::optional<report_window::ReportRequest> req;
  try {
    // The two limits go in as typed text, and the builder reads them. It reports unusable ones by
    // throwing `core::Refused`, which carries both the message and the field to return to.
    req = negative_profit_request(lower_->text(), upper_->text());
  } catch (const core::Refused& r) {
    core::show_message({"Pelm", r.notice().text, core::Icon::None}, this);
    core::focus_field(this, r.notice().focus);
    return false;
  }
  // The request is set at this point, since the handler returns and any other exception leaves the
  // method.
  return run_report(*req);
}

}  // namespace pelm::stock_reports
