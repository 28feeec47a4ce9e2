// bench_sale_invoice: what a clerk waits for at the sale invoice.
//   1. ADD and SAVE of 10-line invoices from 6 concurrent workstations on a
//      data file of 1,000,000 saved sale lines and 200,000 lots: median and
//      p95 of each, against pgbench's TPC-B transaction on the same server
//      in the same run (goal at p95: ADD <= 2x, SAVE <= 5x);
//   2. the product list for three typed letters on 50,000 products:
//      median and p95 (goal <= 16 ms).
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_sale_invoice [invoices per workstation] [workstations] [history lines] [day-book rows]
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "sale_invoice/invoice_saving.h"
#include "stock_out/products.h"
#include "pgbench_tpcb.h"
#include "sale_invoice_data.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using namespace pelm;

using bench::Figures;
using bench::figures;
using bench::pgbench;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int invoices = argc > 1 ? std::atoi(argv[1]) : 30;
  const int stations = argc > 2 ? std::atoi(argv[2]) : 6;
  bench::SaleBook book;
  if (argc > 3) book.history_lines = std::atol(argv[3]);
  if (argc > 4) book.daybook_rows = std::atol(argv[4]);
  constexpr int kLinesPerInvoice = 10;

  test::DataFile file;
  {
    const auto t0 = Clock::now();
    auto conn = file.connect();
    bench::make_sale_book(*conn, book);
    std::printf("data file: %ld sale lines, %ld day-book rows, %d lots, %d products (%.1f s)\n", book.history_lines,
                book.daybook_rows, book.lots, book.products, ms_since(t0) / 1000);
  }

  // 1. ADD and SAVE from concurrent workstations.
  std::vector<double> add_ms, save_ms;
  std::mutex m;
  int failures = 0;
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  for (int s = 0; s < stations; ++s)
    threads.emplace_back([&, s] {
      auto conn = file.connect();
      std::mt19937 rng(s + 1);
      std::uniform_int_distribution<int> lot(1, book.lots);
      std::vector<double> adds, saves;
      int failed = 0;
      for (int i = 0; i < invoices; ++i) {
        // The workstations mix the three kinds: VAT, central-sales-tax and
        // agent bills (every fourth lot is agent stock).
        static const sale::InvoiceKind kinds[] = {sale::InvoiceKind::Vat, sale::InvoiceKind::CentralSalesTax,
                                                  sale::InvoiceKind::Agent};
        const sale::KindConfig& kind = sale::kind_config(kinds[(s + i) % 3]);
        for (int k = 0; k < kLinesPerInvoice; ++k) {
          int code = lot(rng);
          if (kind.ca_sale == 1) code = std::max(4, code - code % 4);
          else if (code % 4 == 0) code = code - 1 > 0 ? code - 1 : 1;
          sale::NewLine l;
          l.customer = 1001 + (s + i) % book.customers;
          l.invoice_date = QDate(2026, 5, 10);
          l.mcode = 1 + code % book.products;
          l.lot = code;
          l.input = {*Money::parse("10"), 2, 0, Percent{}, Percent{}, *Money::parse("14")};
          l.lot_rate = l.input.rate;
          static const char* rates[] = {"0", "5", "14", "5", "13.5"};
          l.tax_rate = *Percent::parse(kind.cst_lines ? "2" : rates[code % 5]);
          l.tax_type = kind.cst_lines ? sale::kCstTaxType : 1;
          const auto a0 = Clock::now();
          const auto added = sale::add_invoice_line(*conn, kind, {10 + s, 1}, l);
          if (!added.outcome.ok && ++failed == 1 && added.outcome.notice)
            std::fprintf(stderr, "ADD refused: %s %s\n", added.outcome.notice->text.toStdString().c_str(),
                         added.outcome.notice->details.toStdString().c_str());
          adds.push_back(ms_since(a0));
        }
        sale::SaleBill bill;
        bill.cash = i % 3 == 0;
        bill.customer = 1001 + (s + i) % book.customers;
        bill.invoice_date = QDate(2026, 5, 10);
        bill.due_date = QDate(2026, 6, 9);
        const auto s0 = Clock::now();
        const auto saved = sale::save_sale_invoice(*conn, kind, {10 + s, 1}, bill);
        if (!saved.outcome.ok && ++failed == 1 && saved.outcome.notice)
          std::fprintf(stderr, "SAVE refused: %s %s\n", saved.outcome.notice->text.toStdString().c_str(),
                       saved.outcome.notice->details.toStdString().c_str());
        saves.push_back(ms_since(s0));
      }
      std::lock_guard lock(m);
      add_ms.insert(add_ms.end(), adds.begin(), adds.end());
      save_ms.insert(save_ms.end(), saves.begin(), saves.end());
      failures += failed;
    });
  for (auto& t : threads) t.join();
  const double wall = ms_since(t0) / 1000;
  const Figures add = figures(add_ms), save = figures(save_ms);
  const Figures tpcb = pgbench(test::TestServer::get().target(db::kServerDatabase), stations, 15);
  std::printf("workstations: %d, invoices: %d of %d lines (%.1f s), failures: %d\n", stations, stations * invoices,
              kLinesPerInvoice, wall, failures);
  std::printf("pgbench TPC-B:  median %7.2f ms  p95 %7.2f ms  (%zu transactions)\n", tpcb.median, tpcb.p95, tpcb.n);
  std::printf("ADD:            median %7.2f ms  p95 %7.2f ms  (%zu)  p95 ratio %.2fx (goal <= 2x)\n", add.median,
              add.p95, add.n, tpcb.p95 > 0 ? add.p95 / tpcb.p95 : 0.0);
  std::printf("SAVE:           median %7.2f ms  p95 %7.2f ms  (%zu)  p95 ratio %.2fx (goal <= 5x)\n", save.median,
              save.p95, save.n, tpcb.p95 > 0 ? save.p95 / tpcb.p95 : 0.0);

  // 2. The product list for three typed letters.
  {
    auto conn = file.connect();
    std::vector<double> ms;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter(0, 25);
    for (int i = 0; i < 300; ++i) {
      const QString typed = QString(QChar('A' + letter(rng))) + QChar('A' + letter(rng)) + QChar('a' + letter(rng));
      const auto q0 = Clock::now();
      pqxx::read_transaction tx(*conn);
      const auto rows = sale::search_products(tx, typed, QDate(2026, 5, 10), 0);
      tx.commit();
      ms.push_back(ms_since(q0));
      (void)rows;
    }
    const Figures search = figures(ms);
    std::printf("product list, 3 letters, %d products: median %.2f ms  p95 %.2f ms (goal <= 16 ms)\n", book.products,
                search.median, search.p95);
  }
  return failures == 0 ? 0 : 1;
}
