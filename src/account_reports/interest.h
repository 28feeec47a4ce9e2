// The interest report (`int_rpt`): simple interest on the running balance
// of one account over a period, both books. The opening is the balance
// before the from date; then one row per day with postings of the account
// that fall due (a posting without a due date falls due on its own date)
// before the day after the to date: dated on the day itself when it has
// credits, else on its latest due date; a closing row on the to date unless
// the last row is on it. Each row's interest is rate / 100 x the previous
// row's balance x the days since the previous row / the length of the
// financial year in days (365, or 366 with a 29 February), rounded to the
// paisa. Printing writes the shown rows into trial_bal under the account
// they were made for.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "platform/money/money.h"
#include "report_window/report_run.h"

namespace pelm::account_reports {

struct InterestRow {
  QDate date;  // the from date on the opening row
  bool opening = false;
  Money debit, credit;
  Money balance;  // after the row, debit positive
  int days = 0;
  Money interest;
};

struct InterestRun {
  int account = 0;
  QString account_name;
  QDate from, to;
  Percent rate;
  int year_days = 365;
  std::vector<InterestRow> rows;  // the opening first
  Money total;                    // of the interest of every row after the opening
};

// Days from the first to the last day of the open financial year, both counted.
int financial_year_days(pqxx::transaction_base& tx);

// rate / 100 x balance x days / year_days, rounded half away from zero to the paisa.
Money interest_of(Money balance, Percent rate, int days, int year_days);

InterestRun run_interest(pqxx::transaction_base& tx, int account, const QDate& from, const QDate& to, Percent rate,
                         int year_days);

// "Total Int Amt is Rs. " and the total; empty when the run has only its opening.
QString interest_total_text(const InterestRun& run);

// The print of the run through acc_rpts/int.
report_window::ReportRequest interest_request(const InterestRun& run);

}  // namespace pelm::account_reports
