// bench_stockist: the stockist-wise cross tab of 2,000 products against the
// 300 accounts of one area (default 300,000 stock-out lines over the year,
// a quarter of them to accounts of other areas), against its floor: the one
// grouped statement of sale, free and value per product and account, its
// rows fetched, timed in the same run.
//   floor   the grouped statement alone;
//   fill    the cross tab made (accounts, products, the grouped read and the
//           table with its totals: what Show does before the grid is drawn);
//   print   the grid as shown laid out for the grid print, and the first
//           page of its preview.
// Goals: fill <= 1.5x the floor; the first preview page <= 0.5 s. Each step
// is run several times and the best time kept.
// Usage: bench_stockist [lines] [products] [accounts] [rounds]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench_file.h"
#include "report_window/grid_report.h"
#include "stock_reports/grid_sales.h"
#include "report_timing.h"

using Clock = std::chrono::steady_clock;
using pelm::bench::best_of;
using pelm::bench::first_page;
using pelm::bench::seconds_since;

namespace {

// The grid as the window shows it, handed to the grid print.
pelm::report_window::GridReport as_printed(const pelm::stock_reports::StockistTab& tab) {
  using pelm::report_window::GridHeading;
  pelm::report_window::GridReport g;
  g.title = "Stockistwise Sales - Crosstab";
  g.columns.resize(2 + 3 * tab.accounts.size());
  std::vector<GridHeading> names = {{"", 1}}, kinds = {{"", 1}};
  for (const auto& a : tab.accounts) {
    names.push_back({a.name, 3});
    kinds.insert(kinds.end(), {{"SQ", 1}, {"FQ", 1}, {"Value", 1}});
  }
  names.push_back({"Totals", 1});
  kinds.push_back({"", 1});
  g.headings = {names, kinds};
  for (std::size_t i = 0; i < tab.products.size(); ++i) {
    std::vector<std::string> row = {tab.products[i].label};
    for (std::size_t k = 0; k < tab.accounts.size(); ++k) {
      const auto& c = tab.cell(i, k);
      row.insert(row.end(), {std::to_string(c.sale), std::to_string(c.free), c.value.to_string(2)});
    }
    row.push_back(tab.product_totals[i].to_string(2));
    g.rows.push_back(std::move(row));
  }
  pelm::stock_reports::lay_out_stockist_print(g);
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  pelm::bench::offscreen_by_default();
  QApplication app(argc, argv);
  const int lines = pelm::bench::int_arg(argc, argv, 1, 300000);
  const int products = pelm::bench::int_arg(argc, argv, 2, 2000);
  const int accounts = pelm::bench::int_arg(argc, argv, 3, 300);
  const int rounds = pelm::bench::int_arg(argc, argv, 4, 5);

  pelm::bench::BenchFile file("stockist_" + std::to_string(lines) + "_" + std::to_string(products) + "_" +
                              std::to_string(accounts));
  auto conn = file.connect();
  if (file.needs_data()) {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    const auto t0 = Clock::now();
    pqxx::work tx(*generator);
    tx.exec0("insert into area (code, name) values (1, 'NORTH'), (2, 'SOUTH')");
    tx.exec0("insert into manufactures (man_code, man_name) values (1, 'BENCH LABS')");
    tx.exec_params0("insert into ledger_acts (code, name, type, area) select 1000 + g, 'CUSTOMER ' || g, 24,"
                    " case when g <= $1 then 1 else 2 end from generate_series(1, $1 + 100) g",
                    accounts);
    tx.exec_params0("insert into medicines (mcode, mname, packing, manufacturer) select 10000 + g, 'PRODUCT ' || g,"
                    " '10S', 1 from generate_series(1, $1) g",
                    products);
    // The bulk load skips the line rules (stock taken from lots, prices
    // worked out): the report reads the stored columns only.
    tx.exec0("alter table bills disable trigger user");
    tx.exec_params0(
        "insert into bills (code, mcode, cuscode, sqty, fqty, rate, eff_sal_price_no_tax, tax_rate, dn_date, op,"
        "                   stk_status)"
        " select g, 10001 + (g::bigint * 7919) % $2, 1001 + ((g / $2) * 37 + g::bigint * 101) % ($3 + 100), 1 + g % 20,"
        "        g % 3,"
        "        10 + g % 50, 10 + g % 50, 5, $4::date + (g % 365), 1 + g % 3, 1"
        " from generate_series(1, $1) g",
        lines, products, accounts, std::string("2026-04-01"));
    tx.exec0("alter table bills enable trigger user");
    tx.commit();
    pelm::bench::analyze(*generator);
    file.mark_filled(*generator);
    std::printf("%d lines made in %.1f s\n", lines, seconds_since(t0));
  }

  const QDate from(2026, 4, 1), to(2027, 3, 31);
  std::size_t floor_rows = 0;
  const double floor = best_of(rounds, [&] {
    pqxx::work tx(*conn);
    floor_rows = tx.exec_params("select b.mcode, b.cuscode, sum(b.sqty), sum(b.fqty), round(sum(b.eff_sal_price_no_tax * b.sqty), 2)"
                                "  from bills b join ledger_acts a on a.code = b.cuscode and a.area = $1"
                                " where b.op < 4 and b.dn_date >= $2::date and b.dn_date <= $3::date"
                                " group by b.mcode, b.cuscode",
                                1, from.toString(Qt::ISODate).toStdString(), to.toString(Qt::ISODate).toStdString())
                     .size();
  });
  pelm::stock_reports::StockistTab tab;
  const double fill = best_of(rounds, [&] {
    pqxx::read_transaction tx(*conn);
    tab = pelm::stock_reports::stockist_cross_tab(tx, {1, std::nullopt, from, to});
  });
  pelm::report::ReportData data;
  const double print_data = best_of(rounds, [&] { data = pelm::report_window::grid_report(as_printed(tab), "BENCH"); });
  double page = 1e9;
  for (int r = 0; r < rounds; ++r) page = std::min(page, first_page(data));
  std::printf("stockist cross tab: %d lines, %zu products x %zu accounts (%zu cells with sales)\n", lines,
              tab.products.size(), tab.accounts.size(), floor_rows);
  std::printf("  floor (grouped statement)    %8.3f s\n", floor);
  std::printf("  fill and fetch               %8.3f s   %.2fx the floor (goal <= 1.50x)\n", fill, fill / floor);
  std::printf("  grid print laid out          %8.3f s   (%zu print rows)\n", print_data, data.rows.size());
  std::printf("  first preview page           %8.3f s   (goal <= 0.5 s)\n", page);
  std::printf("  grand total                  %s\n", tab.grand_total.to_string(2).c_str());
  return (fill <= 1.5 * floor && page <= 0.5) ? 0 : 1;
}
