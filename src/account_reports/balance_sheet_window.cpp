// `bal_sheet`: the balance sheet as on a date, liabilities beside assets,
// groups folded and unfolded by a click on their mark; PRINT prints what
// is shown.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include "account_reports/report_windows.h"
#include "account_reports/statement_grid.h"
#include "core/shared/messages.h"

namespace pelm::account_reports {

// Keeps one built sheet in sheet_ and draws it in four grids, two for the sides and two for the
// closing rows under them. build fills sheet_, show_built draws it, print_request reads it, and
// clear_statement drops it and empties the grids. show_built and print_request dereference sheet_,
// so build must have come first.
BalanceSheetWindow::BalanceSheetWindow(pqxx::connection& conn, QWidget* parent)
    : StatementWindow(conn, "bal_sheet", "Balance Sheet", parent) {
  auto* layout = new QGridLayout(this);
  layout->addLayout(date_row(year().end), 0, 0, 1, 2);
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
  // The sheet is looked up at the press, as none exists yet and a later build replaces it; null
  // means there is nothing to fold.
  fold_on_press(g1_, [this] { return sheet_ ? &sheet_->liabilities : nullptr; });
  fold_on_press(g2_, [this] { return sheet_ ? &sheet_->assets : nullptr; });
}

void BalanceSheetWindow::clear_statement() {
  sheet_.reset();
  for (QTableWidget* g : {g1_, g2_, g3_, g4_}) clear_grid(g);
}

bool BalanceSheetWindow::build(pqxx::read_transaction& tx, const QDate& as_on) {
  sheet_ = build_balance_sheet(tx, as_on);
  // True whenever it is reached, since the assignment fills sheet_; a failed read leaves by
  // exception and the earlier sheet stays.
  return sheet_.has_value();
}

void BalanceSheetWindow::show_built() {
  // A difference is reported but does not hold back the sheet.
  if (!sheet_->opening_difference.is_zero())
    core::show_message({kWrongOpeningTitle,
                        QString(kWrongOpeningText) + QString::fromStdString(sheet_->opening_difference.to_string(2)),
                        core::Icon::Critical},
                       this);
  show_side(g1_, sheet_->liabilities);
  show_side(g2_, sheet_->assets);
  show_closing(g3_, sheet_->under_liabilities);
  show_closing(g4_, sheet_->under_assets);
}

report_window::ReportRequest BalanceSheetWindow::print_request(const QDate& fy_start, const QString& as_on) const {
  return balance_sheet_request(*sheet_, fy_start, as_on);
}

}  // namespace pelm::account_reports
