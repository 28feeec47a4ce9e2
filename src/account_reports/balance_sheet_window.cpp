// `bal_sheet`: the balance sheet as on a date, liabilities beside assets,
// groups folded and unfolded by a click on their mark; PRINT prints what
// is shown.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "account_reports/report_windows.h"
#include "account_reports/statement_grid.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"

namespace pelm::account_reports {

BalanceSheetWindow::BalanceSheetWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "bal_sheet", "Balance Sheet", parent) {
  core::maximise_on_activation(this);
  auto* layout = new QGridLayout(this);
  auto* top = new QHBoxLayout;
  as_on_ = add_date_box("tex", year().end, report_window::DateErrors::Silent);
  top->addWidget(new QLabel("As On", this));
  top->addWidget(as_on_);
  auto* show = new QPushButton("&SHOW", this);
  show->setObjectName("Command1");
  print_ = new QPushButton("&PRINT", this);
  print_->setObjectName("cmd_print");
  print_->setEnabled(false);
  top->addWidget(show);
  top->addWidget(print_);
  top->addStretch();
  layout->addLayout(top, 0, 0, 1, 2);
  layout->addWidget(new QLabel("Liabilities", this), 1, 0);
  layout->addWidget(new QLabel("Assets", this), 1, 1);
  g1_ = make_side_grid("g1", this);
  g2_ = make_side_grid("g2", this);
  g3_ = make_closing_grid("g3", this);
  g4_ = make_closing_grid("g4", this);
  layout->addWidget(g1_, 2, 0);
  layout->addWidget(g2_, 2, 1);
  layout->addWidget(g3_, 3, 0);
  layout->addWidget(g4_, 3, 1);
  layout->addWidget(progress_bar(), 4, 0, 1, 2);
  setMinimumSize(900, 560);
  connect(show, &QPushButton::clicked, this, [this] { show_sheet(); });
  connect(print_, &QPushButton::clicked, this, [this] { print_sheet(); });
  fold_on_press(g1_, [this] { return sheet_ ? &sheet_->liabilities : nullptr; });
  fold_on_press(g2_, [this] { return sheet_ ? &sheet_->assets : nullptr; });
}

bool BalanceSheetWindow::show_sheet() {
  print_->setEnabled(false);
  sheet_.reset();
  for (QTableWidget* g : {g1_, g2_, g3_, g4_}) clear_grid(g);
  const auto as_on = checked_date(as_on_);  // silent: nothing shown for a wrong date
  bool shown = false;
  if (as_on) {
    try {
      pqxx::read_transaction tx(conn());
      sheet_ = build_balance_sheet(tx, *as_on);
    } catch (const std::exception& e) {
      core::fail(report_window::kReportErrorTitle, report_window::kReportFailed, QString::fromUtf8(e.what()), this);
    }
  }
  if (sheet_) {
    as_on_text_ = as_on_->text();
    if (!sheet_->opening_difference.is_zero())
      core::show_message({kWrongOpeningTitle,
                          QString(kWrongOpeningText) + QString::fromStdString(sheet_->opening_difference.to_string(2)),
                          core::Icon::Critical},
                         this);
    show_side(g1_, sheet_->liabilities);
    show_side(g2_, sheet_->assets);
    show_closing(g3_, sheet_->under_liabilities);
    show_closing(g4_, sheet_->under_assets);
    print_->setEnabled(true);
    shown = true;
  }
  as_on_->setFocus();
  return shown;
}

bool BalanceSheetWindow::print_sheet() {
  if (!sheet_) return false;
  const bool ok = run_report(balance_sheet_request(*sheet_, year().start, as_on_text_));
  as_on_->setFocus();
  return ok;
}

}  // namespace pelm::account_reports
