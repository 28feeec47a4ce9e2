// bench_rules: what the server-side rules cost a saving workstation.
//   1. time to make a new data file from the creation scripts;
//   2. 100,000 bills lines inserted by 6 concurrent connections into a data
//      file holding 50,000 lots, through the rules (bills) and into a copy of
//      the table with no triggers (bills_plain), as lines per second;
//   3. their ratio (goal: the rules cost at most 1.5x).
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_rules [lines] [connections] [lots]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "platform/db/retry.h"
#include "schema/data_file_creation.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using pelm::test::TestServer;

namespace {
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double insert_lines(const pelm::test::DataFile& file, const std::string& table, int lines, int connections,
                    int lots) {
  constexpr int kLinesPerDocument = 20;  // one transaction per document, as a save does
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      auto conn = file.connect();
      conn->prepare("line", "insert into " + table +
                                " (code, invt_ref, mcode, sqty, fqty, rate, disc1, tax_rate, vat4_amt, unsaved, "
                                "modify, instance) values ($1, $2, 1, 2, 0, 100, 5, 5, 9.5, 2, 2, 1)");
      std::mt19937 rng(c + 1);
      std::uniform_int_distribution<int> lot(1, lots);
      const int first = c * (lines / connections);
      const int last = c + 1 == connections ? lines : first + lines / connections;
      for (int i = first; i < last; i += kLinesPerDocument) {
        std::vector<int> doc_lots;
        for (int k = i; k < std::min(last, i + kLinesPerDocument); ++k) doc_lots.push_back(lot(rng));
        // Two documents taking the same lots in another order may deadlock;
        // like a save, the document is then run again.
        pelm::db::with_retry(*conn, {.attempts = 250, .failure_text = "DATA CAN NOT BE UPDATED"},
                             [&](pqxx::work& tx) {
                               for (std::size_t k = 0; k < doc_lots.size(); ++k)
                                 tx.exec_prepared("line", i + 1 + static_cast<int>(k), doc_lots[k]);
                             });
      }
    });
  }
  for (auto& t : threads) t.join();
  return lines / seconds_since(t0);
}
}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int connections = argc > 2 ? std::atoi(argv[2]) : 6;
  const int lots = argc > 3 ? std::atoi(argv[3]) : 50000;
  auto& server = TestServer::get();

  {
    pelm::schema::NewDataFile nf{.database = "bench_new_file", .firm_name = "BENCH PHARMA", .fy_start = "2026-04-01",
                                 .fy_end = "2027-03-31", .package1 = 1111, .admin_name = "bench_boss",
                                 .admin_password = pelm::test::kAdminPassword};
    pelm::test::drop_database("bench_new_file");
    const auto t0 = Clock::now();
    pelm::schema::create_data_file(server.system_target(""), nf, std::filesystem::path(PELM_SOURCE_DIR) / "createfile");
    std::printf("new data file: %.3f s\n", seconds_since(t0));
    pelm::test::drop_database("bench_new_file");
  }

  pelm::test::DataFile file;
  {
    auto conn = file.connect_system();  // the lots are generated as SYSTEM
    pqxx::work tx(*conn);
    tx.exec_params0("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, p_rate, mrp, tax_rate, tax_type) "
                    "select g, 1 + g % 500, 2, 1000000, 1000, 'B' || g, 80, 100, 5, 1 from generate_series(1, $1) g",
                    lots);
    // The same table with its keys and indexes, without the triggers.
    tx.exec0("create table bills_plain (like bills including all)");
    tx.exec0("grant select, insert, update, delete, truncate on bills_plain to " + tx.quote_name(file.group()));
    tx.commit();
    pqxx::nontransaction(*conn).exec0("vacuum analyze");
  }

  // Two rounds each, alternating, best of each: a busy machine disturbs both
  // sides alike. The second round starts from emptied tables.
  double plain = 0, ruled = 0;
  for (int round = 0; round < 2; ++round) {
    if (round > 0) {
      auto conn = file.connect();
      pqxx::work tx(*conn);
      tx.exec0("delete from bills");  // gives the stock back through the rules
      tx.exec0("truncate bills_plain");
      tx.commit();
    }
    plain = std::max(plain, insert_lines(file, "bills_plain", lines, connections, lots));
    ruled = std::max(ruled, insert_lines(file, "bills", lines, connections, lots));
  }
  std::printf("lines: %d from %d connections over %d lots\n", lines, connections, lots);
  std::printf("without rules: %.0f lines/s\n", plain);
  std::printf("with rules:    %.0f lines/s\n", ruled);
  std::printf("cost of the rules: %.2fx (goal <= 1.50x)\n", plain / ruled);

  auto conn = file.connect();
  pqxx::work tx(*conn);
  const auto check = tx.exec1("select sum(t_sqty - a_sqty) from inventory")[0].as<long>();
  std::printf("stock taken from lots: %ld (expected %ld)\n", check, 2L * lines);
  return check == 2L * lines ? 0 : 1;
}
