// bench_account_reports: the trial balance and the balance sheet over a
// year's day book (default 500,000 rows over 2,000 accounts), against the
// floor of both: the one grouped aggregate of every account's debits and
// credits over the day book, timed in the same run.
//   floor      the grouped aggregate alone, its rows fetched;
//   trial      the trial balance's work table made, filled and read through
//              its layout (what SHOW does before the preview);
//   balance    the balance sheet's figures read and grouped, then its work
//              table written and read through its layout (SHOW and PRINT);
//   preview    the first page of each report's preview.
// Goals: each report's fetch and fill <= 1.5x the floor; its first preview
// page <= 0.5 s. Each step is run several times and the best time kept.
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster); with
// PELM_BENCH_KEEP set the generated file is kept and reused (bench_file.h).
// Usage: bench_account_reports [rows] [accounts] [rounds]
//   e.g. bench_account_reports 500000, 1000000, 5000000
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "account_reports/balance_sheet.h"
#include "account_reports/trial_balance.h"
#include "platform/report/pdf_output.h"
#include "report_window/report_run.h"
#include "bench_file.h"
#include "report_timing.h"

using Clock = std::chrono::steady_clock;
using pelm::bench::best_of;
using pelm::bench::first_page;
using pelm::bench::seconds_since;
using pelm::bench::verdict;

int main(int argc, char** argv) {
  pelm::bench::offscreen_by_default();
  QApplication app(argc, argv);
  const int rows = pelm::bench::int_arg(argc, argv, 1, 500000);
  const int accounts = pelm::bench::int_arg(argc, argv, 2, 2000);
  const int rounds = pelm::bench::int_arg(argc, argv, 3, 5);
  const QDate fy_start(2026, 4, 1), fy_end(2027, 3, 31);

  pelm::bench::BenchFile file("accounts_" + std::to_string(rows) + "_" + std::to_string(accounts));
  auto conn = file.connect();
  if (file.needs_data()) {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    const auto t0 = Clock::now();
    pqxx::work tx(*generator);
    // Accounts spread over the groups of every side, most with a city.
    tx.exec_params0(
        "insert into ledger_acts (code, name, type, city, opbal) "
        "select 1000 + g, 'ACCOUNT ' || g, (array[23, 24, 24, 24, 25, 26, 27, 28, 29, 30, 5, 12])[1 + g % 12], "
        "       case when g % 10 = 0 then 0 else 1 end, 0 "
        "from generate_series(1, $1) g",
        accounts);
    tx.exec_params0("insert into city (code, name) values ($1, $2)", 1, "PUNE");
    // The bulk load skips the per-row balance rule of the accounts; the
    // reports never read what it keeps.
    tx.exec0("alter table daybok disable trigger user");
    tx.exec_params0(
        "insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) "
        "select g, $2::date + (g % 365), 1001 + (g::bigint * 7919) % $3, 1001 + (g::bigint * 104729 + 13) % $3, "
        "       (g % 9973) + 0.25 * (g % 4), 'JV', case when g % 20 = 0 then 1 else 0 end "
        "from generate_series(1, $1) g",
        rows, pelm::report_window::sql_date(fy_start), accounts);
    tx.exec0("alter table daybok enable trigger user");
    tx.commit();
    pelm::bench::analyze(*generator);
    file.mark_filled(*generator);
    std::printf("day book made in %.1f s\n", seconds_since(t0));
  }

  const QString firm = "BENCH PHARMA";
  // The floor: every account's debits and credits, one grouped statement.
  std::size_t floor_rows = 0;
  const double floor = best_of(rounds, [&] {
    pqxx::work tx(*conn);
    floor_rows = tx.exec_params("select m.code, sum(m.dr), sum(m.cr) from daybok d"
                                " cross join lateral (values (d.recact, d.amount, 0::numeric),"
                                "                            (d.payact, 0::numeric, d.amount)) as m(code, dr, cr)"
                                " where d.unact = 0 and d.vdate < $1::date group by m.code",
                                pelm::report_window::sql_date(fy_end.addDays(1)))
                     .size();
  });
  const double floor_two = best_of(rounds, [&] {
    pqxx::work tx(*conn);
    tx.exec_params("select recact, sum(amount), 0 from daybok where unact = 0 and vdate < $1::date group by recact"
                   " union all "
                   "select payact, 0, sum(amount) from daybok where unact = 0 and vdate < $1::date group by payact",
                   pelm::report_window::sql_date(fy_end.addDays(1)));
  });
  const double best_floor = std::min(floor, floor_two);

  pelm::account_reports::TrialBalanceChoice choice;
  choice.selection = pelm::account_reports::TrialSelection::All;
  pelm::report::ReportData trial_data;
  const double trial = best_of(rounds, [&] {
    trial_data = pelm::report_window::build_report(
        *conn, pelm::account_reports::trial_balance_request(choice, {fy_start, fy_end}), firm);
  });

  pelm::report::ReportData sheet_data;
  double sheet_figures = 1e9;
  const double sheet = best_of(rounds, [&] {
    const auto t0 = Clock::now();
    pelm::account_reports::BalanceSheet s;
    {
      pqxx::read_transaction tx(*conn);
      s = pelm::account_reports::build_balance_sheet(tx, fy_end);
    }
    sheet_figures = std::min(sheet_figures, seconds_since(t0));
    sheet_data = pelm::report_window::build_report(
        *conn, pelm::account_reports::balance_sheet_request(s, fy_start, "31/03/27"), firm);
  });

  double trial_page = 1e9, sheet_page = 1e9;
  for (int r = 0; r < rounds; ++r) {
    trial_page = std::min(trial_page, first_page(trial_data));
    sheet_page = std::min(sheet_page, first_page(sheet_data));
  }

  // PELM_BENCH_PDF keeps the trial balance as a PDF at that path, to look at.
  if (qEnvironmentVariableIsSet("PELM_BENCH_PDF"))
    pelm::report::write_pdf(trial_data, qEnvironmentVariable("PELM_BENCH_PDF"));

  std::printf("day book: %d rows, %d accounts (%zu with postings)\n", rows, accounts, floor_rows);
  std::printf("floor (one grouped aggregate, one pass):  %.3f s\n", floor);
  std::printf("floor (two grouped aggregates):           %.3f s\n", floor_two);
  std::printf("trial balance, table made, filled, read:  %.3f s = %.2fx the floor (goal <= 1.5x) %s; %zu rows\n", trial,
              trial / best_floor, verdict(trial <= 1.5 * best_floor), trial_data.rows.size());
  std::printf("balance sheet, figures and print table:   %.3f s = %.2fx the floor (goal <= 1.5x) %s; %zu lines\n",
              sheet, sheet / best_floor, verdict(sheet <= 1.5 * best_floor), sheet_data.rows.size());
  std::printf("  of which the figures (SHOW):            %.3f s\n", sheet_figures);
  std::printf("first preview page, trial balance:        %.3f s (goal <= 0.5 s) %s\n", trial_page,
              verdict(trial_page <= 0.5));
  std::printf("first preview page, balance sheet:        %.3f s (goal <= 0.5 s) %s\n", sheet_page,
              verdict(sheet_page <= 0.5));
  return 0;
}
