// The balance sheet and the trading and profit and loss account on the
// fixed day book: figures exact to the paisa, both sides equal, the
// account without a city listed, folding and the paired print lines.
#include <gtest/gtest.h>

#include "account_reports/balance_sheet.h"
#include "account_reports/trading_account.h"
#include "day_book_fixture.h"
#include "platform/money/money_sql.h"
#include "report_window/report_run.h"

namespace pelm::account_reports {
namespace {

using test::kYearEnd;
using test::kYearStart;

Money rs(const char* text) { return *Money::parse(text); }

const SideRow* find_row(const Side& side, const QString& name) {
  for (const SideRow& r : side.rows)
    if (r.name == name) return &r;
  return nullptr;
}

const SideRow* find_account(const Side& side, int code) {
  for (const SideRow& r : side.rows)
    if (r.kind == RowKind::Account && r.code == code) return &r;
  return nullptr;
}

QString closing_text(const std::vector<ClosingRow>& rows) {
  QString out;
  for (const ClosingRow& r : rows)
    out += r.name + "=" + (r.amount ? QString::fromStdString(r.amount->to_string(2)) : "") + ";";
  return out;
}

class Statements : public test::DayBookTest {};

TEST_F(Statements, BalanceSheetBalancesWithTheNetResult) {
  pqxx::work tx(conn());
  const BalanceSheet s = build_balance_sheet(tx, kYearEnd);
  EXPECT_EQ(s.net_result, rs("5649.10"));
  EXPECT_EQ(s.opening_difference, Money());
  EXPECT_EQ(closing_text(s.under_liabilities), "=;NET PROFIT=5649.10;TOTAL=34649.60;");
  EXPECT_EQ(closing_text(s.under_assets), "=;=;TOTAL=34649.60;");
  // Liabilities: the credit balances of the liabilities and asset groups.
  EXPECT_EQ(*find_row(s.liabilities, "CAPITAL")->amount, rs("25000.00"));
  EXPECT_EQ(*find_row(s.liabilities, "BETA SUPPLIERS")->amount, rs("4000.50"));
  EXPECT_EQ(*find_row(s.liabilities, "TOTAL LIABILITEIS")->amount, rs("29000.50"));
  // Assets, the account whose city has no row among them.
  const SideRow* gamma = find_row(s.assets, "GAMMA STORES");
  ASSERT_NE(gamma, nullptr);
  EXPECT_EQ(*gamma->amount, rs("3000.00"));
  EXPECT_EQ(gamma->city, "");
  EXPECT_EQ(find_row(s.assets, "ALPHA TRADERS")->city, "PUNE");
  EXPECT_EQ(*find_row(s.assets, "TOTAL FOR SUNDRY DEBTORS")->amount, rs("10000.25"));
  EXPECT_EQ(*find_row(s.assets, "TOTAL ASSETS")->amount, rs("34649.60"));
  // Income and expense accounts and zero balances stand on neither side.
  EXPECT_EQ(find_row(s.assets, "RENT"), nullptr);
  EXPECT_EQ(find_row(s.liabilities, "RENT"), nullptr);
  EXPECT_EQ(find_row(s.assets, "CASH-IN-HAND")->kind, RowKind::Group);
}

TEST_F(Statements, BalanceSheetAsOnADateAndWithWrongOpenings) {
  // A credit balance of an asset account goes to the liabilities, under its group.
  post("2026-07-01", 1, 203, "8000.00");
  exec_params("update ledger_acts set opbal = opbal + $2::numeric where code = $1", 202, "250.00");
  pqxx::work tx(conn());
  const BalanceSheet s = build_balance_sheet(tx, QDate(2026, 7, 1));
  EXPECT_EQ(s.opening_difference, rs("250.00"));
  const SideRow* alpha = find_row(s.liabilities, "ALPHA TRADERS");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(*alpha->amount, rs("999.75"));  // 12000.25 - 5000 - 8000
  EXPECT_NE(find_row(s.liabilities, "SUNDRY DEBTORS"), nullptr);
  EXPECT_EQ(closing_text(s.under_liabilities).left(31), "DIFF IN OPENING BALANCE=250.00;");
  EXPECT_EQ(liabilities_total(s), assets_total(s));
  // Net result on 01/07: sales 15000.25, interest 250.10, purchase 8000.50, rent 1500.75.
  EXPECT_EQ(s.net_result, rs("5749.10"));
}

TEST_F(Statements, NetLossGoesUnderTheAssets) {
  post("2026-08-01", 205, 1, "10000.00");
  pqxx::work tx(conn());
  const BalanceSheet s = build_balance_sheet(tx, kYearEnd);
  EXPECT_EQ(s.net_result, rs("-4350.90"));
  EXPECT_EQ(closing_text(s.under_assets).mid(0, 22), "=;NET LOSS=4350.90;TOT");
  EXPECT_EQ(liabilities_total(s), assets_total(s));
}

TEST_F(Statements, TradingAccountGrossAndNetResult) {
  pqxx::work tx(conn());
  const TradingAccount t = build_trading_account(tx, kYearEnd);
  EXPECT_EQ(t.gross_result, rs("6999.75"));
  EXPECT_EQ(t.net_result, rs("5649.10"));
  EXPECT_EQ(*find_account(t.direct_debits, 16)->amount, rs("8000.50"));
  EXPECT_EQ(*find_account(t.direct_credits, 2)->amount, rs("15000.25"));
  EXPECT_EQ(closing_text(t.g3), "=;GROSS PROFIT=6999.75;TOTAL ( DIRECT )=15000.25;");
  EXPECT_EQ(closing_text(t.g4), "=;=;TOTAL ( DIRECT )=15000.25;");
  // The gross profit heads the income side of the profit and loss account.
  ASSERT_FALSE(t.indirect_credits.rows.empty());
  EXPECT_EQ(t.indirect_credits.rows.front().name, "GROSS PROFIT BROUGHT FORWARD");
  EXPECT_EQ(*find_row(t.indirect_credits, "TOTAL INCOME ( INDIRECT )")->amount, rs("7249.85"));
  EXPECT_EQ(*find_row(t.indirect_debits, "TOTAL EXPENSE ( INDIRECT )")->amount, rs("1600.75"));
  EXPECT_EQ(closing_text(t.g7), "=;NET PROFIT=5649.10;TOTAL=22250.10;");
  EXPECT_EQ(closing_text(t.g8), "=;=;TOTAL=22250.10;");
}

TEST_F(Statements, AnIncomeAccountInDebitStandsOnTheExpenseSide) {
  post("2026-09-01", 206, 1, "300.00");  // interest paid back: 49.90 Dr
  pqxx::work tx(conn());
  const TradingAccount t = build_trading_account(tx, kYearEnd);
  const SideRow* interest = find_row(t.indirect_debits, "INTEREST RECEIVED");
  ASSERT_NE(interest, nullptr);
  EXPECT_EQ(*interest->amount, rs("49.90"));
  EXPECT_EQ(find_row(t.indirect_credits, "INTEREST RECEIVED"), nullptr);
  EXPECT_EQ(*t.g7.back().amount, *t.g8.back().amount);
}

TEST_F(Statements, FoldingHidesAGroupsAccountsAndThePrintPairsTheVisibleRows) {
  pqxx::work tx(conn());
  BalanceSheet s = build_balance_sheet(tx, kYearEnd);
  // Fold the assets' Sundry Debtors.
  int debtors = -1;
  for (int i = 0; i < static_cast<int>(s.assets.rows.size()); ++i)
    if (s.assets.rows[i].name == "SUNDRY DEBTORS") debtors = i;
  ASSERT_GE(debtors, 0);
  EXPECT_FALSE(s.assets.toggle(debtors + 1));  // an account row: nothing
  ASSERT_TRUE(s.assets.toggle(debtors));
  EXPECT_EQ(s.assets.rows[debtors].mark(), "-");
  EXPECT_TRUE(s.assets.rows[debtors + 1].hidden);
  EXPECT_TRUE(s.assets.rows[debtors + 2].hidden);
  EXPECT_FALSE(s.assets.rows[debtors + 3].hidden);  // its total

  PrintCounters counters;
  const auto lines = pair_section(s.liabilities, s.assets, s.under_liabilities, s.under_assets, counters);
  // Visible: liabilities 2 groups x 3 rows + grand total = 7; assets 2 open
  // groups x 3 + the folded group's total + grand total = 8; then 3 closing lines.
  ASSERT_EQ(lines.size(), 11u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].sl_no, static_cast<int>(i) + 1);
  EXPECT_EQ(lines[7].left_name, "");
  EXPECT_EQ(lines[10].grid_id, 1);
  EXPECT_EQ(lines[10].left_name, "TOTAL");
  EXPECT_EQ(lines[10].right_amount, rs("34649.60"));
  int shown_debtor_lines = 0, folded_total_grp = 99;
  for (const PrintLine& l : lines) {
    if (l.right_name == "ALPHA TRADERS" || l.right_name == "GAMMA STORES" || l.right_name == "SUNDRY DEBTORS")
      ++shown_debtor_lines;
    if (l.right_name == "TOTAL FOR SUNDRY DEBTORS") folded_total_grp = l.right_grp;
  }
  EXPECT_EQ(shown_debtor_lines, 0);
  // The folded group took no number: its total carries the previous group's mark.
  EXPECT_EQ(folded_total_grp, -2);
}

TEST_F(Statements, TradingPrintNumbersItsSectionsWithoutOverlap) {
  pqxx::work tx(conn());
  const TradingAccount t = build_trading_account(tx, kYearEnd);
  const report_window::ReportRequest r = trading_request(t, kYearStart, "31/03/27");
  tx.abort();
  const report::ReportData data = report_window::build_report(conn(), r, "Firm", {}, PELM_REPORTS_DIR);
  pqxx::work check(conn());
  EXPECT_EQ(check.exec1("select count(*) - count(distinct sl_no) from trading")[0].as<int>(), 0);
  EXPECT_EQ(check.exec1("select max(sl_no) - count(*) from trading")[0].as<int>(), 0);
  EXPECT_EQ(check.exec1("select count(*) from trading where grid_id = 1")[0].as<int>(), 6);
  EXPECT_EQ(check.exec1("select sum(left_amount) from trading where left_name = 'NET PROFIT'")[0].as<Money>(),
            rs("5649.10"));
  EXPECT_EQ(data.formulas.at("hd1").text, "From  01/04/26  To  31/03/27");
  EXPECT_EQ(data.definition.paper, "fourteen_by_twelve");
}

}  // namespace
}  // namespace pelm::account_reports
