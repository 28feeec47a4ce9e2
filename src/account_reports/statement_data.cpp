// What the statements read; see statement_data.h.
#include "account_reports/statement_data.h"

#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "report_window/report_period.h"

namespace pelm::account_reports {

// Loads the groups, the accounts with their signed balances and the sum of the openings through
// one transaction, so that a statement can be worked out in memory; type_balance then sums from
// that structure without another query. The bound itself is excluded (vdate < bound), so a caller
// that wants a day included passes the day after it. Debits add and credits subtract: an opening
// of 100 with debits of 50 and credits of 30 gives 120.
StatementData read_statement_data(pqxx::transaction_base& tx, const QDate& bound) {
  StatementData data;
  for (const auto& g : tx.exec("select code, name, p_type, eff_pl_act from ledger_grps order by name, code"))
    data.groups.push_back({g[0].as<int>(), core::qtext(g[1]), core::qtext(g[2]), g[3].as<int>()});
  // Balances before the bound: the debits and the credits of every account,
  // each one grouped pass over the day book.
  const auto rows = tx.exec_params(
      "with dr as (select recact as code, sum(amount) as amount from daybok"
      "            where unact = 0 and vdate < $1::date group by recact),"
      "     cr as (select payact as code, sum(amount) as amount from daybok"
      "            where unact = 0 and vdate < $1::date group by payact)"
      " select a.code, a.type, a.name, coalesce(c.name, ''),"
      "        coalesce(a.opbal, 0) + coalesce(dr.amount, 0) - coalesce(cr.amount, 0)"
      "   from ledger_acts a"
      "   left join city c on c.code = a.city"
      "   left join dr on dr.code = a.code"
      "   left join cr on cr.code = a.code"
      "  order by a.name, a.code",
      report_window::sql_date(bound));
  // Rows arrive sorted by name and code, so appending keeps the accounts of a group in that order.
  for (const auto& r : rows)
    data.by_group[r[1].as<int>()].push_back(
        {r[0].as<int>(), r[1].as<int>(), core::qtext(r[2]), core::qtext(r[3]), r[4].as<Money>()});
  data.opening_sum = tx.exec1("select coalesce(sum(opbal), 0) from ledger_acts")[0].as<Money>();
  return data;
}

// `upper_type` must already be in upper case, as only the stored type is converted. A group
// without accounts has no entry in by_group and adds nothing.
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
