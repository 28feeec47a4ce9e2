// Monthly closing balances; see monthly_balances.h.
#include "account_reports/monthly_balances.h"

#include "report_window/report_period.h"

namespace pelm::account_reports {

// Builds the two statements behind the monthly balances and the request that prints them. The same
// statements either fill the work tables inside a caller's transaction or travel in the request.
// Months are handled by their place in a list from April to March, which gives the sort order and
// which month_start turns into a date. The opening takes postings before the first day of the
// range and the month table those from that day on, so none falls into both.
const std::vector<MonthItem>& year_months() {
  static const std::vector<MonthItem> months = {{"APR", 4}, {"MAY", 5}, {"JUN", 6}, {"JUL", 7},
                                                {"AUG", 8}, {"SEP", 9}, {"OCT", 10}, {"NOV", 11},
                                                {"DEC", 12}, {"JAN", 1}, {"FEB", 2}, {"MAR", 3}};
  return months;
}

// Only the year of fy_start is used. For a year starting on 1 April 2026, position 0 gives 1 April
// 2026 and position 9 (JAN) gives 1 January 2027. A position outside 0 to 11 makes at() throw.
QDate month_start(const QDate& fy_start, int position) {
  const int month = year_months().at(position).month;
  // April to December lie in the year of the first day, January to March in the next.
  return QDate(month >= 4 ? fy_start.year() : fy_start.year() + 1, month, 1);
}

// Both statements split a posting into two rows, one for recact and one for payact. The month
// table puts the amount under debit for the first and credit for the second; the opening adds the
// first and subtracts the second, so a debit balance is positive.
std::vector<report_window::TableSelect> monthly_balances_selects(const MonthRange& range, const QDate& fy_start) {
  // Both statements start with this text, so $1 has to be the group in each of them.
  const std::string accounts =
      "select a.code, a.opbal from ledger_acts a join ledger_grps g on g.code = a.type where " +
      std::string(range.parent_groups ? "g.parent = $1::int" : "g.code = $1::int");
  const QDate from = month_start(fy_start, range.from);
  // The end is the first day after the last month and is itself excluded. Positions 9 to 11 of the
  // year above run from 1 January up to, but not including, 1 April 2027.
  const QDate end = month_start(fy_start, range.to).addMonths(1);
  // Months of the range: calendar month and its place in the list.
  std::string months_list, places_list;
  // The two lists must grow in step, because unnest pairs them by place: a range of 8 to 9 gives
  // months 12,1 and places 8,9.
  for (int p = range.from; p <= range.to; ++p) {
    if (!months_list.empty()) months_list += ",";
    if (!places_list.empty()) places_list += ",";
    months_list += std::to_string(year_months()[p].month);
    places_list += std::to_string(p);
  }
  const std::string group = std::to_string(range.group);
  // One row per account and month of the range, zero where nothing moved;
  // postings are taken by date inside the range, so a month never mixes
  // two calendar years.
  report_window::TableSelect months{
      report_window::work_table("month_bal"),
      {"code", "month", "sort_month", "rec_amt", "pay_amt"},
      {"with acts as (" + accounts +
           "),"
           " months as (select * from unnest($2::int[], $3::int[]) as m(month, sort_month)),"
           " moves as ("
           "  select m.code, extract(month from d.vdate)::int as month, sum(m.dr) as dr, sum(m.cr) as cr"
           "    from daybok d"
           "    cross join lateral (values (d.recact, d.amount, 0::numeric), (d.payact, 0::numeric, d.amount))"
           "         as m(code, dr, cr)"
           "   where d.vdate >= $4::date and d.vdate < $5::date"
           "     and m.code in (select code from acts)"
           "   group by m.code, extract(month from d.vdate))"
           " select acts.code, months.month, months.sort_month, coalesce(moves.dr, 0), coalesce(moves.cr, 0)"
           "   from acts cross join months"
           "   left join moves on moves.code = acts.code and moves.month = months.month",
       {group, "{" + months_list + "}", "{" + places_list + "}", report_window::sql_date(from),
        report_window::sql_date(end)}}};
  // The opening: opbal and every posting before the first month.
  report_window::TableSelect openings{
      report_window::work_table("ledger_op_mon"),
      {"act", "opbal", "grp"},
      {"with acts as (" + accounts +
           "),"
           " moves as ("
           "  select m.code, sum(m.amount) as amount"
           "    from daybok d"
           "    cross join lateral (values (d.recact, d.amount), (d.payact, -d.amount)) as m(code, amount)"
           "   where d.vdate < $2::date and m.code in (select code from acts)"
           "   group by m.code)"
           " select acts.code, coalesce(acts.opbal, 0) + coalesce(moves.amount, 0), $1::int"
           "   from acts left join moves on moves.code = acts.code",
       {group, report_window::sql_date(from)}}};
  return {months, openings};
}

// Works in the caller's transaction and leaves the commit to the caller.
void fill_monthly_balances(pqxx::transaction_base& tx, const MonthRange& range, const QDate& fy_start) {
  for (const auto& select : monthly_balances_selects(range, fy_start)) report_window::create_work_table_as(tx, select);
}

// No statement runs here; the request only carries them.
report_window::ReportRequest monthly_balances_request(const MonthRange& range, const QDate& fy_start, bool laser) {
  report_window::ReportRequest r{"acc_rpts", "ledger_mon", laser};
  r.formulas = {{"hd1", report::Value::of_text("Monthly Transactions and Balances")}};
  r.paper = laser ? "eight_by_thirteen" : "ten_by_twelve";
  r.selects = monthly_balances_selects(range, fy_start);
  return r;
}

}  // namespace pelm::account_reports
