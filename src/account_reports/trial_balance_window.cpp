// `trial_bal`: period, report selection, output and format, SHOW.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "account_reports/report_windows.h"
#include "account_reports/trial_balance.h"
#include "core/shared/messages.h"
#include "platform/db/retry.h"

namespace pelm::account_reports {

// The ids and default choices set here are what show_report() later reads back, so the order of
// the buttons and the enum must stay in step.
TrialBalanceWindow::TrialBalanceWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "trial_bal", "Trial Balance", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* dates = new QGridLayout;
  from_ = add_date_box("tex1", year().start);
  to_ = add_date_box("tex2", year().end);
  dates->addWidget(new QLabel("From", this), 0, 0);
  dates->addWidget(from_, 0, 1);
  dates->addWidget(new QLabel("To", this), 0, 2);
  dates->addWidget(to_, 0, 3);
  dates->setColumnStretch(4, 1);
  layout->addLayout(dates);
  layout->addWidget(error_label());

  auto* selection = new QGroupBox("Report Se&lection", this);
  selection->setObjectName("Frame1");
  auto* sv = new QVBoxLayout(selection);
  selection_ = new QButtonGroup(this);
  // Same order as TrialSelection, because the index becomes the button id and show_report() casts
  // that id back to the enum. "Credit Closing Balance" at index 4 is thus CreditClosing; a caption
  // inserted or moved here needs the same change there.
  const char* captions[] = {"All Accounts", "All Relevent Accounts In The Given Period.",
                            "Closing Balance Not Equal To Zero", "Debit Closing Balance", "Credit Closing Balance"};
  for (int i = 0; i < 5; ++i) {
    auto* o = new QRadioButton(captions[i], selection);
    o->setObjectName(QString("Opt%1").arg(i + 1));
    selection_->addButton(o, i);
    sv->addWidget(o);
  }
  // Id 1 is Relevant, the default of TrialBalanceChoice too. One button must be checked from the
  // start: checkedId() gives -1 when none is, which is no TrialSelection value.
  selection_->button(1)->setChecked(true);
  layout->addWidget(selection);
  layout->addWidget(add_output_choice());

  auto* format = new QGroupBox("Report &Format", this);
  format->setObjectName("Frame3");
  auto* fv = new QVBoxLayout(format);
  closing_ = new QCheckBox("Print As Closing Balances", format);
  closing_->setObjectName("Check1");
  parent_groups_ = new QRadioButton("Parent Groupwise", format);
  parent_groups_->setObjectName("Option11");
  // Kept in a local only: the two radio buttons share the parent `format` and so exclude each
  // other, which makes parent_groups_ unchecked mean sub groupwise.
  auto* sub_groups = new QRadioButton("Sub Groupwise", format);
  sub_groups->setObjectName("Option12");
  sub_groups->setChecked(true);
  fv->addWidget(closing_);
  fv->addWidget(parent_groups_);
  fv->addWidget(sub_groups);
  layout->addWidget(format);

  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  connect(show, &QPushButton::clicked, this, [this] { show_report(); });
  layout->addWidget(show);
  layout->addWidget(progress_bar());
}

// Returns false when the period is refused, when there are no ledger accounts or when counting
// them fails; otherwise the result is that of run_report().
bool TrialBalanceWindow::show_report() {
  const auto period = checked_period(from_, to_);
  if (!period) return false;
  try {
    // The read lives only inside this try block, so it has ended before run_report() is called
    // below. The count comes first so that an empty ledger gets a plain message instead of a
    // report.
    db::BoundedRead tx(conn());
    if (ledger_account_count(tx) == 0) {
      core::show_message({report_window::kInvalidDataTitle, kNoAccounts, core::Icon::Information}, this);
      return false;
    }
  } catch (const std::exception& e) {
    report_window::report_failed(e, this);
    return false;
  }
  TrialBalanceChoice choice;
  // Valid because the ids 0 to 4 were given in the enum's order.
  choice.selection = static_cast<TrialSelection>(selection_->checkedId());
  choice.closing_balances = closing_->isChecked();
  choice.parent_groups = parent_groups_->isChecked();
  choice.laser = laser();
  return run_report(trial_balance_request(choice, *period));
}

}  // namespace pelm::account_reports
