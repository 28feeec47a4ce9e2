// The balance sheet (`bal_sheet`) as on a date, accounted book: credit
// balances of the liabilities and asset groups on the liabilities side,
// debit balances on the assets side, each under its group; under each side
// the difference in opening balances, the net profit or loss worked out
// from the income and expense groups, and the side's total. Every account
// is read from one grouped statement; an account whose city has no row in
// `city` is listed all the same (with no city), so the sides balance.
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "account_reports/two_sided.h"
#include "report_window/report_run.h"

namespace pelm::account_reports {

inline constexpr const char* kWrongOpeningTitle = "Pelm WRONG DATA";
// Followed by the difference, "##########0.00".
inline constexpr const char* kWrongOpeningText =
    "INCORRECT OPENING BALALCE. VERIFY OPENING BALANCES OF ACCOUNTS. DIFF :=";

struct BalanceSheet {
  Side liabilities, assets;                       // g1, g2: groups, accounts, totals and the grand total
  std::vector<ClosingRow> under_liabilities;      // g3: difference, net profit, total
  std::vector<ClosingRow> under_assets;           // g4: difference, net loss, total
  Money opening_difference;                       // the sum of all opbal
  Money net_result;                               // positive: net profit
};

// The balance sheet as on `as_on` (postings dated on it count).
BalanceSheet build_balance_sheet(pqxx::transaction_base& tx, const QDate& as_on);

// The sides' totals: the grand total rows plus what stands under them.
Money liabilities_total(const BalanceSheet& sheet);
Money assets_total(const BalanceSheet& sheet);

// The print of what is shown (folded groups as their total line), through
// annual_rpts/balance on the fourteen by twelve paper.
report_window::ReportRequest balance_sheet_request(const BalanceSheet& sheet, const QDate& fy_start,
                                                   const QString& as_on_text);

}  // namespace pelm::account_reports
