// The trading and profit and loss account (`trading`) as on a date,
// accounted book, in two-sided form. Groups of the Expense and Income types
// are direct (eff_pl_act other than 0: the trading account) or indirect
// (0: the profit and loss account). Debit balances stand on the expense
// side, credit balances on the income side. The gross result closes the
// trading account and is brought forward into the profit and loss account;
// the net result counts every Expense and Income group. Stock is not valued
// here: every figure is a ledger balance, read from one grouped statement.
// An account whose city has no row in `city` is listed with no city.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "account_reports/two_sided.h"
#include "report_window/report_run.h"

namespace pelm::account_reports {

struct TradingAccount {
  Side direct_debits, direct_credits;        // g1, g2
  std::vector<ClosingRow> g3, g4;            // empty, gross profit / loss, "TOTAL ( DIRECT )"
  Side indirect_debits, indirect_credits;    // g5, g6 (a brought-forward gross result first)
  std::vector<ClosingRow> g7, g8;            // empty, net profit / loss, "TOTAL"
  Money gross_result;                        // positive: gross profit
  Money net_result;                          // positive: net profit
};

TradingAccount build_trading_account(pqxx::transaction_base& tx, const QDate& as_on);

// The print of what is shown: the trading part, its closing lines, the
// profit and loss part, its closing lines, into `trading`, through
// annual_rpts/profit on the fourteen by twelve paper.
report_window::ReportRequest trading_request(const TradingAccount& account, const QDate& fy_start,
                                             const QString& as_on_text);

}  // namespace pelm::account_reports
