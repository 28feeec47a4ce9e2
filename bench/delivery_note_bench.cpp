// bench_delivery_note: what a clerk waits for at the delivery note, beside
// the sale invoice in the same run.
//   1. ADD and SAVE of 10-line delivery notes, and of 10-line sale invoices,
//      from 6 concurrent workstations on 200,000 lots and a history of saved
//      sale lines: median and p95 of each, against pgbench's TPC-B
//      transaction on the same server in the same run (goal at p95: ADD
//      <= 2x, SAVE <= 5x);
//   2. one party's conversion of 20 pending notes into an invoice (goal at
//      p95 <= 5x TPC-B).
// Usage: bench_delivery_note [notes per workstation] [workstations] [history lines] [parties converted]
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

#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_conversion.h"
#include "delivery_notes/note_saving.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice_data.h"
#include "pgbench_tpcb.h"
#include "support/test_server.h"

using namespace pelm::bench;
using namespace pelm;

namespace {

sale::NewLine random_line(std::mt19937& rng, const bench::SaleBook& book, int customer) {
  std::uniform_int_distribution<int> lot(1, book.lots);
  int code = lot(rng);
  if (code % 4 == 0) code = code > 1 ? code - 1 : 1;  // every fourth lot is agent stock, which these windows refuse
  sale::NewLine l;
  l.customer = customer;
  l.invoice_date = QDate(2026, 5, 10);
  l.mcode = 1 + code % book.products;
  l.lot = code;
  l.input = {*Money::parse("10"), 2, 0, Percent{}, Percent{}, *Money::parse("14")};
  l.lot_rate = l.input.rate;
  static const char* rates[] = {"0", "5", "14", "5", "13.5"};
  l.tax_rate = *Percent::parse(rates[code % 5]);
  l.tax_type = 1;
  return l;
}

// Counts a refusal and tells the first of each run, so a failing run says why.
bool failed_with(const core::Outcome& outcome, const char* what) {
  if (outcome.ok) return false;
  static std::mutex m;
  static std::vector<std::string> told;
  std::lock_guard lock(m);
  if (std::find(told.begin(), told.end(), what) == told.end()) {
    told.push_back(what);
    std::fprintf(stderr, "%s refused: %s %s\n", what, outcome.notice ? outcome.notice->text.toStdString().c_str() : "",
                 outcome.notice ? outcome.notice->details.toStdString().c_str() : "");
  }
  return true;
}

void print(const char* what, const Figures& f, const Figures& tpcb, double goal) {
  std::printf("%-22s median %7.2f ms  p95 %7.2f ms  (%zu)  p95 ratio %.2fx (goal <= %.0fx)\n", what, f.median, f.p95,
              f.n, tpcb.p95 > 0 ? f.p95 / tpcb.p95 : 0.0, goal);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int notes = argc > 1 ? std::atoi(argv[1]) : 20;
  const int stations = argc > 2 ? std::atoi(argv[2]) : 6;
  bench::SaleBook book;
  book.history_lines = argc > 3 ? std::atol(argv[3]) : 200000;
  const int parties = argc > 4 ? std::atoi(argv[4]) : 10;
  constexpr int kLines = 10;
  constexpr int kNotesPerParty = 20;

  test::DataFile file;
  {
    const auto t0 = Clock::now();
    auto conn = file.connect_system();  // the book is generated as SYSTEM
    bench::make_sale_book(*conn, book);
    std::printf("data file: %ld sale lines, %d lots, %d products (%.1f s)\n", book.history_lines, book.lots,
                book.products, ms_since(t0) / 1000);
  }

  // 1. Notes and invoices from concurrent workstations, one after the other.
  std::vector<double> note_add, note_save, inv_add, inv_save;
  std::mutex m;
  int failures = 0;
  std::vector<std::thread> threads;
  for (int s = 0; s < stations; ++s)
    threads.emplace_back([&, s] {
      auto conn = file.connect();
      std::mt19937 rng(s + 1);
      std::vector<double> na, ns, ia, is;
      int failed = 0;
      const sale::LineOwner owner{10 + s, 1};
      for (int i = 0; i < notes; ++i) {
        const int customer = 1001 + (s + i) % 40;
        delivery::NoteHead head;
        head.customer = customer;
        head.date = QDate(2026, 5, 10);
        head.del_boy = 0;
        for (int k = 0; k < kLines; ++k) {
          const auto a0 = Clock::now();
          const auto r = sale::add_invoice_line(*conn, delivery::delivery_kind(), owner, random_line(rng, book, customer));
          na.push_back(ms_since(a0));
          if (!failed_with(r.outcome, "note ADD")) head.codes.push_back(r.code);
          else ++failed;
        }
        const auto s0 = Clock::now();
        if (failed_with(delivery::save_delivery_note(*conn, owner, head).outcome, "note SAVE")) ++failed;
        ns.push_back(ms_since(s0));

        for (int k = 0; k < kLines; ++k) {
          const auto a0 = Clock::now();
          if (failed_with(sale::add_invoice_line(*conn, sale::kind_config(sale::InvoiceKind::Vat), owner,
                                                 random_line(rng, book, customer))
                              .outcome,
                          "invoice ADD"))
            ++failed;
          ia.push_back(ms_since(a0));
        }
        sale::SaleBill bill;
        bill.cash = i % 3 == 0;
        bill.customer = customer;
        bill.invoice_date = QDate(2026, 5, 10);
        bill.due_date = QDate(2026, 6, 9);
        const auto b0 = Clock::now();
        if (failed_with(sale::save_sale_invoice(*conn, sale::kind_config(sale::InvoiceKind::Vat), owner, bill).outcome,
                        "invoice SAVE"))
          ++failed;
        is.push_back(ms_since(b0));
      }
      std::lock_guard lock(m);
      note_add.insert(note_add.end(), na.begin(), na.end());
      note_save.insert(note_save.end(), ns.begin(), ns.end());
      inv_add.insert(inv_add.end(), ia.begin(), ia.end());
      inv_save.insert(inv_save.end(), is.begin(), is.end());
      failures += failed;
    });
  for (auto& t : threads) t.join();

  // 2. One party's 20 notes into one invoice, for parties of their own.
  std::vector<double> convert_ms;
  {
    auto conn = file.connect();
    std::mt19937 rng(99);
    for (int p = 0; p < parties; ++p) {
      const int customer = 1041 + p % 10;
      for (int n = 0; n < kNotesPerParty; ++n) {
        delivery::NoteHead head;
        head.customer = customer;
        head.date = QDate(2026, 5, 10);
        head.del_boy = 0;
        for (int k = 0; k < kLines; ++k) {
          const auto r =
              sale::add_invoice_line(*conn, delivery::delivery_kind(), {99, 1}, random_line(rng, book, customer));
          if (!failed_with(r.outcome, "note ADD for conversion")) head.codes.push_back(r.code);
        }
        if (failed_with(delivery::save_delivery_note(*conn, {99, 1}, head).outcome, "note SAVE for conversion"))
          ++failures;
      }
      const auto c0 = Clock::now();
      pqxx::work tx(*conn);
      const auto inv = delivery::convert_party(tx, customer, false, QDate(2026, 4, 1), QDate(2026, 5, 10),
                                               QDate(2026, 5, 11));
      tx.commit();
      convert_ms.push_back(ms_since(c0));
      if (!inv || inv->lines != kNotesPerParty * kLines) ++failures;
    }
  }

  const Figures tpcb = pgbench(test::TestServer::get().system_target(db::kServerDatabase), stations, 15);
  std::printf("workstations: %d, each %d notes and %d invoices of %d lines; failures: %d\n", stations, notes, notes,
              kLines, failures);
  std::printf("pgbench TPC-B:         median %7.2f ms  p95 %7.2f ms  (%zu transactions)\n", tpcb.median, tpcb.p95,
              tpcb.n);
  print("note ADD:", figures(note_add), tpcb, 2);
  print("note SAVE:", figures(note_save), tpcb, 5);
  print("invoice ADD:", figures(inv_add), tpcb, 2);
  print("invoice SAVE:", figures(inv_save), tpcb, 5);
  print("convert 20 notes:", figures(convert_ms), tpcb, 5);
  return failures == 0 ? 0 : 1;
}
