// bench_credit_note_history: the customer's sales history that the credit
// note shows on a product pick, read over five yearly data files of one
// firm (and one file of another firm on the same server, which it must pass
// over), against the floor of the same indexed statement run file by file
// on connections already open. Goal: p95 <= 1.5x the floor's p95. The first
// pick, which opens the files, is shown apart.
// Usage: bench_credit_note_history [sale lines per file] [picks]
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "credit_notes/credit_note_history.h"
#include "pgbench_tpcb.h"
#include "platform/db/connection.h"
#include "support/test_server.h"

using namespace pelm;
using namespace pelm::bench;

namespace {

constexpr int kYears = 5;
constexpr int kCustomers = 40;
constexpr int kProducts = 5000;
const char* const kFirm = "BENCH DISTRIBUTORS";

// One year's saved sale lines: delivery notes, cash and credit bills of 40
// customers over 5,000 products, dated through the year.
void fill_year(pqxx::connection& conn, int year, long lines, const char* firm) {
  pqxx::work tx(conn);
  tx.exec_params0("update super set co_name = $1", firm);
  // The lines come straight in: the lots they name are not part of this book.
  tx.exec0("set local session_replication_role = replica");
  tx.exec_params0(
      "insert into bills (code, invt_ref, mcode, cuscode, op, dn_no, inv_no_cash, inv_no_credit, sqty, fqty, rate, "
      "disc1, tax_rate, dn_date, inv_date, batch, exp_dt) "
      "select g, 0, 1 + (g * 7919) % $3, 1001 + (g / 3) % $4, 1 + g % 3, g / 10, g / 10, g / 10, 1 + g % 9, g % 2, "
      "10 + g % 50, g % 5, 5, make_date($1, 4, 1) + (g % 365), make_date($1, 4, 1) + (g % 365), 'B' || (g % 97), "
      "make_date($1 + 2, 1 + g % 12, 1) from generate_series(1, $2) g",
      year, lines, kProducts, kCustomers);
  tx.commit();
  pqxx::nontransaction(conn).exec0("vacuum analyze bills");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long lines = argc > 1 ? std::atol(argv[1]) : 200000;
  const int picks = argc > 2 ? std::atoi(argv[2]) : 300;

  std::vector<std::unique_ptr<test::DataFile>> years;
  test::DataFile other;
  std::vector<std::string> names;
  {
    const auto t0 = Clock::now();
    for (int y = 0; y < kYears; ++y) {
      years.push_back(std::make_unique<test::DataFile>());
      fill_year(*years.back()->connect_system(), 2022 + y, lines, kFirm);
      names.push_back(years.back()->name());
    }
    fill_year(*other.connect_system(), 2026, lines / 10, "ANOTHER FIRM");
    names.insert(names.begin() + 2, other.name());
    std::printf("data files: %d years of %ld sale lines, one of another firm (%.1f s)\n", kYears, lines,
                ms_since(t0) / 1000);
  }

  // The floor's connections, open before it is timed.
  std::vector<std::unique_ptr<pqxx::connection>> open;
  for (const auto& y : years) open.push_back(y->connect());

  credit_notes::HistoryReader reader(
      [](const std::string& name) { return db::open(test::TestServer::get().admin_target(name)); }, names, kFirm);

  std::mt19937 rng(7);
  std::uniform_int_distribution<long> line(1, lines);
  std::vector<double> floor_ms, history_ms;
  double first_ms = 0;
  int mismatches = 0;
  for (int p = 0; p <= picks; ++p) {
    // A customer and product that were sold together.
    const long g = line(rng);
    credit_notes::HistoryRequest request{credit_notes::Trade::Own, static_cast<int>(1001 + (g / 3) % kCustomers),
                                         static_cast<int>(1 + (g * 7919) % kProducts), QDate(2027, 3, 31)};
    std::size_t floor_rows = 0;
    const auto run_floor = [&] {
      const auto f0 = Clock::now();
      for (auto& conn : open) {
        pqxx::nontransaction tx(*conn);
        floor_rows += tx.exec_params(credit_notes::kHistorySql, 0, request.customer, request.mcode, "2027-03-31").size();
      }
      return ms_since(f0);
    };
    const auto run_history = [&](std::size_t& rows) {
      const auto h0 = Clock::now();
      rows = reader.read(request).size();
      return ms_since(h0);
    };
    std::size_t rows = 0;
    if (p == 0) {
      first_ms = run_history(rows);
      continue;
    }
    // Alternate which goes first, so neither always finds the pages warm.
    if (p % 2) {
      floor_ms.push_back(run_floor());
      history_ms.push_back(run_history(rows));
    } else {
      history_ms.push_back(run_history(rows));
      floor_ms.push_back(run_floor());
    }
    if (rows != floor_rows) ++mismatches;
  }

  const Figures floor = figures(floor_ms), history = figures(history_ms);
  std::printf("picks: %d, rows differing from the floor: %d\n", picks, mismatches);
  std::printf("first pick (opens the files): %7.2f ms\n", first_ms);
  std::printf("floor, file by file:  median %6.2f ms  p95 %6.2f ms\n", floor.median, floor.p95);
  std::printf("sales history:        median %6.2f ms  p95 %6.2f ms  p95 ratio %.2fx (goal <= 1.5x), median ratio %.2fx\n",
              history.median, history.p95, floor.p95 > 0 ? history.p95 / floor.p95 : 0.0,
              floor.median > 0 ? history.median / floor.median : 0.0);
  return mismatches == 0 ? 0 : 1;
}
