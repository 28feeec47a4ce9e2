// bench_stock_reports: the stock reports over a large stock (default
// 200,000 lots of 20,000 products, 1,000,000 stock-out lines), each against
// its grouped SQL floor timed in the same run:
//   current    the current-stock report read through its layout, against the
//              plain select of the lots in stock with their products, in
//              the report's order;
//   as on      the as-on work table made from its grouped statement, then
//              read through its layout, each against that grouped
//              statement's rows fetched alone;
//   statement  the manufacturer-wise statement of a maker with 2,000
//              products: its work table made and read back for the grid
//              (SHOW) and printed through its layout (PRINT), against its
//              grouped statement fetched alone;
//   ledger     the bill-wise and day-wise product ledger of a product with
//              10,000 lines, made and shown to its first preview page.
// Goals: fill and fetch each <= 1.5x the floor; the first preview page of
// each report <= 0.5 s; the product ledger's first page (made and shown)
// <= 0.5 s. Each step is run several times, taking turns with its floor,
// and the best time kept.
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster); with
// PELM_BENCH_KEEP set the generated file is kept and reused (bench_file.h).
// With PELM_BENCH_EXPLAIN set, a first untimed pass of every step prints
// the plan the server ran for each statement of the step that took longer
// than 20 ms (the reports' statements, the work tables' fills and read-backs,
// the floors), with its times and buffers.
// Usage: bench_stock_reports [lots] [lines] [rounds]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench_file.h"
#include "core/startup/logon_state.h"
#include "report_window/report_run.h"
#include "stock_reports/product_reports.h"
#include "stock_reports/statement_reports.h"
#include "stock_reports/stock_reports.h"
#include "report_timing.h"

using Clock = std::chrono::steady_clock;
using pelm::bench::best_of;
using pelm::bench::first_page;
using pelm::bench::seconds_since;
using pelm::bench::verdict;
namespace sr = pelm::stock_reports;
namespace rw = pelm::report_window;

namespace {

constexpr int kProducts = 20000;
constexpr int kMakers = 20;
constexpr int kMakerProducts = 2000;  // maker 1's products: mcode 1 to 2,000
constexpr int kLedgerLines = 10000;   // lines of product 1

// Prints what the server sends the session while it is set (the plans the
// server's auto_explain logs) and stops it being logged again when it goes.
class PlanPrinter : public pqxx::errorhandler {
 public:
  explicit PlanPrinter(pqxx::connection& conn) : pqxx::errorhandler(conn), conn_(conn) {
    pqxx::nontransaction tx(conn_);
    tx.exec0("load 'auto_explain'");
    tx.exec0("set auto_explain.log_min_duration = 20");
    tx.exec0("set auto_explain.log_analyze = on");
    tx.exec0("set auto_explain.log_buffers = on");
    tx.exec0("set auto_explain.log_nested_statements = on");
    tx.exec0("set client_min_messages = log");
  }
  ~PlanPrinter() override {
    pqxx::nontransaction tx(conn_);
    tx.exec0("set auto_explain.log_min_duration = -1");
    tx.exec0("reset client_min_messages");
  }
  bool operator()(const char msg[]) noexcept override {
    std::printf("%s", msg);
    return false;
  }

 private:
  pqxx::connection& conn_;
};

void generate(pqxx::connection& conn, int lots, int lines) {
  pqxx::work tx(conn);
  tx.exec0("insert into ledger_acts (code, name, type) values (301, 'BENCH SUPPLIER', 23), (401, 'BENCH CUSTOMER', 24)");
  tx.exec_params0("insert into manufactures (man_code, man_name) select g, 'MAKER ' || g from generate_series(1, $1) g",
                  kMakers);
  // Maker 1 makes the first 2,000 products, the others share the rest.
  tx.exec_params0(
      "insert into medicines (mcode, mname, packing, manufacturer) "
      "select g, 'PRODUCT ' || lpad(g::text, 6, '0'), '10S', "
      "       case when g <= $2 then 1 else 2 + g % ($3 - 1) end from generate_series(1, $1) g",
      kProducts, kMakerProducts, kMakers);
  // Lot g is of product 1 + (g - 1) % products: ten lots a product; nine in
  // ten own salable, the rest non-salable own or agent stock. The rules
  // work out costs and stock as they are inserted.
  tx.exec_params0(
      "insert into inventory (code, mcode, supcode, batch, stk_status, ca_sale, vdate, pur_bill_dt, pur_bill_no, "
      "  p_sqty, p_fqty, p_rate, p_tax, tax_type, mrp_in, exp_dt, op) "
      "select g, 1 + (g - 1) % $2, 301, $3 || g, case g % 10 when 7 then 8 when 8 then 13 else 1 end, "
      "       case g % 10 when 8 then 1 else 0 end, $4::date + (g % 300), $4::date + (g % 300), "
      "       $5 || (g / 10), 10000, 2000 + g % 50, 10 + (g % 90), 5, 1, 20 + (g % 90), $6::date, 2 "
      "from generate_series(1, $1) g",
      lots, kProducts, std::string("B"), std::string("2026-04-01"), std::string("P"), std::string("2028-01-01"));
  // The lines, loaded without their per-row rules (each would take stock
  // from its lot one update at a time): they take what the rules would from
  // their lots, then each lot's stock is worked out once. Line g <= 10,000
  // falls on one of product 1's lots, the others spread over every lot.
  tx.exec0("alter table bills disable trigger user");
  tx.exec_params0(
      "insert into bills (code, invt_ref, mcode, sqty, fqty, dn_date, inv_date, rate, tax_rate, op, cuscode, "
      "  stk_status, ca_sale, batch, l_cost_no_tax, l_cost_tax, eff_sal_price_no_tax, eff_sal_price_tax, "
      "  inv_no_credit) "
      "select s.g, i.code, i.mcode, 1 + s.g % 3, s.g % 2, i.vdate + (s.g % 60), i.vdate + (s.g % 60), 25, 5, "
      "       case s.g % 20 when 0 then 4 when 1 then 1 else 3 end, 401, i.stk_status, i.ca_sale, i.batch, "
      "       i.l_cost_no_tax, i.l_cost_tax, 25, 26.25, s.g "
      "from (select g, case when g <= $2 then 1 + ((g % 10) * $3) else 1 + (g::bigint * 7919) % $4 end as lot "
      "      from generate_series(1, $1) g) s join inventory i on i.code = s.lot",
      lines, kLedgerLines, kProducts, lots);
  tx.exec0("alter table bills enable trigger user");
  tx.exec0("update inventory i set a_sqty = i.t_sqty - b.s, a_fqty = i.t_fqty - b.f "
           "from (select invt_ref, sum(sqty) as s, sum(fqty) as f from bills group by invt_ref) b "
           "where b.invt_ref = i.code");
  tx.commit();
  pelm::bench::analyze(conn);
}

}  // namespace

int main(int argc, char** argv) {
  pelm::bench::offscreen_by_default();
  QApplication app(argc, argv);
  const int lots = pelm::bench::int_arg(argc, argv, 1, 200000);
  const int lines = pelm::bench::int_arg(argc, argv, 2, 1000000);
  const int rounds = pelm::bench::int_arg(argc, argv, 3, 5);
  auto& logon = pelm::core::logon_state();
  logon.cur_user_id = 1;
  logon.fy_start = QDate(2026, 4, 1);
  logon.fy_end = QDate(2027, 3, 31);

  pelm::bench::BenchFile file("stock_" + std::to_string(lots) + "_" + std::to_string(lines));
  auto conn = file.connect();
  if (file.needs_data()) {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    const auto t0 = Clock::now();
    generate(*generator, lots, lines);
    file.mark_filled(*generator);
    std::printf("stock made in %.1f s\n", seconds_since(t0));
  }
  const QString firm = "BENCH PHARMA";
  auto ratio = [&](const char* what, double t, double floor) {
    std::printf("%-44s %.3f s = %.2fx its floor %.3f s (goal <= 1.5x) %s\n", what, t, t / floor, floor,
                verdict(t <= 1.5 * floor));
  };
  auto page = [&](const char* what, double t, double goal) {
    std::printf("%-44s %.3f s (goal <= %.1f s) %s\n", what, t, goal, verdict(t <= goal));
  };

  // ---- current stock: no work table; the layout's read against the plain select.
  sr::StockChoice cur;
  pelm::report::ReportData cur_data;
  auto cur_report = [&] { cur_data = rw::build_report(*conn, sr::current_stock_request(cur), firm); };
  // The floor: the lots the report prints, in its order. A lot whose product
  // is gone still prints (named "-"), and lots of one batch follow their
  // expiry, as in the report.
  auto cur_floor_step = [&] {
    pqxx::work tx(*conn);
    tx.exec("select coalesce(m.mname, '-') as mname, coalesce(m.packing, '-') as packing, i.batch, i.exp_dt, "
            "i.a_sqty, i.a_fqty from inventory i left join medicines m on m.mcode = i.mcode "
            "where i.stk_status between 0 and 5 and i.a_sqty + i.a_fqty > 0 "
            "order by mname, packing, i.batch, i.exp_dt");
  };

  // ---- stock as on a day: fill (the grouped statement into the table) and fetch.
  const QDate as_on(2026, 12, 31);
  const rw::ReportRequest as_req = sr::stock_as_on_request(cur, as_on);
  const pelm::report::Statement& as_fill_sql = as_req.selects.front().select;
  double as_fill = 1e9, as_fetch = 1e9;
  pelm::report::ReportData as_data;
  auto as_report = [&] {
    pqxx::work tx(*conn);
    auto t0 = Clock::now();
    rw::create_work_table_as(tx, as_req.selects.front());
    as_fill = std::min(as_fill, seconds_since(t0));
    const auto job = rw::make_job(as_req, firm);
    t0 = Clock::now();
    as_data = job.fetch(tx);
    as_fetch = std::min(as_fetch, seconds_since(t0));
    tx.commit();
  };
  // The floor of both: the grouped statement's rows fetched alone.
  auto as_floor_step = [&] {
    pqxx::work tx(*conn);
    tx.exec_params(as_fill_sql.sql, pqxx::prepare::make_dynamic_params(as_fill_sql.params));
  };

  // ---- the statement of maker 1 (2,000 products) for the year so far.
  const sr::StatementChoice st_choice{sr::Trade::Own, {1}, {QDate(2026, 10, 1), QDate(2026, 12, 31)}};
  std::size_t st_lines = 0;
  auto st_show_step = [&] {
    pqxx::work tx(*conn);
    st_lines = sr::make_statement(tx, st_choice, sr::order_factor("2")).size();
    tx.commit();
  };
  pelm::report::ReportData st_data;
  sr::StatementPrint st_print;
  st_print.heading = sr::statement_heading("01/10/26", "31/12/26");
  st_print.factor = sr::order_factor("2");
  st_print.values_in_columns = true;
  double st_fetch = 1e9;
  auto st_print_step = [&] {
    pqxx::work tx(*conn);
    sr::make_statement(tx, st_choice, sr::order_factor("2"));
    const auto job = rw::make_job(sr::statement_print_request(st_print), firm);
    const auto t0 = Clock::now();
    st_data = job.fetch(tx);
    st_fetch = std::min(st_fetch, seconds_since(t0));
    tx.commit();
  };
  // The floor: the same grouped statement's rows fetched alone (made into no table).
  const pelm::report::Statement st_sql = sr::statement_select(st_choice);
  auto st_floor_step = [&] {
    pqxx::work tx(*conn);
    tx.exec_params(st_sql.sql, pqxx::prepare::make_dynamic_params(st_sql.params));
  };

  if (qEnvironmentVariableIsSet("PELM_BENCH_EXPLAIN")) {
    PlanPrinter plans(*conn);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"current stock, read through its layout", cur_report}, {"current stock, floor", cur_floor_step},
        {"stock as on, fill and read", as_report},               {"stock as on, floor", as_floor_step},
        {"statement, SHOW", st_show_step},                       {"statement, PRINT", st_print_step},
        {"statement, floor", st_floor_step}};
    for (const auto& [what, step] : steps) {
      std::printf("==== %s\n", what);
      step();
    }
    as_fill = as_fetch = st_fetch = 1e9;
  }

  // Each report and its floor take turns, round by round, so that both see
  // the same load of a shared machine; the best round of each is kept.
  double cur_fetch = 1e9, cur_floor = 1e9, as_floor = 1e9, st_show = 1e9, st_floor = 1e9;
  for (int r = 0; r < rounds; ++r) {
    cur_fetch = std::min(cur_fetch, best_of(1, cur_report));
    cur_floor = std::min(cur_floor, best_of(1, cur_floor_step));
  }
  for (int r = 0; r < rounds; ++r) {
    as_report();
    as_floor = std::min(as_floor, best_of(1, as_floor_step));
  }
  for (int r = 0; r < rounds; ++r) {
    st_show = std::min(st_show, best_of(1, st_show_step));
    st_print_step();
    st_floor = std::min(st_floor, best_of(1, st_floor_step));
  }

  // ---- the product ledger of product 1 (10,000 lines), made and shown.
  double led_bill = 1e9, led_day = 1e9;
  for (int r = 0; r < rounds; ++r) {
    for (auto view : {sr::LedgerView::Billwise, sr::LedgerView::Daywise}) {
      const auto t0 = Clock::now();
      auto data = rw::build_report(*conn,
                                   sr::product_ledger_request(1, sr::Trade::Own, view,
                                                              {logon.fy_start, logon.fy_end}, "01/04/26", "31/03/27",
                                                              false),
                                   firm);
      auto* preview = pelm::report::ReportPreview::show_report(std::move(data));
      QApplication::processEvents();
      const double s = seconds_since(t0);
      preview->close();
      delete preview;
      double& best = view == sr::LedgerView::Billwise ? led_bill : led_day;
      best = std::min(best, s);
    }
  }

  double cur_page = 1e9, as_page = 1e9, st_page = 1e9;
  for (int r = 0; r < rounds; ++r) {
    cur_page = std::min(cur_page, first_page(cur_data));
    as_page = std::min(as_page, first_page(as_data));
    st_page = std::min(st_page, first_page(st_data));
  }

  std::printf("stock: %d lots, %d lines, %d products (maker 1: %d); rounds %d\n", lots, lines, kProducts,
              kMakerProducts, rounds);
  ratio("current stock, read through its layout:", cur_fetch, cur_floor);
  std::printf("  (%zu lines printed)\n", cur_data.rows.size());
  ratio("stock as on 31/12/26, work table filled:", as_fill, as_floor);
  ratio("stock as on 31/12/26, read through layout:", as_fetch, as_floor);
  std::printf("  (%zu lines printed)\n", as_data.rows.size());
  ratio("statement of maker 1, SHOW (fill and grid):", st_show, st_floor);
  ratio("statement of maker 1, PRINT (layout fetch):", st_fetch, st_floor);
  std::printf("  (%zu products in the grid, %zu printed)\n", st_lines, st_data.rows.size());
  page("first preview page, current stock:", cur_page, 0.5);
  page("first preview page, stock as on:", as_page, 0.5);
  page("first preview page, statement:", st_page, 0.5);
  page("product ledger of 10,000 lines, bill-wise:", led_bill, 0.5);
  page("product ledger of 10,000 lines, day-wise:", led_day, 0.5);
  return 0;
}
