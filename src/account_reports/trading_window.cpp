// `trading`: the trading and profit and loss account as on a date, the
// expense side beside the income side; groups fold and unfold; PRINT
// prints what is shown.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include "account_reports/report_windows.h"
#include "account_reports/statement_grid.h"

namespace pelm::account_reports {

// Lays out eight grids in four rows, expense on the left and income on the right, and holds the
// account they show. The base window drives the rest: clear_statement empties account and grids,
// build reads new figures, show_built paints them, and print_request passes the same account to
// the print. The fold callbacks look up account_ at each press, because SHOW replaces it and it is
// empty before the first one.
TradingWindow::TradingWindow(pqxx::connection& conn, QWidget* parent)
    : StatementWindow(conn, "trading", "Tading / P & L Account", parent) {
  auto* layout = new QGridLayout(this);
  auto* heading = new QLabel("Trading / Profit And Loss Account", this);
  heading->setObjectName("Label1");
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  heading->setFont(f);
  layout->addWidget(heading, 0, 0, 1, 2, Qt::AlignCenter);
  layout->addLayout(date_row(QDate()), 1, 0, 1, 2);
  layout->addWidget(new QLabel("Expense", this), 2, 0);
  layout->addWidget(new QLabel("Income", this), 2, 1);
  for (int i = 0; i < 8; ++i) {
    const QString name = QString("g%1").arg(i + 1);
    // Pairs of grids alternate between side and closing. For i = 5, i / 2 is 2, so g6 is a side
    // grid at row 5, column 1; for i = 6 it is 3, so g7 is a closing grid at row 6, column 0.
    const bool closing = (i / 2) % 2 == 1;  // g3, g4, g7, g8
    grids_[i] = closing ? make_closing_grid(name, this) : make_side_grid(name, this);
    layout->addWidget(grids_[i], 3 + i / 2, i % 2);
  }
  layout->addWidget(progress_bar(), 7, 0, 1, 2);
  setMinimumSize(900, 640);
  fold_on_press(grids_[0], [this] { return account_ ? &account_->direct_debits : nullptr; });
  fold_on_press(grids_[1], [this] { return account_ ? &account_->direct_credits : nullptr; });
  fold_on_press(grids_[4], [this] { return account_ ? &account_->indirect_debits : nullptr; });
  fold_on_press(grids_[5], [this] { return account_ ? &account_->indirect_credits : nullptr; });
}

void TradingWindow::clear_statement() {
  account_.reset();
  for (QTableWidget* g : grids_) clear_grid(g);
}

bool TradingWindow::build(pqxx::read_transaction& tx, const QDate& as_on) {
  // An exception leaves account_ empty, as show_statement has already called clear_statement.
  // Without one there is always an account, even if its sides list no accounts.
  account_ = build_trading_account(tx, as_on);
  return account_.has_value();
}

// Needs a built account: show_statement calls this after build has returned true. The indexes
// follow the order g1 to g8 set in the constructor.
void TradingWindow::show_built() {
  show_side(grids_[0], account_->direct_debits);
  show_side(grids_[1], account_->direct_credits);
  show_closing(grids_[2], account_->g3);
  show_closing(grids_[3], account_->g4);
  show_side(grids_[4], account_->indirect_debits);
  show_side(grids_[5], account_->indirect_credits);
  show_closing(grids_[6], account_->g7);
  show_closing(grids_[7], account_->g8);
}

report_window::ReportRequest TradingWindow::print_request(const QDate& fy_start, const QString& as_on) const {
  return trading_request(*account_, fy_start, as_on);
}

}  // namespace pelm::account_reports
