// The balance sheet; see balance_sheet.h.
#include "account_reports/balance_sheet.h"

#include "account_reports/statement_data.h"
#include "report_window/report_period.h"

namespace pelm::account_reports {
namespace {

// Sorts account balances onto two sides and closes both with totals that should agree.
// build_balance_sheet reads one statement, runs fill_side over it for credit and then for debit
// balances, and puts the opening difference and the result under the sides. The TOTAL rows must
// come last, because liabilities_total and assets_total take the last closing row and its amount.
// balance_sheet_request turns a finished sheet into print lines.
enum class Sign { Credit, Debit };

// The liabilities groups, then the asset groups, each numbered from 1; of
// each group the accounts whose balance has the side's sign.
void fill_side(Side& side, const StatementData& data, Sign sign, const QString& grand_total_name) {
  for (const char* type : {"Liabilities", "Asset"}) {
    int number = 0;
    for (const StatementGroup& g : data.groups) {
      if (g.p_type != type) continue;
      // Counted before the accounts are filtered, so a group bears the same number on both sides
      // even when one side has no account of it.
      ++number;
      std::vector<SideRow> accounts;
      if (auto it = data.by_group.find(g.code); it != data.by_group.end())
        for (const StatementAccount& a : it->second) {
          // A zero balance is left off both sides. Of -500, 0 and 200, the credit side takes 500
          // and the debit side 200.
          if (sign == Sign::Credit ? !a.balance.is_negative() : (a.balance.is_negative() || a.balance.is_zero()))
            continue;
          SideRow row;
          row.name = a.name.toUpper();
          row.city = a.city.toUpper();
          row.amount = a.balance.abs();
          row.code = a.code;
          accounts.push_back(row);
        }
      add_group(side, g.name, number, accounts);
    }
  }
  side.rows.push_back({RowKind::SideTotal, grand_total_name, {}, side.counted_total()});
}

Money amount_of(const std::vector<ClosingRow>& rows) {
  Money sum;
  for (const ClosingRow& r : rows) sum += r.amount.value_or(Money());
  return sum;
}

}  // namespace

BalanceSheet build_balance_sheet(pqxx::transaction_base& tx, const QDate& as_on) {
  const StatementData data = read_statement_data(tx, as_on.addDays(1));
  BalanceSheet sheet;
  sheet.opening_difference = data.opening_sum;
  fill_side(sheet.liabilities, data, Sign::Credit, "TOTAL LIABILITEIS");
  fill_side(sheet.assets, data, Sign::Debit, "TOTAL ASSETS");
  // The income groups' credit balance less the expense groups' debit balance.
  sheet.net_result = -(type_balance(data, "INCOME", GroupKind::Any) + type_balance(data, "EXPENSE", GroupKind::Any));

  const Money diff = sheet.opening_difference, result = sheet.net_result;
  auto& g3 = sheet.under_liabilities;
  auto& g4 = sheet.under_assets;
  // Debit balances exceed credit balances by the opening difference plus the profit, so both go
  // under the liabilities when positive: assets 1000 against liabilities 700, difference 100 and
  // profit 200. The empty rows keep TOTAL third in both lists.
  g3.push_back(diff > Money() ? ClosingRow{"DIFF IN OPENING BALANCE", diff} : ClosingRow{});
  g3.push_back(result > Money() ? ClosingRow{"NET PROFIT", result} : ClosingRow{});
  g4.push_back(diff < Money() ? ClosingRow{"DIFF IN OPENING BALANCE", -diff} : ClosingRow{});
  g4.push_back(result < Money() ? ClosingRow{"NET LOSS", -result} : ClosingRow{});
  // The amount is summed before the row is appended, so TOTAL does not count itself.
  g3.push_back({"TOTAL", sheet.liabilities.counted_total() + amount_of(g3)});
  g4.push_back({"TOTAL", sheet.assets.counted_total() + amount_of(g4)});
  return sheet;
}

Money liabilities_total(const BalanceSheet& sheet) { return *sheet.under_liabilities.back().amount; }
Money assets_total(const BalanceSheet& sheet) { return *sheet.under_assets.back().amount; }

report_window::ReportRequest balance_sheet_request(const BalanceSheet& sheet, const QDate& fy_start,
                                                   const QString& as_on_text) {
  report_window::ReportRequest r{"annual_rpts", "balance", false};
  r.formulas = {{"hd1", report::Value::of_text(("From  " + report_window::box_text(fy_start) + "  To  " + as_on_text)
                                                   .toStdString())}};
  r.paper = "fourteen_by_twelve";
  r.tables = {report_window::work_table("bal_sheet")};
  // The lines are made now, from what the window shows.
  PrintCounters counters;
  const auto lines = pair_section(sheet.liabilities, sheet.assets, sheet.under_liabilities, sheet.under_assets,
                                  counters);
  // The lines are captured by value, so the fill can run after the sheet has changed or gone.
  r.fill = [lines](pqxx::work& tx, const report_window::Progress&) { write_print_lines(tx, "bal_sheet", lines); };
  return r;
}

}  // namespace pelm::account_reports
