// Monthly closing balances (`mon_bal`): for the accounts of one ledger group
// (or of every group under a top group), the debits and credits of each
// calendar month of a range of the financial year into `month_bal`, and
// each account's balance at the start of the range into `ledger_op_mon`;
// both books and both trades count. Filled by two grouped statements,
// whatever the number of accounts; printed through acc_rpts/ledger_mon.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "report_window/report_run.h"

namespace pelm::account_reports {

// The months of the year in list order: APR (4) .. MAR (3); a month's
// position is its sort order.
struct MonthItem {
  const char* name;
  int month;
};
const std::vector<MonthItem>& year_months();

struct MonthRange {
  int from = 0, to = 0;  // positions in year_months(), from <= to
  int group = 0;
  bool parent_groups = true;  // the accounts of every group whose parent is `group`
};

// The first day of the month at `position` in the year starting on `fy_start`.
QDate month_start(const QDate& fy_start, int position);

// The statements that make month_bal and ledger_op_mon for a range.
std::vector<report_window::TableSelect> monthly_balances_selects(const MonthRange& range, const QDate& fy_start);
// Makes both tables anew from them.
void fill_monthly_balances(pqxx::transaction_base& tx, const MonthRange& range, const QDate& fy_start);

report_window::ReportRequest monthly_balances_request(const MonthRange& range, const QDate& fy_start, bool laser);

}  // namespace pelm::account_reports
