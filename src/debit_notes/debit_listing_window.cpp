// `dblist`: the debit note listing window; see debit_listing_window.h.
#include "debit_notes/debit_listing_window.h"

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
#include "debit_notes/debit_listing.h"

namespace pelm::debit {

// Builds the inputs of the listing, fills the supplier box from the database and turns the inputs
// into one report run. SHOW calls show_report, which checks the period first and the supplier
// second, packs both with the detail choice into a ListingChoice, and lets the functions of
// debit_listing.h derive layout, heading and selection from it. run_report then makes the report.
DebitListingWindow::DebitListingWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "dblist", "Debit Note Listing", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* dates = new QGridLayout;
  from_ = add_date_box("tex1", year().start, report_window::DateErrors::MessageBox);
  to_ = add_date_box("tex2", year().end, report_window::DateErrors::MessageBox);
  dates->addWidget(new QLabel("From", this), 0, 0);
  dates->addWidget(from_, 0, 1);
  dates->addWidget(new QLabel("To", this), 0, 2);
  dates->addWidget(to_, 0, 3);
  dates->setColumnStretch(4, 1);
  layout->addLayout(dates);

  auto* select = new QGroupBox("Select ( &5 )", this);
  select->setObjectName("Frame1");
  auto* sv = new QVBoxLayout(select);
  option4_ = new QRadioButton("Supplier(A/c)", select);
  option4_->setObjectName("Option4");
  option4_->setChecked(true);
  combo1_ = new QComboBox(select);
  combo1_->setObjectName("Combo1");
  combo1_->setMinimumWidth(260);
  sv->addWidget(option4_);
  sv->addWidget(combo1_);
  layout->addWidget(select);
  connect(option4_, &QRadioButton::clicked, this, [this] { combo1_->setFocus(); });

  auto* format = new QGroupBox("Report &Format", this);
  format->setObjectName("Frame3");
  auto* fv = new QVBoxLayout(format);
  detail_ = new QRadioButton("Detail", format);
  detail_->setObjectName("Option7");
  summary_ = new QRadioButton("Summary", format);
  summary_->setObjectName("Option8");
  summary_->setChecked(true);
  fv->addWidget(detail_);
  fv->addWidget(summary_);
  layout->addWidget(format);
  layout->addWidget(add_output_choice());
  set_output(report_window::Output::Preview);

  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command2");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(progress_bar());

  // If the read fails or finds no supplier, the box stays empty, " ALL " included, and show_report
  // then refuses because no entry is current.
  const auto suppliers = core::read(this, conn, "THE SUPPLIERS", [](auto& tx) { return listing_suppliers(tx); });
  if (suppliers && !suppliers->empty()) {
    combo1_->addItem(" ALL ", 0);
    for (const auto& s : *suppliers) combo1_->addItem(s.name, s.code);
  }
  // Qt makes the first item added to an empty box the current one. This undoes it, so " ALL " has
  // to be picked and is not taken by default.
  combo1_->setCurrentIndex(-1);
}

bool DebitListingWindow::show_report() {
  // Without a valid period nothing else is checked, and the caller gets false.
  const auto period = checked_period(from_, to_);
  if (!period) return false;
  if (option4_->isChecked() && combo1_->currentIndex() < 0) {
    core::show_message({report_window::kInvalidDataTitle, "INVALID SELECTION", core::Icon::Information}, this);
    combo1_->setFocus();
    return false;
  }
  ListingChoice choice;
  choice.from = period->from;
  choice.to = period->to;
  // Each entry carries its account code as data; " ALL " carries 0, which leaves the supplier
  // condition out of the selection.
  choice.supplier = combo1_->currentData().toInt();
  choice.detail = detail_->isChecked();
  report_window::ReportRequest req{"sal_rpts", listing_layout(choice), laser()};
  req.formulas.push_back({"hd1", report::Value::of_text(listing_heading(choice))});
  req.selection = listing_selection(choice);
  req.paper = "eight_by_twelve";
  return run_report(req);
}

}  // namespace pelm::debit
