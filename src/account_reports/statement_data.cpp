// What the statements read; see statement_data.h.
#include "account_reports/statement_data.h"

#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "report_window/report_period.h"

namespace pelm::account_reports {

StatementData read_statement_data(pqxx::transaction_base& tx, const QDate& bound) {
  StatementData data;
  for (const auto& g : tx.exec("select code, name, p_type, eff_pl_act from ledger_grps order by name, code"))
    data.groups.push_back({g[0].as<int>(), core::qtext(g[1]), core::qtext(g[2]), g[3].as<int>()});
  // Balances before the bound, one pass over the day book.
  const auto rows = tx.exec_params(
      "with moves as ("
      "  select m.code, sum(m.amount) as amount"
      "    from daybok d"
      "    cross join lateral (values (d.recact, d.amount), (d.payact, -d.amount)) as m(code, amount)"
      "   where d.unact = 0 and d.vdate < $1::date"
      "   group by m.code)"
      " select a.code, a.type, a.name, coalesce(c.name, ''),"
      "        coalesce(a.opbal, 0) + coalesce(moves.amount, 0)"
      "   from ledger_acts a"
      "   left join city c on c.code = a.city"
      "   left join moves on moves.code = a.code"
      "  order by a.name, a.code",
      report_window::sql_date(bound));
  for (const auto& r : rows)
    data.by_group[r[1].as<int>()].push_back(
        {r[0].as<int>(), r[1].as<int>(), core::qtext(r[2]), core::qtext(r[3]), r[4].as<Money>()});
  data.opening_sum = tx.exec1("select coalesce(sum(opbal), 0) from ledger_acts")[0].as<Money>();
  return data;
}

Money type_balance(const StatementData& data, const QString& upper_type, GroupKind kind) {
  Money sum;
  for (const StatementGroup& g : data.groups) {
    if (g.p_type.toUpper() != upper_type) continue;
    if (kind == GroupKind::Direct && g.eff_pl_act == 0) continue;
    if (auto it = data.by_group.find(g.code); it != data.by_group.end())
      for (const StatementAccount& a : it->second) sum += a.balance;
  }
  return sum;
}

}  // namespace pelm::account_reports
