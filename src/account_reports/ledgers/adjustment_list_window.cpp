// The credit-note and invoice adjustment lists (`CN_Adj_List`,
// `INV_Adj_List`): the bill-wise rows of credit notes (all, adjusted, not
// adjusted) or sale invoices billed in a period, for one customer or all.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/shared/field_mark.h"
#include "core/shared/messages.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"

namespace pelm::ledgers {

// Collects a customer, a period and, for credit notes, which notes to list, and turns them into
// one report request. The flag given at construction settles the titles, whether the criteria box
// exists and how an empty customer list is told. The constructor builds the widgets and ties SHOW
// to show_report, which checks the customer first and then the two dates. The checked choices go
// to adjustment_list_run, and the layout, paper, heading and selection it returns are passed on to
// run_report.
AdjustmentListWindow::AdjustmentListWindow(pqxx::connection& conn, bool invoices, QWidget* parent)
    : ReportWindow(conn, invoices ? "INV_Adj_List" : "CN_Adj_List",
                   invoices ? "List Of Invoices With Adjustments" : "List Of Credit Notes With Adjustments", parent),
      invoices_(invoices) {
  auto* grid = new QGridLayout(this);
  combo1_ = new QComboBox(this);
  combo1_->setObjectName("Combo1");
  const auto accounts = core::read(this, conn, "THE ACCOUNTS", [](auto& tx) {
    return core::account_list(tx, {.parents = {core::kCustomersGroup}});
  });
  if (accounts) core::fill_list(combo1_, *accounts);
  const bool none = accounts && accounts->empty();  // a list that could not be read was told so already
  // The data 0 reaches the criteria as customer 0, which stands for all customers. The test for an
  // empty list was made on the accounts themselves, so this extra row cannot hide it.
  combo1_->insertItem(0, " ALL ", 0);
  // Qt makes the first item current when it enters an empty box. Resetting to -1 forces a
  // deliberate choice, and show_report refuses to run without one.
  combo1_->setCurrentIndex(-1);
  // Dates are not tested against the year: a list may run past it.
  tex1_ = add_date_box("tex1", year().start, report_window::DateErrors::MessageBox);
  tex2_ = add_date_box("tex2", QDate::currentDate(), report_window::DateErrors::MessageBox);
  auto* select = new QLabel("Select ( &5 )", this);
  select->setBuddy(combo1_);  // Alt+5, the 5 underlined
  grid->addWidget(select, 0, 0);
  grid->addWidget(combo1_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("From", this), 1, 0);
  grid->addWidget(tex1_, 1, 1);
  grid->addWidget(new QLabel("To", this), 1, 2);
  grid->addWidget(tex2_, 1, 3);
  // The notes_ buttons are created for credit notes alone, so code that touches them must test
  // invoices_ first, as show_report does.
  if (!invoices) {
    auto* criteria = new QGroupBox("Report Criteria ( &7 )", this);
    auto* row = new QHBoxLayout(criteria);
    const char* captions[] = {"All", "Adjusted", "Not Adjusted"};
    for (int i = 0; i < 3; ++i) {
      notes_[i] = new QRadioButton(captions[i], criteria);
      notes_[i]->setObjectName(QString("Option%1").arg(i + 1));
      row->addWidget(notes_[i]);
    }
    notes_[0]->setChecked(true);
    grid->addWidget(criteria, 2, 0, 1, 4);
  }
  grid->addWidget(add_output_choice(), 3, 0, 1, 4);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command2");
  grid->addWidget(show, 4, 0);
  grid->addWidget(error_label(), 4, 1, 1, 3);
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  if (none) {
    if (invoices)
      core::inform("Pelm : NO DATA FOUND", "NO CUSTOMER  FOUND.", this);
    else
      error_label()->setText("NO CUSTOMER  FOUND.");
  }
}

void AdjustmentListWindow::show_report() {
  if (combo1_->currentIndex() < 0) {
    core::refuse_at(combo1_, "Pelm : INVALID DATA", "INVALID SELECTION");
    return;
  }
  // Reference date for reading both boxes; today stands in when the year has no valid start.
  const QDate near = year().start.isValid() ? year().start : QDate::currentDate();
  const QDate from = report_window::read_box_date(tex1_->text(), near);
  const QDate to = report_window::read_box_date(tex2_->text(), near);
  // From is tested before To, so with two bad dates the message comes once and the focus lands on
  // From.
  for (auto [box, date] : {std::pair{tex1_, from}, std::pair{tex2_, to}})
    if (!date.isValid()) {
      core::inform("Pelm : INVALID DATA", "INVALID DATE", this);
      box->setFocus();
      return;
    }
  AdjustmentCriteria c{.invoices = invoices_, .from = from, .to = to, .from_text = tex1_->text(),
                       .to_text = tex2_->text(), .customer = combo1_->currentData().toInt(),
                       .customer_name = combo1_->currentText()};
  // Button 0 needs no test: All is what is left when neither 1 nor 2 is checked. For invoices the
  // field keeps its default.
  if (!invoices_) c.notes = notes_[1]->isChecked() ? CreditNotes::Adjusted
                            : notes_[2]->isChecked() ? CreditNotes::NotAdjusted
                                                     : CreditNotes::All;
  const ListRun run = adjustment_list_run(c);
  report_window::ReportRequest req{"acc_rpts", run.layout, laser()};
  req.paper = run.paper;
  req.formulas.push_back({"hd1", report::Value::of_text(run.heading.toStdString())});
  req.selection = run.selection;
  run_report(req);
}

}  // namespace pelm::ledgers
