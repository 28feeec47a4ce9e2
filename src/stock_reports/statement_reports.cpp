// The manufacturer-wise stock statement; see statement_reports.h.
#include "stock_reports/statement_reports.h"

#include "report_window/work_table.h"

namespace pelm::stock_reports {
namespace {

using report::Value;
using report_window::sql_date;

Money money_of(const pqxx::field& f) { return f.is_null() ? Money() : Money::parse(f.c_str()).value_or(Money()); }

// The makers as a bound array: "{1,2,3}".
std::string int_array(const std::vector<int>& values) {
  std::string s = "{";
  for (std::size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + std::to_string(values[i]);
  return s + "}";
}

// Every figure of a product in one pass over its lots and one over its
// lines. $2 from, $3 the day after to, $4/$5 the status range, $6/$7 the
// previous month. Lots received before the period and lines dated before it
// (of every kind: debit notes too) make the opening; in the period, lines
// of op 0 to 3 (unsaved, delivery notes, invoices) are sales and op 4
// (debit notes) returns to suppliers. Values at landing cost without tax,
// sales also at the effective sale price without tax.
//
// The products `p` are written into each part rather than made once: the
// planner then knows them for what they are (one row per product of the
// makers) and hashes the few products against the lots and lines, read
// with parallel workers. Made once, they would be an opaque list of
// unknown codes: the lines would be hashed against it instead, the row
// count guessed thousands of times too high, and the statement compiled
// at length before it ran.
constexpr const char* kStatementSql = R"sql(
with p as not materialized (select mcode from medicines where discontinue = 0 and manufacturer = any($1::int[])),
lots as (
  select i.mcode,
    sum(case when i.vdate < $2::date then i.t_sqty::bigint else 0 end) as o_s,
    sum(case when i.vdate < $2::date then i.t_fqty::bigint else 0 end) as o_f,
    sum(case when i.vdate < $2::date then i.t_sqty * i.l_cost_no_tax else 0 end) as o_v,
    sum(case when i.vdate >= $2::date then i.t_sqty::bigint else 0 end) as p_s,
    sum(case when i.vdate >= $2::date then i.t_fqty::bigint else 0 end) as p_f,
    sum(case when i.vdate >= $2::date then i.t_sqty * i.l_cost_no_tax else 0 end) as p_v
  from inventory i join p on p.mcode = i.mcode
  where i.stk_status between $4::int and $5::int and i.vdate < $3::date
  group by i.mcode),
lines as (
  select b.mcode,
    sum(case when b.dn_date < $2::date then b.sqty::bigint else 0 end) as i_s,
    sum(case when b.dn_date < $2::date then b.fqty::bigint else 0 end) as i_f,
    sum(case when b.dn_date < $2::date then b.sqty * b.l_cost_no_tax else 0 end) as i_v,
    sum(case when b.op < 4 and b.dn_date >= $2::date and b.dn_date < $3::date then b.sqty::bigint else 0 end) as s_s,
    sum(case when b.op < 4 and b.dn_date >= $2::date and b.dn_date < $3::date then b.fqty::bigint else 0 end) as s_f,
    sum(case when b.op < 4 and b.dn_date >= $2::date and b.dn_date < $3::date
             then b.sqty * b.l_cost_no_tax else 0 end) as s_v,
    sum(case when b.op < 4 and b.dn_date >= $2::date and b.dn_date < $3::date
             then b.sqty * b.eff_sal_price_no_tax else 0 end) as s_e,
    sum(case when b.op < 4 and b.dn_date >= $2::date and b.dn_date < $3::date
             then b.fqty * b.eff_sal_price_no_tax else 0 end) as f_e,
    sum(case when b.op < 4 and b.dn_date >= $6::date and b.dn_date < $7::date then b.sqty::bigint else 0 end) as v_s,
    sum(case when b.op < 4 and b.dn_date >= $6::date and b.dn_date < $7::date then b.fqty::bigint else 0 end) as v_f,
    sum(case when b.op < 4 and b.dn_date >= $6::date and b.dn_date < $7::date
             then b.sqty * b.l_cost_no_tax else 0 end) as v_v,
    sum(case when b.op < 4 and b.dn_date >= $6::date and b.dn_date < $7::date
             then b.sqty * b.eff_sal_price_no_tax else 0 end) as v_e,
    sum(case when b.op = 4 and b.dn_date >= $2::date and b.dn_date < $3::date then b.sqty::bigint else 0 end) as r_s,
    sum(case when b.op = 4 and b.dn_date >= $2::date and b.dn_date < $3::date then b.fqty::bigint else 0 end) as r_f,
    sum(case when b.op = 4 and b.dn_date >= $2::date and b.dn_date < $3::date
             then b.sqty * b.l_cost_no_tax else 0 end) as r_v,
    sum(case when b.op = 4 and b.dn_date >= $2::date and b.dn_date < $3::date
             then b.sqty * b.eff_sal_price_no_tax else 0 end) as r_e
  from bills b join p on p.mcode = b.mcode
  where b.stk_status between $4::int and $5::int and b.dn_date < greatest($3::date, $7::date)
  group by b.mcode)
select p.mcode,
  coalesce(l.o_s, 0) - coalesce(b.i_s, 0), coalesce(l.o_f, 0) - coalesce(b.i_f, 0),
  coalesce(l.o_v, 0) - coalesce(b.i_v, 0),
  coalesce(l.p_s, 0), coalesce(l.p_f, 0), coalesce(l.p_v, 0),
  coalesce(b.s_s, 0), coalesce(b.s_f, 0), coalesce(b.s_v, 0), coalesce(b.s_e, 0),
  coalesce(b.v_s, 0), coalesce(b.v_f, 0), coalesce(b.v_v, 0), coalesce(b.v_e, 0),
  coalesce(b.r_s, 0), coalesce(b.r_f, 0), coalesce(b.r_v, 0), coalesce(b.r_e, 0),
  coalesce(b.f_e, 0)
from p left join lots l on l.mcode = p.mcode left join lines b on b.mcode = p.mcode
)sql";

const std::vector<std::string> kStatementColumns = {
    "mcode",    "op_sqty",  "op_fqty", "op_val",      "p_sqty",   "p_fqty",   "p_val",
    "b_sqty",   "b_fqty",   "b_val",   "b_eff_val",   "prv_sqty", "prv_fqty", "prv_val",
    "prv_eff_val", "rtn_sqty", "rtn_fqty", "rtn_val", "rtn_eff_val", "f_eff_val"};

StatusRange statement_statuses(Trade trade) { return trade == Trade::Own ? StatusRange{0, 5} : StatusRange{13, 13}; }

}  // namespace

std::optional<MakerGroup> maker_group(pqxx::transaction_base& tx, int man_code) {
  const auto g = tx.exec_params("select group_id from manufactures where man_code = $1", man_code);
  if (g.empty()) return std::nullopt;
  MakerGroup group;
  group.group_id = g[0][0].as<int>();
  if (group.group_id == 0) return group;
  for (const auto& r :
       tx.exec_params("select man_code, upper(man_name) from manufactures where group_id = $1 order by man_code",
                      group.group_id))
    group.members.push_back({r[0].as<int>(), QString::fromStdString(r[1].as<std::string>())});
  return group;
}

Money order_factor(const QString& text) { return Money::parse(leading_number(text)).value_or(Money()); }

long long reorder_quantity(long long sold, long long closing, Money factor) {
  // In ten-thousandths: the factor keeps four decimals.
  const __int128 wanted = static_cast<__int128>(sold) * factor.raw() - static_cast<__int128>(closing) * Money::kScale;
  if (wanted < 0) return 0;
  return static_cast<long long>(money::divide_half_even(wanted, Money::kScale));
}

report_window::Period previous_month(const QDate& from) {
  const QDate first(from.year(), from.month(), 1);
  // The period's `to` is the last day of the month before: end_bound() is the first day of `from`'s month.
  return {first.addMonths(-1), first.addDays(-1)};
}

report::Statement statement_select(const StatementChoice& choice) {
  const StatusRange st = statement_statuses(choice.trade);
  const report_window::Period prev = previous_month(choice.period.from);
  return {kStatementSql,
          {int_array(choice.makers), sql_date(choice.period.from), sql_date(choice.period.end_bound()),
           std::to_string(st.low), std::to_string(st.high), sql_date(prev.from), sql_date(prev.end_bound())}};
}

std::vector<StatementLine> make_statement(pqxx::transaction_base& tx, const StatementChoice& choice, Money factor) {
  const report::Statement select = statement_select(choice);
  report_window::create_work_table_as(tx, report_window::work_table("stk_stmt_man"), kStatementColumns, select.sql,
                                      select.params);
  std::vector<StatementLine> lines;
  const auto rows = tx.exec(
      "select s.mcode, upper(m.mname), m.packing, s.op_sqty, s.op_fqty, s.op_val, s.p_sqty, s.p_fqty, s.p_val, "
      "s.b_sqty, s.b_fqty, s.b_val, s.b_eff_val, s.prv_sqty, s.prv_fqty, s.rtn_sqty, s.rtn_fqty, s.rtn_val "
      "from pg_temp.stk_stmt_man s join medicines m on m.mcode = s.mcode order by upper(m.mname), m.mcode");
  lines.reserve(rows.size());
  for (const auto& r : rows) {
    StatementLine l;
    l.mcode = r[0].as<int>();
    l.name = QString::fromStdString(r[1].as<std::string>());
    l.packing = QString::fromStdString(r[2].as<std::string>());
    l.op_sqty = r[3].as<long long>();
    l.op_fqty = r[4].as<long long>();
    l.op_val = money_of(r[5]);
    l.p_sqty = r[6].as<long long>();
    l.p_fqty = r[7].as<long long>();
    l.p_val = money_of(r[8]);
    l.b_sqty = r[9].as<long long>();
    l.b_fqty = r[10].as<long long>();
    l.b_val = money_of(r[11]);
    l.b_eff_val = money_of(r[12]);
    l.prv_sqty = r[13].as<long long>();
    l.prv_fqty = r[14].as<long long>();
    l.rtn_sqty = r[15].as<long long>();
    l.rtn_fqty = r[16].as<long long>();
    l.rtn_val = money_of(r[17]);
    l.rol = reorder_quantity(l.b_sqty + l.b_fqty, l.closing(), factor);
    lines.push_back(std::move(l));
  }
  return lines;
}

std::string statement_heading(const QString& from_text, const QString& to_text) {
  return "Stock and Sales Report From " + from_text.toStdString() + " To " + to_text.toStdString() + " ";
}

std::string statement_layout(const StatementPrint& p) {
  const bool own = p.trade == Trade::Own;
  if (p.laser) {
    if (p.summary) return "turn_over_s_SUM";
    if (p.values_in_columns) return "turn_over_s";
    return own && p.continuous ? "turn_over_s11" : "turn_over_s1";
  }
  if (p.summary) return "turn_over_sum";
  const bool rol_first = own && p.rol_first;
  if (p.values_in_columns) return rol_first ? "turn_over3" : "turn_over";
  return rol_first ? "turn_over2" : "turn_over1";
}

report_window::ReportRequest statement_print_request(const StatementPrint& p) {
  // The screen layouts carry their own names (turn_over_s1 ...): each is a
  // file of its own, not the "_s" twin of a draft.
  report_window::ReportRequest req{"stk_rpts", statement_layout(p), false};
  if (p.trade == Trade::Own && !p.firm.empty()) req.formulas.push_back({"co_name", Value::of_text(p.firm)});
  req.formulas.push_back({"hd1", Value::of_text(p.heading)});
  req.formulas.push_back({"fac", Value::of_number(p.factor.to_string(4))});
  req.paper = p.laser ? "eight_by_thirteen" : "ten_by_twelve";
  // Printed as this session's last SHOW left the table; before any SHOW, empty.
  req.fill = [](pqxx::work& tx, const report_window::Progress&) {
    if (tx.exec1("select to_regclass('pg_temp.stk_stmt_man') is null")[0].as<bool>())
      report_window::create_work_table(tx, report_window::work_table("stk_stmt_man"));
  };
  return req;
}

}  // namespace pelm::stock_reports
