// The trading and profit and loss account; see trading_account.h.
#include "account_reports/trading_account.h"

#include "account_reports/statement_data.h"
#include "report_window/report_period.h"

namespace pelm::account_reports {
namespace {

enum class Sign { Debit, Credit };
enum class Kind { Direct, Indirect };

bool is_kind(const StatementGroup& g, Kind kind) {
  // Groups that affect gross profit hold 1 (or -1, the yes of older data files).
  return kind == Kind::Direct ? g.eff_pl_act != 0 : g.eff_pl_act == 0;
}

// The sections of one side: the groups of `first` then of `second` (types
// as stored), each numbered from 1, with the accounts of the side's sign.
void list_side(Side& side, const StatementData& data, Kind kind, Sign sign, const char* first, const char* second) {
  for (const char* type : {first, second}) {
    int number = 0;
    for (const StatementGroup& g : data.groups) {
      if (g.p_type != type || !is_kind(g, kind)) continue;
      ++number;
      std::vector<SideRow> accounts;
      if (auto it = data.by_group.find(g.code); it != data.by_group.end())
        for (const StatementAccount& a : it->second) {
          const bool listed = sign == Sign::Debit ? a.balance > Money() : a.balance < Money();
          if (!listed) continue;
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
}

SideRow side_total(const Side& side, const QString& caption) {
  return {RowKind::SideTotal, caption, {}, side.counted_total()};
}

SideRow brought_forward(const QString& caption, Money amount) {
  return {RowKind::BroughtForward, caption, {}, amount};
}

// Row 1 empty, row 2 the result of this side (or empty), row 3 the total.
std::vector<ClosingRow> closing(const Side& side, std::optional<ClosingRow> result, const QString& caption,
                                Money carried) {
  Money total = side.counted_total() + carried;
  if (result) total += *result->amount;
  return {ClosingRow{}, result.value_or(ClosingRow{}), ClosingRow{caption, total}};
}

}  // namespace

TradingAccount build_trading_account(pqxx::transaction_base& tx, const QDate& as_on) {
  const StatementData data = read_statement_data(tx, as_on.addDays(1));
  TradingAccount t;
  t.gross_result =
      -(type_balance(data, "INCOME", GroupKind::Direct) + type_balance(data, "EXPENSE", GroupKind::Direct));
  t.net_result = -(type_balance(data, "INCOME", GroupKind::Any) + type_balance(data, "EXPENSE", GroupKind::Any));
  const Money gross = t.gross_result, net = t.net_result;

  // Trading account; the gross result goes forward to the head of the
  // profit and loss side that receives it.
  list_side(t.direct_credits, data, Kind::Direct, Sign::Credit, "Income", "Expense");
  std::optional<ClosingRow> gross_loss;
  if (gross < Money()) {
    gross_loss = ClosingRow{"GROSS LOSS", -gross};
    t.indirect_debits.rows.push_back(brought_forward("GROSS LOSS BROUGHT FORWARD", -gross));
  }
  t.direct_credits.rows.push_back(side_total(t.direct_credits, "TOTAL INCOME ( DIRECT )"));
  t.g4 = closing(t.direct_credits, gross_loss, "TOTAL ( DIRECT )", Money());

  list_side(t.direct_debits, data, Kind::Direct, Sign::Debit, "Expense", "Income");
  std::optional<ClosingRow> gross_profit;
  if (gross > Money()) {
    gross_profit = ClosingRow{"GROSS PROFIT", gross};
    t.indirect_credits.rows.push_back(brought_forward("GROSS PROFIT BROUGHT FORWARD", gross));
  }
  t.direct_debits.rows.push_back(side_total(t.direct_debits, "TOTAL EXPENSE ( DIRECT )"));
  t.g3 = closing(t.direct_debits, gross_profit, "TOTAL ( DIRECT )", Money());

  // Profit and loss account; its totals carry the trading account's.
  list_side(t.indirect_debits, data, Kind::Indirect, Sign::Debit, "Expense", "Income");
  t.indirect_debits.rows.push_back(side_total(t.indirect_debits, "TOTAL EXPENSE ( INDIRECT )"));
  std::optional<ClosingRow> net_profit;
  if (net > Money()) net_profit = ClosingRow{"NET PROFIT", net};
  t.g7 = closing(t.indirect_debits, net_profit, "TOTAL", *t.g3.back().amount);

  list_side(t.indirect_credits, data, Kind::Indirect, Sign::Credit, "Income", "Expense");
  t.indirect_credits.rows.push_back(side_total(t.indirect_credits, "TOTAL INCOME ( INDIRECT )"));
  std::optional<ClosingRow> net_loss;
  if (net < Money()) net_loss = ClosingRow{"NET LOSS", -net};
  t.g8 = closing(t.indirect_credits, net_loss, "TOTAL", *t.g4.back().amount);
  return t;
}

report_window::ReportRequest trading_request(const TradingAccount& t, const QDate& fy_start,
                                             const QString& as_on_text) {
  report_window::ReportRequest r{"annual_rpts", "profit", false};
  r.formulas = {{"hd1", report::Value::of_text(("From  " + report_window::box_text(fy_start) + "  To  " + as_on_text)
                                                   .toStdString())}};
  r.paper = "fourteen_by_twelve";
  r.tables = {report_window::work_table("trading")};
  // Group marks run on through both parts; line numbers follow on without
  // gaps or overlaps.
  PrintCounters counters;
  auto lines = pair_section(t.direct_debits, t.direct_credits, t.g3, t.g4, counters);
  const auto pl = pair_section(t.indirect_debits, t.indirect_credits, t.g7, t.g8, counters);
  lines.insert(lines.end(), pl.begin(), pl.end());
  r.fill = [lines](pqxx::work& tx, const report_window::Progress&) { write_print_lines(tx, "trading", lines); };
  return r;
}

}  // namespace pelm::account_reports
