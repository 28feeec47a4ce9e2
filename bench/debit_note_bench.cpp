// bench_debit_note: what a clerk waits for at the debit note.
//   1. ADD from 6 concurrent workstations on a data file of 200,000 lots:
//      median and p95, against pgbench's TPC-B transaction on the same
//      server in the same run (goal at p95: ADD <= 2x);
//   2. FILL NON SALABLE PRODUCTS of a manufacturer with 500 non-salable
//      batches, against the floor of one INSERT ... SELECT of the same
//      lines, both committed (goal: <= 2x the floor, medians of several
//      runs; the floor rolled back is shown beside it).
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_debit_note [lines per workstation] [workstations] [fill runs]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "debit_notes/debit_fill.h"
#include "debit_notes/debit_lines.h"
#include "pgbench_tpcb.h"
#include "sale_invoice_data.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using namespace pelm;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr int kSupplier = 2001;
constexpr int kFillMaker = 41;
constexpr int kFillLots = 500;
const QDate kNoteDate(2026, 5, 10);

// A supplier, and a maker whose 500 lots are expired goods (status 8).
void add_fill_book(pqxx::connection& conn, const bench::SaleBook& book) {
  pqxx::work tx(conn);
  tx.exec0("insert into ledger_grps (code, name, p_type, parent) values (92, 'SUPPLIERS', 'Liability', 23)");
  tx.exec_params0("insert into ledger_acts (code, name, type, city) values ($1, 'SUPPLIER', 92, 5)", kSupplier);
  tx.exec_params0("insert into manufactures (man_code, man_name) values ($1, 'EXPIRED MAKER')", kFillMaker);
  tx.exec_params0("insert into medicines (mcode, mname, packing, manufacturer) "
                  "select $1 + g, 'ZZ EXPIRED ' || g, '10X10', $2 from generate_series(1, 100) g",
                  book.products, kFillMaker);
  tx.exec_params0(
      "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, s_rate1, "
      "s_rate2, mrp, mrp_in, tax_rate, stk_status) "
      "select $1 + g, $2 + 1 + g % 100, 2, 40, 4, 'X' || g, date '2026-01-31', date '2026-04-01', date '2026-04-01', "
      "8, 10, 9.5, 14, 14, (array[0, 5, 14, 5, 13.5])[1 + g % 5], 8 from generate_series(1, $3) g",
      book.lots, book.products, kFillLots);
  tx.commit();
  pqxx::nontransaction(conn).exec0("vacuum analyze inventory");
}

// The floor: the same 500 lines written by one INSERT ... SELECT (rolled
// back). Committed, the time includes the commit's WAL flush, which FILL
// pays too; shown beside the floor.
double insert_select_floor(pqxx::connection& conn, bool commit = false) {
  const auto t0 = Clock::now();
  pqxx::work tx(conn);
  tx.exec_params0(
      "insert into bills (rate, mcode, tax_rate, sqty, fqty, disc1, disc2, code, invt_ref, userid, disc_4, disc_12, "
      "disc_0, vat4_amt, vat12_amt, tax_type, tax_col_on, vno, unsaved, cuscode, instance, modify, ca_sale, "
      "inv_date, dn_date) "
      "select i.s_rate1, i.mcode, i.tax_rate, i.a_sqty, i.a_fqty, 0, 0, nextval('bills_code_seq'), i.code, 1, 0, 0, "
      "0, 0, 0, 1, round(i.s_rate1 * i.a_sqty, 2), 0, 4, $2, 1, 1, 0, $3::date, $3::date "
      "from inventory i join medicines m on m.mcode = i.mcode "
      "where m.manufacturer = $1 and i.ca_sale = 0 and i.stk_status between 6 and 12 and i.a_sqty + i.a_fqty > 0",
      kFillMaker, kSupplier, "2026-05-10");
  if (!commit) {
    const double ms = ms_since(t0);
    tx.abort();
    return ms;
  }
  tx.commit();
  const double ms = ms_since(t0);
  pqxx::work undo(conn);
  undo.exec0("delete from bills where unsaved = 4 and modify = 1 and instance = 1");
  undo.commit();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 200;
  const int stations = argc > 2 ? std::atoi(argv[2]) : 6;
  const int fill_runs = argc > 3 ? std::atoi(argv[3]) : 7;
  bench::SaleBook book;
  book.history_lines = 0;

  test::DataFile file;
  {
    const auto t0 = Clock::now();
    auto conn = file.connect_system();  // the book is generated as SYSTEM
    bench::make_sale_book(*conn, book);
    add_fill_book(*conn, book);
    std::printf("data file: %d lots, %d products, %d non-salable lots of one maker (%.1f s)\n", book.lots,
                book.products, kFillLots, ms_since(t0) / 1000);
  }
  const debit::DebitKind& own = debit::debit_kind(debit::Trade::Own);

  // 1. ADD from concurrent workstations.
  std::vector<double> add_ms;
  std::mutex m;
  int failures = 0;
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  for (int s = 0; s < stations; ++s)
    threads.emplace_back([&, s] {
      auto conn = file.connect();
      std::mt19937 rng(s + 1);
      std::uniform_int_distribution<int> lot(1, book.lots);
      std::vector<double> adds;
      int failed = 0;
      for (int i = 0; i < lines; ++i) {
        debit::NewDebitLine l;
        l.party = kSupplier;
        l.note_date = kNoteDate;
        l.tax_type = 1;
        l.lot = lot(rng);
        l.rate = *Money::parse("10");
        l.sqty = 2;
        const auto a0 = Clock::now();
        const auto added = debit::add_debit_line(*conn, own, {10 + s, 1}, l);
        if (!added.outcome.ok && ++failed == 1 && added.outcome.notice)
          std::fprintf(stderr, "ADD refused: %s %s\n", added.outcome.notice->text.toStdString().c_str(),
                       added.outcome.notice->details.toStdString().c_str());
        adds.push_back(ms_since(a0));
      }
      std::lock_guard lock(m);
      add_ms.insert(add_ms.end(), adds.begin(), adds.end());
      failures += failed;
    });
  for (auto& t : threads) t.join();
  const double wall = ms_since(t0) / 1000;
  const bench::Figures add = bench::figures(add_ms);
  const bench::Figures tpcb = bench::pgbench(test::TestServer::get().system_target(db::kServerDatabase), stations, 15);
  std::printf("workstations: %d, lines: %d each (%.1f s), failures: %d\n", stations, lines, wall, failures);
  std::printf("pgbench TPC-B:  median %7.2f ms  p95 %7.2f ms  (%zu transactions)\n", tpcb.median, tpcb.p95, tpcb.n);
  std::printf("ADD:            median %7.2f ms  p95 %7.2f ms  (%zu)  p95 ratio %.2fx (goal <= 2x)\n", add.median,
              add.p95, add.n, tpcb.p95 > 0 ? add.p95 / tpcb.p95 : 0.0);

  // 2. FILL of a maker's 500 non-salable batches, against one INSERT ... SELECT.
  {
    auto conn = file.connect();
    std::vector<double> fill_ms, floor_ms, committed_ms;
    for (int r = 0; r < fill_runs; ++r) {
      floor_ms.push_back(insert_select_floor(*conn));
      committed_ms.push_back(insert_select_floor(*conn, true));
      debit::FillRequest rq{kFillMaker, kSupplier, 0, kNoteDate, 1};
      const auto f0 = Clock::now();
      const auto filled = debit::fill_non_salable(*conn, own, {1, 1}, rq);
      fill_ms.push_back(ms_since(f0));
      if (!filled.outcome.ok || filled.lines.size() != kFillLots) {
        std::fprintf(stderr, "FILL wrote %zu lines\n", filled.lines.size());
        ++failures;
      }
      // Give the stock back for the next run.
      pqxx::work tx(*conn);
      tx.exec0("delete from bills where unsaved = 4 and modify = 1 and instance = 1");
      tx.commit();
    }
    const bench::Figures fill = bench::figures(fill_ms), floor = bench::figures(committed_ms);
    std::printf("INSERT ... SELECT of %d lines: median %7.2f ms committed (rolled back: median %7.2f ms); "
                "load average %s\n",
                kFillLots, floor.median, bench::figures(floor_ms).median, bench::load_average().c_str());
    std::printf("FILL of %d batches:            median %7.2f ms  ratio %.2fx (goal <= 2x); runs:", kFillLots,
                fill.median, floor.median > 0 ? fill.median / floor.median : 0.0);
    for (std::size_t i = 0; i < fill_ms.size(); ++i) std::printf(" %.0f/%.0f", fill_ms[i], committed_ms[i]);
    std::printf(" ms\n");
  }
  return failures == 0 ? 0 : 1;
}
