// `mon_bal`: months, group, grouping and output; SHOW.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "account_reports/monthly_balances.h"
#include "account_reports/report_windows.h"
#include "core/shared/messages.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "core/shared/text_helpers.h"

namespace pelm::account_reports {

// Lets the user choose a range of months and a ledger group, and prints the monthly balances for
// them. The two radio buttons decide which groups the list offers and, on SHOW, whether the chosen
// code is taken as a parent or as the group itself. The list is therefore filled anew whenever
// either button is clicked, and once at the end of the constructor. SHOW checks the choices, puts
// them into a MonthRange and hands the finished request to run_report.
MonthlyBalancesWindow::MonthlyBalancesWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "mon_bal", "Monthly Closing Balances", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  from_ = new QComboBox(this);
  from_->setObjectName("Combo1");
  to_ = new QComboBox(this);
  to_->setObjectName("Combo2");
  // Both lists follow the order of year_months(), so an entry's index is its position there.
  // show_report relies on this and passes the index, not the calendar month stored as data: JAN is
  // 9, not 1.
  for (const MonthItem& m : year_months()) {
    from_->addItem(m.name, m.month);
    to_->addItem(m.name, m.month);
  }
  group_ = new QComboBox(this);
  group_->setObjectName("Combo3");
  grid->addWidget(new QLabel("From", this), 0, 0);
  grid->addWidget(from_, 0, 1);
  grid->addWidget(new QLabel("To", this), 0, 2);
  grid->addWidget(to_, 0, 3);
  auto* group_label = new QLabel("Select ( &5 )", this);
  // The buddy makes the label's shortcut work: Alt+5 moves the focus to the group list.
  group_label->setBuddy(group_);
  grid->addWidget(group_label, 1, 0);
  grid->addWidget(group_, 1, 1, 1, 3);
  layout->addLayout(grid);

  auto* format = new QGroupBox("Report &Format", this);
  format->setObjectName("Frame3");
  auto* fv = new QVBoxLayout(format);
  parent_groups_ = new QRadioButton("Parent Groupwise", format);
  parent_groups_->setObjectName("Option1");
  parent_groups_->setChecked(true);
  auto* sub_groups = new QRadioButton("Sub Groupwise", format);
  sub_groups->setObjectName("Option2");
  fv->addWidget(parent_groups_);
  fv->addWidget(sub_groups);
  layout->addWidget(format);
  layout->addWidget(add_output_choice({"Screen / Inkjet Print", "Print Preview", "Print"}));
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  layout->addWidget(show);
  auto* warning = new QLabel(
      "If ledger accounts are more ( >400 )  then report generation may take more than 15 minutes.", this);
  warning->setObjectName("Label3");
  warning->setWordWrap(true);
  layout->addWidget(warning);
  layout->addWidget(progress_bar());

  // The signal clicked does not come from setChecked, so the default set above fills nothing by
  // itself and the constructor calls fill_groups directly.
  connect(parent_groups_, &QRadioButton::clicked, this, [this] { fill_groups(true); });
  connect(sub_groups, &QRadioButton::clicked, this, [this] { fill_groups(false); });
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  fill_groups(true);
}

void MonthlyBalancesWindow::fill_groups(bool top_groups_only) {
  // The old entries go before the read. If it fails the list stays empty, and SHOW stops at the
  // group box instead of using a code from the other grouping.
  group_->clear();
  const auto groups =
      core::read(this, conn(), "THE LEDGER GROUPS", [&](auto& tx) { return core::group_list(tx, top_groups_only); });
  if (groups) core::fill_list(group_, *groups);
  // No group is preselected, so each refill asks for a new choice.
  group_->setCurrentIndex(-1);
}

bool MonthlyBalancesWindow::show_report() {
  // Missing or reversed choices send the focus to the box, without a message.
  if (from_->currentIndex() < 0) return from_->setFocus(), false;
  if (to_->currentIndex() < 0) return to_->setFocus(), false;
  if (group_->currentIndex() < 0) return group_->setFocus(), false;
  // The comparison is by place in the financial year: DEC to JAN (8 to 9) is accepted, JAN to DEC
  // is not. Equal places give a single month.
  if (to_->currentIndex() < from_->currentIndex()) return to_->setFocus(), false;
  MonthRange range;
  range.from = from_->currentIndex();
  range.to = to_->currentIndex();
  range.group = group_->currentData().toInt();
  range.parent_groups = parent_groups_->isChecked();
  return run_report(monthly_balances_request(range, year().start, laser()));
}

}  // namespace pelm::account_reports
