// `Qty_conv_list` and `dnlist`; see report_windows.h.
#include "delivery_notes/report_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/dn_list.h"
#include "stock_out/window_parts.h"

namespace pelm::delivery {

namespace {

using sale::window_parts::named;

// Qt makes radio buttons with the same parent exclude one another, so `parent` decides the group
// and `into` only the place. At most one button of a group should be passed `on`.
QRadioButton* option(QWidget* parent, QVBoxLayout* into, const char* name, const char* caption, bool on = false) {
  auto* b = named(new QRadioButton(caption, parent), name);
  b->setChecked(on);
  into->addWidget(b);
  return b;
}

}  // namespace

// Lays out the period, the tax choice and the output choice; nothing is read from the database
// here by the window's own code, and the report is asked for in show_report.
QtyConvListWindow::QtyConvListWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "Qty_conv_list", "List Of Quantity Convertions", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* frame = named(new QGroupBox("Material I/p Date", this), "Frame1");
  auto* dates = new QGridLayout(frame);
  // The period starts out as the beginning of the year up to today.
  tex1_ = add_date_box("tex1", year().start);
  tex2_ = add_date_box("tex2", QDate::currentDate());
  set_date_rule(tex1_, {"INVALID DATE.", false, {}, false});
  set_date_rule(tex2_, {"INVALID DATE.", true, "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.", false});
  dates->addWidget(new QLabel("From", frame), 0, 0);
  dates->addWidget(tex1_, 0, 1);
  dates->addWidget(new QLabel("To", frame), 0, 2);
  dates->addWidget(tex2_, 0, 3);
  dates->setColumnStretch(4, 1);
  layout->addWidget(frame);
  in_tax_ = named(new QCheckBox("Valuate Including Tax", this), "In_tax");
  layout->addWidget(in_tax_);
  layout->addWidget(add_output_choice());
  auto* show = named(new QPushButton("&SHOW", this), "Command1");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(error_label());
  layout->addWidget(progress_bar());
  layout->addStretch();
}

// Checks both dates, then describes the conversion report by its formulas and row selection and
// hands it to run_report, whose result is returned.
bool QtyConvListWindow::show_report() {
  // Stops at the first box that does not hold a valid date and puts the focus there, so with both
  // wrong the user is sent to From first.
  for (QLineEdit* box : {tex1_, tex2_}) {
    if (!report_window::read_box_date(box->text(), year().start).isValid()) {
      core::show_message({"Pelm : INVALID DATA", "Invalid Date", core::Icon::Information}, this);
      box->setFocus();
      return false;
    }
  }
  const QDate from = report_window::read_box_date(tex1_->text(), year().start);
  const QDate to = report_window::read_box_date(tex2_->text(), year().start);
  const bool tax = in_tax_->isChecked();
  report_window::ReportRequest req{"stk_rpts", "conv_qty", laser()};
  // The headings repeat the dates as they stand in the boxes, while the selection below uses the
  // parsed dates.
  req.formulas.push_back({"hd", report::Value::of_text(core::logon_state().firm_name.toStdString())});
  req.formulas.push_back({"hd1", report::Value::of_text("Quantity Conversions From Material I/P Date Between " +
                                                        tex1_->text().toStdString() + " To " +
                                                        tex2_->text().toStdString() + ".")});
  req.formulas.push_back({"hd2", report::Value::of_text(std::string("Converted Quantity Valuation") +
                                                        (tax ? " Includes Tax Amount." : " Excludes Tax Amount."))});
  // The same check box sets this 1 or 0 and the wording of hd2; the two have to change together,
  // or the heading would contradict the figures.
  req.formulas.push_back({"in_tax", report::Value::of_number(tax ? 1LL : 0LL)});
  // The upper bound is the day after To, and excluded: a To of 31 March selects dates before 1
  // April, so an entry with a time of day on 31 March still counts.
  req.selection = "{inventory.vdate}>=" + report_window::formula_date(from) + " and {inventory.vdate}<" +
                  report_window::formula_date(to.addDays(1));
  req.paper = "eight_by_twelve";
  return run_report(req);
}

// Builds three independent groups of radio buttons, for criteria, format and arrangement, each
// with one button set from the start, then fills the customer and area lists. show_report reads
// the choices straight from these widgets.
NoteListingWindow::NoteListingWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "dnlist", "Delivery Note Listing", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* dates = new QGridLayout;
  tex1_ = add_date_box("tex1", year().start, report_window::DateErrors::MessageBox);
  tex2_ = add_date_box("tex2", QDate::currentDate(), report_window::DateErrors::MessageBox);
  dates->addWidget(new QLabel("From", this), 0, 0);
  dates->addWidget(tex1_, 0, 1);
  dates->addWidget(new QLabel("To", this), 0, 2);
  dates->addWidget(tex2_, 0, 3);
  dates->setColumnStretch(4, 1);
  layout->addLayout(dates);

  auto* row = new QHBoxLayout;
  auto* criteria = named(new QGroupBox("Report Criteria ( &7 )", this), "Frame2");
  auto* cv = new QVBoxLayout(criteria);
  all_ = option(criteria, cv, "Option1", "All", true);
  converted_ = option(criteria, cv, "Option2", "Converted");
  pending_ = option(criteria, cv, "Option3", "Not Converted");
  row->addWidget(criteria);
  auto* format = named(new QGroupBox("Report &Format", this), "Frame3");
  auto* fv = new QVBoxLayout(format);
  detail_ = option(format, fv, "Option7", "Detail");
  summary_ = option(format, fv, "Option8", "Summary", true);
  row->addWidget(format);
  layout->addLayout(row);

  // The customer and area lists belong to the first two arrangements; delivery boy and note number
  // take no entry from a list.
  auto* select = named(new QGroupBox("Select ( &5 )", this), "Frame1");
  auto* sg = new QGridLayout(select);
  auto* sv = new QVBoxLayout;
  by_customer_ = option(select, sv, "Option4", "Customer", true);
  by_area_ = option(select, sv, "Option5", "Area");
  by_boy_ = option(select, sv, "Option6", "Delivery  Boy");
  by_number_ = option(select, sv, "Option9", "Delivery  Note No.");
  sg->addLayout(sv, 0, 0, 2, 1);
  combo1_ = named(new QComboBox(select), "Combo1");
  combo1_->setMinimumWidth(300);
  combo2_ = named(new QComboBox(select), "Combo2");
  sg->addWidget(combo1_, 0, 1);
  sg->addWidget(combo2_, 1, 1);
  layout->addWidget(select);
  layout->addWidget(add_output_choice());
  auto* show = named(new QPushButton("&SHOW", this), "Command2");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(progress_bar());
  layout->addStretch();

  // The area list is cleared so that one selection at most remains. Focus policies then steer the
  // Tab key: StrongFocus lets it reach the customer list, ClickFocus leaves the area list to the
  // mouse.
  connect(by_customer_, &QRadioButton::clicked, this, [this] {
    combo2_->setCurrentIndex(-1);
    combo1_->setFocusPolicy(Qt::StrongFocus);
    combo2_->setFocusPolicy(Qt::ClickFocus);
    combo1_->setFocus();
  });
  // The mirror image of the customer choice: its list is cleared and dropped from the Tab order,
  // and the area list takes the focus.
  connect(by_area_, &QRadioButton::clicked, this, [this] {
    combo1_->setCurrentIndex(-1);
    combo2_->setFocusPolicy(Qt::StrongFocus);
    combo1_->setFocusPolicy(Qt::ClickFocus);
    combo2_->setFocus();
  });

  struct Lists {
    core::PickList customers, areas;
  };
  // Both lists are fetched in one read, so they arrive together or, if it fails, not at all; the
  // combo boxes then stay empty.
  const auto lists = core::read(this, conn, "THE LISTS", [](auto& tx) {
    return Lists{listing_customers(tx), listing_areas(tx)};
  });
  if (lists) {
    // " ALL " carries code 0 and is added only ahead of real entries. A list without entries
    // therefore offers nothing to choose, and show_report refuses that arrangement.
    if (!lists->customers.empty()) combo1_->addItem(" ALL ", 0);
    for (const auto& c : lists->customers) combo1_->addItem(c.name, c.code);
    if (!lists->areas.empty()) combo2_->addItem(" ALL ", 0);
    for (const auto& a : lists->areas) combo2_->addItem(a.name, a.code);
  }
  // Takes back the first entry that Qt selected while filling, so that " ALL " has to be chosen on
  // purpose.
  combo1_->setCurrentIndex(-1);
  combo2_->setCurrentIndex(-1);
}

// Turns the state of the widgets into a ListChoice, from which listing_request makes the report
// request; the period and the needed list entry are checked before that.
bool NoteListingWindow::show_report() {
  const auto period = checked_period(tex1_, tex2_);
  if (!period) return false;
  // An entry is needed only for the arrangement in use. " ALL " is at index 0 and passes; only an
  // index of -1, nothing chosen, is refused.
  if ((by_customer_->isChecked() && combo1_->currentIndex() < 0) || (by_area_->isChecked() && combo2_->currentIndex() < 0)) {
    core::show_message({report_window::kInvalidDataTitle, "INVALID SELECTION", core::Icon::Information}, this);
    (by_customer_->isChecked() ? combo1_ : combo2_)->setFocus();
    return false;
  }
  ListChoice c;
  c.from = period->from;
  c.to = period->to;
  c.from_text = tex1_->text();
  c.to_text = tex2_->text();
  // All is what remains when neither of the other two buttons is set, so a new criterion needs a
  // test of its own ahead of it.
  c.criteria = converted_->isChecked() ? ListCriteria::Converted
               : pending_->isChecked() ? ListCriteria::NotConverted
                                       : ListCriteria::All;
  // Tested in turn, with Customer as the remaining case; a new arrangement without its own test
  // would be listed by customer.
  c.arrangement = by_area_->isChecked()     ? ListArrangement::Area
                  : by_boy_->isChecked()    ? ListArrangement::DeliveryBoy
                  : by_number_->isChecked() ? ListArrangement::Number
                                            : ListArrangement::Customer;
  // For delivery boy and note number this also points to the customer list, but the condition
  // below keeps it from being read, so code and entry stay as ListChoice sets them.
  QComboBox* list = c.arrangement == ListArrangement::Area ? combo2_ : combo1_;
  if (c.arrangement == ListArrangement::Customer || c.arrangement == ListArrangement::Area) {
    c.code = list->currentData().toInt();
    c.entry = list->currentText();
  }
  c.detail = detail_->isChecked();
  report_window::ReportRequest req = listing_request(c, laser());
  req.paper = "eight_by_twelve";
  return run_report(req);
}

}  // namespace pelm::delivery
