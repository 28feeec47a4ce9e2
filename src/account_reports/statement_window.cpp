// The date row, SHOW and PRINT of the two-sided statements; see report_windows.h.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "account_reports/report_windows.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "platform/db/retry.h"

namespace pelm::account_reports {

// Takes a dated statement from SHOW to print. show_statement drops the old figures, checks the
// date, has the subclass build its statement and fill its grids, and then turns PRINT on. built_
// and as_on_text_ carry the result to print_statement, so the print bears the date that was shown
// even if the box was edited later. A subclass must call date_row before these methods run,
// because it creates the box and button they use.
StatementWindow::StatementWindow(pqxx::connection& conn, const QString& name, const QString& caption, QWidget* parent)
    : ReportWindow(conn, name, caption, parent) {
  core::maximise_on_activation(this);
}

QHBoxLayout* StatementWindow::date_row(const QDate& initial) {
  auto* top = new QHBoxLayout;
  as_on_ = add_date_box("tex", initial, report_window::DateErrors::Silent);
  if (!initial.isValid()) as_on_->clear();  // no date until the user types one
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
  connect(show, &QPushButton::clicked, this, [this] { show_statement(); });
  connect(print_, &QPushButton::clicked, this, [this] { print_statement(); });
  return top;
}

bool StatementWindow::show_statement() {
  // Reset before anything can fail, so a wrong date or an exception leaves PRINT off.
  print_->setEnabled(false);
  built_ = false;
  clear_statement();
  const auto as_on = checked_date(as_on_);  // silent: nothing shown for a wrong date
  if (as_on) {
    try {
      db::BoundedRead tx(conn());
      built_ = build(tx, *as_on);
    } catch (const std::exception& e) {
      report_window::report_failed(e, this);
    }
  }
  if (built_) {
    as_on_text_ = as_on_->text();
    // The read has ended by now; the grids are filled from what build stored.
    show_built();
    print_->setEnabled(true);
  }
  as_on_->setFocus();
  return built_;
}

bool StatementWindow::print_statement() {
  if (!built_) return false;
  const bool ok = run_report(print_request(year().start, as_on_text_));
  as_on_->setFocus();
  return ok;
}

}  // namespace pelm::account_reports
