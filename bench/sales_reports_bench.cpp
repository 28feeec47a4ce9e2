// bench_sales_reports: area-wise sales, bill-wise profit and batch-wise
// sales over a year of stock-out lines (default 1,000,000 lines of 2,000
// products by 50 makers, sold to 2,000 customers in 40 areas), each against
// its floor: the one grouped statement that gives the report's figures,
// fetched, timed in the same run.
//   area       sal_MA (maker, area) and areawise_cus (area, customer) of own
//              sales: the session's table made by the grouped fill and read
//              through the layout (what SHOW does before the preview);
//   profit     PROfit_billwise: every bill's sale, cost and profit, against
//              the grouped statement of what it prints, in its order;
//   batch      sal_bat of the best-selling product (about 50,000 lines);
//   preview    the first page of each report's preview.
// Goals: each report's fill and its fetch each <= 1.5x its floor (both
// together are printed too); its first preview page <= 0.5 s. Each step is
// run several times and the best time kept.
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster); with
// PELM_BENCH_KEEP set the generated file is kept and reused (bench_file.h).
// Usage: bench_sales_reports [lines] [rounds]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench_file.h"
#include "platform/report/pdf_output.h"
#include "report_window/report_run.h"
#include "stock_reports/sales_reports.h"
#include "report_timing.h"

using Clock = std::chrono::steady_clock;
using pelm::bench::best_of;
using pelm::bench::first_page;
using pelm::bench::seconds_since;
using pelm::bench::verdict;
using pelm::report_window::sql_date;

namespace {

void generate(pqxx::connection& conn, int lines, const QDate& fy_start) {
  pqxx::work tx(conn);
  tx.exec0("insert into manufactures (man_code, man_name) select g, 'MAKER ' || g from generate_series(1, 50) g");
  tx.exec0("insert into area (code, name) select g, 'AREA ' || g from generate_series(1, 40) g");
  tx.exec0("insert into ledger_acts (code, name, type, area) "
           "select 1000 + g, 'CUSTOMER ' || g, 24, 1 + g % 40 from generate_series(1, 2000) g");
  tx.exec0("insert into medicines (mcode, mname, packing, manufacturer) "
           "select g, 'PRODUCT ' || g, '10S', 1 + g % 50 from generate_series(1, 2000) g");
  // The bulk load skips the line and lot rules: the rows carry the figures
  // those rules would have written (effective prices, landed costs, status).
  tx.exec0("alter table bills disable trigger user");
  tx.exec0("alter table inventory disable trigger user");
  tx.exec_params0(
      "insert into inventory (code, mcode, supcode, batch, stk_status, ca_sale, vdate, p_sqty, p_rate, "
      "l_cost_no_tax, l_cost_tax, op) "
      "select g, 1 + g % 2000, 900, $2 || (g / 2000), case when g % 10 = 0 then 13 else 1 end, "
      "case when g % 10 = 0 then 1 else 0 end, $1::date, 1000000, 5 + g % 40, 5 + g % 40, 5.5 + g % 40, 2 "
      "from generate_series(1, 4000) g",
      sql_date(fy_start), std::string("B"));
  // Bills of five lines; one line in twenty is of product 1 (the batch-wise
  // report's product). Ops: 60% cash, 30% credit, 8% delivery notes, 1%
  // debit notes, 1% unsaved; one line in ten of agent stock.
  tx.exec_params0(
      "insert into bills (code, op, vno, dn_no, inv_no_cash, inv_no_credit, inv_no_debit, dn_date, inv_date, "
      "cuscode, invt_ref, mcode, batch, sqty, fqty, rate, tax_rate, eff_sal_price_no_tax, eff_sal_price_tax, "
      "l_cost_no_tax, l_cost_tax, srep, ca_sale, stk_status) "
      "select g, k.op, g / 5, case when k.op = 1 then g / 5 else 0 end, case when k.op = 2 then g / 5 else 0 end, "
      "case when k.op = 3 then g / 5 else 0 end, case when k.op = 4 then g / 5 else 0 end, "
      "$2::date + ((g / 5) % 365), case when k.op = 1 then null else $2::date + ((g / 5) % 365) end, "
      "1001 + (g / 5) % 2000, k.lot, k.mcode, $3 || (k.lot / 2000), 1 + g % 20, g % 3, k.rate, 5, "
      "k.rate * 0.95, k.rate * 0.95 * 1.05, k.cost, k.cost * 1.05, g % 5, k.agent, "
      "case when k.agent = 1 then 13 else 1 end "
      "from generate_series(1, $1) g cross join lateral (select "
      "  case when g % 100 < 60 then 2 when g % 100 < 90 then 3 when g % 100 < 98 then 1 when g % 100 < 99 then 4 "
      "       else 0 end as op, "
      "  case when g % 20 = 0 then 1 else 1 + (g::bigint * 7919) % 2000 end as mcode, "
      "  case when g % 10 = 3 then 1 else 0 end as agent, 6 + g % 50 as rate, 5 + g % 40 as cost) k0 "
      "cross join lateral (select k0.*, k0.mcode + 2000 * (g % 2) as lot) k",
      lines, sql_date(fy_start), std::string("B"));
  // Credit notes: one returned lot for every hundred lines.
  tx.exec_params0(
      "insert into inventory (code, vno, op, cr_note_no, vdate, supcode, mcode, batch, stk_status, ca_sale, p_sqty, "
      "p_fqty, p_rate, l_cost_no_tax, l_cost_tax, s_rep) "
      "select 10000 + g, 500000 + g, 3, g, $2::date + g % 365, 1001 + g % 2000, 1 + g % 2000, $3, 1, 0, 1 + g % 5, "
      "g % 2, 7, 7, 7.35, g % 5 from generate_series(1, $1 / 100) g",
      lines, sql_date(fy_start), std::string("R"));
  tx.exec0("alter table bills enable trigger user");
  tx.exec0("alter table inventory enable trigger user");
  tx.commit();
  pelm::bench::analyze(conn);
}

}  // namespace

int main(int argc, char** argv) {
  pelm::bench::offscreen_by_default();
  QApplication app(argc, argv);
  const int lines = pelm::bench::int_arg(argc, argv, 1, 1000000);
  const int rounds = pelm::bench::int_arg(argc, argv, 2, 5);
  const QDate fy_start(2026, 4, 1), fy_end(2027, 3, 31);
  const pelm::report_window::Period year{fy_start, fy_end};
  const std::string from = sql_date(fy_start), to = sql_date(fy_end.addDays(1));

  pelm::bench::BenchFile file("sales_" + std::to_string(lines));
  auto conn = file.connect();
  if (file.needs_data()) {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    const auto t0 = Clock::now();
    generate(*generator, lines, fy_start);
    file.mark_filled(*generator);
    std::printf("lines made in %.1f s\n", seconds_since(t0));
  }
  const QString firm = "BENCH PHARMA";
  auto fetch = [&](const std::string& sql, const std::vector<std::string>& params) {
    return best_of(rounds, [&] {
      pqxx::work tx(*conn);
      tx.exec_params(sql, pqxx::prepare::make_dynamic_params(params));
    });
  };
  struct Run {
    double fill, fetch, both;
  };
  auto report = [&](const pelm::report_window::ReportRequest& req, pelm::report::ReportData& keep) {
    // build_report's steps, the fill (work tables and their fill) and the
    // fetch timed apart; the best round of each, and of the two together.
    Run best{1e9, 1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
      const auto t0 = Clock::now();
      auto job = pelm::report_window::make_job(req, firm);
      pqxx::work tx(*conn);
      pelm::report_window::fill_report(tx, job, req);
      const double fill = seconds_since(t0);
      const auto t1 = Clock::now();
      keep = job.fetch(tx);
      const double fetched = seconds_since(t1);
      tx.commit();
      best = {std::min(best.fill, fill), std::min(best.fetch, fetched), std::min(best.both, seconds_since(t0))};
    }
    return best;
  };
  struct Result {
    const char* name;
    double floor;
    Run run;
    double page;
    std::size_t rows;
    double sums_alone = 0;  // a floor of the figures without what is printed beside them
  };
  std::vector<Result> results;

  // Area-wise: maker and area; area and customer.
  const std::string area_floor =
      "select coalesce(m.manufacturer, 0), coalesce(a.area, 0), sum(b.sqty::bigint), sum(b.fqty::bigint), "
      "sum(round(b.eff_sal_price_no_tax * b.sqty, 2)) from bills b left join medicines m on m.mcode = b.mcode "
      "left join ledger_acts a on a.code = b.cuscode where b.op < 4 and b.ca_sale = 0 and b.dn_date >= $1::date "
      "and b.dn_date < $2::date group by 1, 2";
  const std::string area_cus_floor =
      "select coalesce(a.area, 0), b.cuscode, sum(b.sqty::bigint), sum(b.fqty::bigint), "
      "sum(round(b.eff_sal_price_no_tax * b.sqty, 2)) from bills b left join ledger_acts a on a.code = b.cuscode "
      "where b.op < 4 and b.ca_sale = 0 and b.dn_date >= $1::date and b.dn_date < $2::date group by 1, 2";
  for (const auto format : {pelm::stock_reports::AreaFormat::MA, pelm::stock_reports::AreaFormat::AreaCustomers}) {
    pelm::stock_reports::AreaChoice c;
    c.format = format;
    c.period = year;
    c.from_text = "01/04/26";
    c.to_text = "31/03/27";
    pelm::report::ReportData data;
    const double floor = fetch(format == pelm::stock_reports::AreaFormat::MA ? area_floor : area_cus_floor, {from, to});
    const Run run = report(pelm::stock_reports::area_sales_request(c), data);
    results.push_back({format == pelm::stock_reports::AreaFormat::MA ? "area-wise sales, sal_MA" : "area-wise sales, areawise_cus",
                       floor, run, first_page(data), data.rows.size()});
  }

  // Bill-wise profit: the floor gives what the layout prints, in its order
  // (each bill's number, date, party, quantity, sale, cost, profit and
  // percentage); the bills' sums alone are timed too, for comparison.
  {
    const std::string sums_sql =
        "select b.op, case b.op when 1 then b.dn_no when 2 then b.inv_no_cash else b.inv_no_credit end as no, "
        "case when b.op = 1 then b.dn_date else b.inv_date end as dt, b.cuscode, sum(b.sqty) as sqty, "
        "sum(round(b.sqty * b.eff_sal_price_no_tax, 2)) as sale, "
        "sum(round(b.sqty * b.l_cost_no_tax, 2)) as cost from bills b where b.op between 1 and 3 "
        "and case when b.op = 1 then b.dn_date else b.inv_date end >= $1::date "
        "and case when b.op = 1 then b.dn_date else b.inv_date end < $2::date group by 1, 2, 3, 4";
    const std::string floor_sql =
        "select case s.op when 1 then 'DC ' when 2 then 'Ca ' else 'Cr ' end || s.no, s.dt, c.name, s.sqty, s.sale, "
        "s.cost, s.sale - s.cost, case when s.cost <> 0 then round((s.sale - s.cost) * 100 / s.cost, 2) end "
        "from (" + sums_sql + ") s left join ledger_acts c on c.code = s.cuscode order by s.dt, s.op, s.no";
    pelm::stock_reports::ProfitChoice c;
    c.period = year;
    c.from_text = "01/04/26";
    c.to_text = "31/03/27";
    pelm::report::ReportData data;
    const double floor = fetch(floor_sql, {from, to});
    const double sums = fetch(sums_sql, {from, to});
    const Run run = report(pelm::stock_reports::profit_request(c), data);
    results.push_back({"bill-wise profit, PROfit_billwise", floor, run, first_page(data), data.rows.size(), sums});
    if (qEnvironmentVariableIsSet("PELM_BENCH_PDF"))
      pelm::report::write_pdf(data, qEnvironmentVariable("PELM_BENCH_PDF"));
  }

  // Batch-wise sales of product 1.
  {
    const std::string floor_sql =
        "select b.batch, b.exp_dt, b.inv_date, b.op, b.inv_no_cash, c.name, b.sqty, b.fqty, b.rate, "
        "round(b.sqty * b.eff_sal_price_no_tax, 2), sum(b.sqty) over (partition by b.batch) from bills b "
        "left join ledger_acts c on c.code = b.cuscode where b.mcode = 1 and b.ca_sale = 0 "
        "and b.inv_date >= $1::date and b.inv_date < $2::date order by b.batch, b.inv_date";
    pelm::stock_reports::BatchSalesChoice c;
    c.mcode = 1;
    c.product = "PRODUCT 1 > 10S > MAKER 2";
    c.period = year;
    pelm::report::ReportData data;
    const double floor = fetch(floor_sql, {from, to});
    const Run run = report(pelm::stock_reports::batch_sales_request(c), data);
    results.push_back({"batch-wise sales, sal_bat", floor, run, first_page(data), data.rows.size()});
  }

  std::printf("stock-out lines: %d\n", lines);
  for (const Result& r : results) {
    const bool met = r.run.fill <= 1.5 * r.floor && r.run.fetch <= 1.5 * r.floor;
    std::printf("%-36s floor %.3f s; fill %.3f s = %.2fx, fetch %.3f s = %.2fx (goal: each <= 1.5x) %s; %zu rows\n",
                r.name, r.floor, r.run.fill, r.run.fill / r.floor, r.run.fetch, r.run.fetch / r.floor, verdict(met),
                r.rows);
    std::printf("%-36s fill and fetch together %.3f s = %.2fx\n", "", r.run.both, r.run.both / r.floor);
    if (r.sums_alone > 0)
      std::printf("%-36s (the sums alone: %.3f s; fill %.2fx, fetch %.2fx, together %.2fx)\n", "", r.sums_alone,
                  r.run.fill / r.sums_alone, r.run.fetch / r.sums_alone, r.run.both / r.sums_alone);
    std::printf("%-36s first preview page %.3f s (goal <= 0.5 s) %s\n", "", r.page, verdict(r.page <= 0.5));
  }
  return 0;
}
