// `trading`: the trading and profit and loss account as on a date, the
// expense side beside the income side; groups fold and unfold; PRINT
// prints what is shown.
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

TradingWindow::TradingWindow(pqxx::connection& conn, QWidget* parent)
    : ReportWindow(conn, "trading", "Tading / P & L Account", parent) {
  core::maximise_on_activation(this);
  auto* layout = new QGridLayout(this);
  auto* heading = new QLabel("Trading / Profit And Loss Account", this);
  heading->setObjectName("Label1");
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  heading->setFont(f);
  layout->addWidget(heading, 0, 0, 1, 2, Qt::AlignCenter);
  auto* top = new QHBoxLayout;
  as_on_ = add_date_box("tex", QDate(), report_window::DateErrors::Silent);
  as_on_->clear();  // no date until the user types one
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
  layout->addLayout(top, 1, 0, 1, 2);
  layout->addWidget(new QLabel("Expense", this), 2, 0);
  layout->addWidget(new QLabel("Income", this), 2, 1);
  for (int i = 0; i < 8; ++i) {
    const QString name = QString("g%1").arg(i + 1);
    const bool closing = (i / 2) % 2 == 1;  // g3, g4, g7, g8
    grids_[i] = closing ? make_closing_grid(name, this) : make_side_grid(name, this);
    layout->addWidget(grids_[i], 3 + i / 2, i % 2);
  }
  layout->addWidget(progress_bar(), 7, 0, 1, 2);
  setMinimumSize(900, 640);
  connect(show, &QPushButton::clicked, this, [this] { show_account(); });
  connect(print_, &QPushButton::clicked, this, [this] { print_account(); });
  fold_on_press(grids_[0], [this] { return account_ ? &account_->direct_debits : nullptr; });
  fold_on_press(grids_[1], [this] { return account_ ? &account_->direct_credits : nullptr; });
  fold_on_press(grids_[4], [this] { return account_ ? &account_->indirect_debits : nullptr; });
  fold_on_press(grids_[5], [this] { return account_ ? &account_->indirect_credits : nullptr; });
}

void TradingWindow::clear_all() {
  for (QTableWidget* g : grids_) clear_grid(g);
}

bool TradingWindow::show_account() {
  print_->setEnabled(false);
  account_.reset();
  clear_all();
  const auto as_on = checked_date(as_on_);  // silent: nothing shown for a wrong date
  if (as_on) {
    try {
      pqxx::read_transaction tx(conn());
      account_ = build_trading_account(tx, *as_on);
    } catch (const std::exception& e) {
      core::fail(report_window::kReportErrorTitle, report_window::kReportFailed, QString::fromUtf8(e.what()), this);
    }
  }
  if (account_) {
    as_on_text_ = as_on_->text();
    show_side(grids_[0], account_->direct_debits);
    show_side(grids_[1], account_->direct_credits);
    show_closing(grids_[2], account_->g3);
    show_closing(grids_[3], account_->g4);
    show_side(grids_[4], account_->indirect_debits);
    show_side(grids_[5], account_->indirect_credits);
    show_closing(grids_[6], account_->g7);
    show_closing(grids_[7], account_->g8);
    print_->setEnabled(true);
  }
  as_on_->setFocus();
  return account_.has_value();
}

bool TradingWindow::print_account() {
  if (!account_) return false;
  const bool ok = run_report(trading_request(*account_, year().start, as_on_text_));
  as_on_->setFocus();
  return ok;
}

}  // namespace pelm::account_reports
