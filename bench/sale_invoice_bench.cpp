// bench_sale_invoice: what a clerk waits for at the sale invoice.
//   1. ADD and SAVE of 10-line invoices from concurrent workstations (6 by
//      default) on a data file of 1,000,000 saved sale lines and 200,000
//      lots: median, p95 and p99 of each, against pgbench's TPC-B
//      transaction with as many clients on the same server in the same run
//      (goal at p95: ADD <= 1.5x, SAVE <= 4x), and the lock waits over 100 ms
//      during the run (goal: none at 25 workstations, under 1 % of the
//      saves at 50); SAVE also by series, as saves of one series queue for
//      it and saves of two series never wait for each other; where an ADD's
//      and a SAVE's time goes, phase by phase (median and p95), and the
//      round trips and statements of each phase, counted on a traced
//      connection after the timed run;
//   2. the product list for three typed letters on 50,000 products:
//      median and p95 (goal <= 16 ms).
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_sale_invoice [invoices per workstation] [workstations] [history lines] [day-book rows]
// The workstations work as the file's administrator; with PELM_BENCH_AS=clerk
// each is a clerk of his own instead, signed on as his own role and holding
// the sale rights among 40 allowed items (kClerkItems), taken as his log-on
// takes them: what asking the rights costs a user who holds many.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "sale_invoice/invoice_saving.h"
#include "stock_out/products.h"
#include "lock_waits.h"
#include "pgbench_tpcb.h"
#include "platform/db/phases.h"
#include "schema/counters.h"
#include "sale_invoice_data.h"
#include "step_phases.h"
#include "support/second_user.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using namespace pelm;

using bench::Figures;
using bench::figures;
using bench::pgbench;

namespace {

constexpr int kLinesPerInvoice = 10;
constexpr double kAddGoal = 1.5;   // ADD's p95 at most this many times TPC-B's
constexpr double kSaveGoal = 4.0;  // SAVE's p95

// A clerk's allowed items: the three sale windows and the menus above them,
// and 33 more of a counter clerk's (masters, vouchers, lists, reports).
const std::vector<std::string> kClerkItems = {
    "mmpur",       "stkoutmm",   "mnu_sale",       "mnu_cst",          "mnu_ca",       "mnu_stkout",  "mnu_CA_bill",
    "mnu_mis",     "mnu_mas",    "mnu_med",        "mnu_addmed",       "mnu_modmed",   "mnu_man",     "mnu_addman",
    "mnu_modman",  "mnu_party",  "mnu_city",       "mnu_city_add",     "mnu_city_mod", "mdaybok",     "mnu_rec",
    "mnu_pay",     "mnu_sr",     "mnu_sr_list",    "mmul_rv",          "mmul_pv",      "mnu_del",     "mnu_dnote",
    "mnu_stk",     "mnu_stk_rpt", "mnu_stk_stmt_man", "mnu_med_list",  "mnu_man_list", "mnu_itm_lst", "mreport",
    "mnu_led_prt", "mnu_dn_list", "mnu_inv",       "mnu_qv",           "mnu_misc"};

// Whether the workstations work as clerks (PELM_BENCH_AS=clerk).
bool as_clerks() {
  const char* as = std::getenv("PELM_BENCH_AS");
  return as && std::string(as) == "clerk";
}

// Allows `items` to `clerk` as the rights window does, then takes them as
// his log-on does where the file's server asks the rights a user logged on
// with (pelm_take_rights); where it has no such function, the rights rows
// are what the server and the program read.
void give_rights(pqxx::connection& admin, const test::DataFile& file, const test::SecondUser& clerk,
                 const std::vector<std::string>& items) {
  {
    pqxx::work tx(admin);
    for (const std::string& item : items) {
      tx.exec_params("select pelm_make_rights_rows($1, json_build_array(json_build_object('n', $2::text, "
                     "'c', $2::text, 'o', 0, 'l', 0)))",
                     clerk.id(), item);
      const int code = tx.exec_params1("select code from protect where user_id = $1 and mnu_name = $2", clerk.id(),
                                       item)[0].as<int>();
      if (!tx.exec_params1("select pelm_set_permission($1, $2, true)", clerk.id(), code)[0].as<bool>())
        throw std::runtime_error("the right " + item + " was not given");
    }
    tx.commit();
  }
  auto system = file.connect_system();
  pqxx::work tx(*system);
  if (!tx.exec("select 1 from pg_proc where proname = 'pelm_take_rights'").empty())
    tx.exec_params("select pelm_take_rights($1)", clerk.id());
  tx.commit();
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The processor time of the calling thread so far, user and system.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The processor time of server process `pid` so far, user and system, where
// the server runs on this machine (-1 where it cannot be read).
double server_cpu_ms(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');  // after the process's name
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

void print(const char* what, const Figures& f, const Figures& tpcb, double goal) {
  const auto ratio = [&](double v, double of) { return of > 0 ? v / of : 0.0; };
  const double p95 = ratio(f.p95, tpcb.p95);
  std::printf("%-8s median %7.2f ms  p95 %7.2f ms  p99 %7.2f ms  (%zu)  ratios p95 %.2fx p99 %.2fx (goal at p95 <= %.1fx: %s)\n",
              what, f.median, f.p95, f.p99, f.n, p95, ratio(f.p99, tpcb.p99), goal, p95 <= goal ? "met" : "MISSED");
}

// The workstations mix the three kinds: VAT, central-sales-tax and agent
// bills (every fourth lot is agent stock).
const sale::KindConfig& kind_of(int station, int invoice) {
  static const sale::InvoiceKind kinds[] = {sale::InvoiceKind::Vat, sale::InvoiceKind::CentralSalesTax,
                                            sale::InvoiceKind::Agent};
  return sale::kind_config(kinds[(station + invoice) % 3]);
}

sale::NewLine line_of(const sale::KindConfig& kind, const bench::SaleBook& book, int customer, int lot_code) {
  int code = lot_code;
  if (kind.ca_sale == 1) code = std::max(4, code - code % 4);
  else if (code % 4 == 0) code = code - 1 > 0 ? code - 1 : 1;
  sale::NewLine l;
  l.customer = customer;
  l.invoice_date = QDate(2026, 5, 10);
  l.mcode = 1 + code % book.products;
  l.lot = code;
  l.input = {*Money::parse("10"), 2, 0, Percent{}, Percent{}, *Money::parse("14")};
  l.lot_rate = l.input.rate;
  static const char* rates[] = {"0", "5", "14", "5", "13.5"};
  l.tax_rate = *Percent::parse(kind.cst_lines ? "2" : rates[code % 5]);
  l.tax_type = kind.cst_lines ? sale::kCstTaxType : 1;
  return l;
}

sale::SaleBill bill_of(bool cash, int customer) {
  sale::SaleBill bill;
  bill.cash = cash;
  bill.customer = customer;
  bill.invoice_date = QDate(2026, 5, 10);
  bill.due_date = QDate(2026, 6, 9);
  return bill;
}

void report_refusal(const char* step, const core::Outcome& outcome) {
  if (outcome.notice)
    std::fprintf(stderr, "%s refused: %s %s\n", step, outcome.notice->text.toStdString().c_str(),
                 outcome.notice->details.toStdString().c_str());
}

// One invoice of each kind, cash and credit, with their ADDs, on traced
// connections: the round trips and statements of each phase.
// As `who` (the administrator where null), as `owner`'s lines.
void count_round_trips(const test::DataFile& file, const test::SecondUser* who, const sale::LineOwner owner,
                       const bench::SaleBook& book, const bench::PhaseTimes& add_times,
                       const bench::PhaseTimes& save_times) {
  auto add_conn = who ? who->connect() : file.connect();
  auto save_conn = who ? who->connect() : file.connect();
  bench::PhaseTrips adds(*add_conn), saves(*save_conn);
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> lot(1, book.lots);
  for (int i = 0; i < 6; ++i) {
    const sale::KindConfig& kind = kind_of(0, i);
    const int customer = 1001 + i % book.customers;
    for (int k = 0; k < kLinesPerInvoice; ++k) {
      const db::WatchPhases watching(adds);
      adds.step_begins();
      const auto added = sale::add_invoice_line(*add_conn, kind, owner, line_of(kind, book, customer, lot(rng)));
      adds.step_ended();
      if (!added.outcome.ok) report_refusal("ADD", added.outcome);
    }
    const db::WatchPhases watching(saves);
    saves.step_begins();
    const auto saved = sale::save_sale_invoice(*save_conn, kind, owner, bill_of(i < 3, customer));
    saves.step_ended();
    if (!saved.outcome.ok) report_refusal("SAVE", saved.outcome);
  }
  bench::print_phases("ADD", add_times, adds);
  bench::print_phases("SAVE", save_times, saves);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int invoices = argc > 1 ? std::atoi(argv[1]) : 30;
  const int stations = argc > 2 ? std::atoi(argv[2]) : 6;
  bench::SaleBook book;
  if (argc > 3) book.history_lines = std::atol(argv[3]);
  if (argc > 4) book.daybook_rows = std::atol(argv[4]);

  test::DataFile file;
  {
    const auto t0 = Clock::now();
    auto conn = file.connect_system();  // the book is generated as SYSTEM
    bench::make_sale_book(*conn, book);
    std::printf("data file: %ld sale lines, %ld day-book rows, %d lots, %d products (%.1f s)\n", book.history_lines,
                book.daybook_rows, book.lots, book.products, ms_since(t0) / 1000);
  }

  // The clerks, one a workstation, where they work as clerks.
  auto admin = file.connect();
  std::vector<std::unique_ptr<test::SecondUser>> clerks;
  if (as_clerks()) {
    const auto c0 = Clock::now();
    for (int s = 0; s < stations; ++s) {
      clerks.push_back(std::make_unique<test::SecondUser>(*admin, file, "clerk" + std::to_string(s + 1)));
      give_rights(*admin, file, *clerks.back(), kClerkItems);
    }
    pqxx::read_transaction tx(*admin);
    std::printf("as %d clerks, each holding %zu items (%ld rights rows in the file) (%.1f s)\n", stations,
                kClerkItems.size(), tx.exec1("select count(*) from protect")[0].as<long>(), ms_since(c0) / 1000);
  } else {
    std::printf("as the administrator\n");
  }

  // 1. ADD and SAVE from concurrent workstations.
  std::vector<double> add_ms, save_ms;
  std::map<std::string, std::vector<double>> save_ms_by_series;
  bench::PhaseTimes add_phases, save_phases;
  double client_cpu_ms = 0;      // the workstations' own processor time
  double server_cpu_ms_all = 0;  // their server sessions', where the server is on this machine
  std::mutex m;
  int failures = 0;
  std::vector<std::thread> threads;
  const std::string load_before = bench::load_average();
  bench::LockWaits waits(file.system_target());  // every session's locks
  const auto t0 = Clock::now();
  for (int s = 0; s < stations; ++s)
    threads.emplace_back([&, s] {
      auto conn = clerks.empty() ? file.connect() : clerks[s]->connect();
      const int pid = conn->backendpid();
      const sale::LineOwner owner{clerks.empty() ? 10 + s : clerks[s]->id(), 1};
      std::mt19937 rng(s + 1);
      std::uniform_int_distribution<int> lot(1, book.lots);
      std::vector<double> adds, saves;
      std::map<std::string, std::vector<double>> saves_by_series;
      bench::PhaseTimes add_times, save_times;
      int failed = 0;
      const double cpu_before = thread_cpu_ms(), server_before = server_cpu_ms(pid);
      for (int i = 0; i < invoices; ++i) {
        const sale::KindConfig& kind = kind_of(s, i);
        const int customer = 1001 + (s + i) % book.customers;
        for (int k = 0; k < kLinesPerInvoice; ++k) {
          const sale::NewLine l = line_of(kind, book, customer, lot(rng));
          const db::WatchPhases watching(add_times);
          add_times.step_begins();
          const auto a0 = Clock::now();
          const auto added = sale::add_invoice_line(*conn, kind, owner, l);
          adds.push_back(ms_since(a0));
          add_times.step_ended(adds.back());
          if (!added.outcome.ok && ++failed == 1) report_refusal("ADD", added.outcome);
          waits.step(pid, "ADD", a0, Clock::now());
        }
        const sale::SaleBill bill = bill_of(i % 3 == 0, customer);
        const db::WatchPhases watching(save_times);
        save_times.step_begins();
        const auto s0 = Clock::now();
        const auto saved = sale::save_sale_invoice(*conn, kind, owner, bill);
        saves.push_back(ms_since(s0));
        save_times.step_ended(saves.back());
        if (!saved.outcome.ok && ++failed == 1) report_refusal("SAVE", saved.outcome);
        saves_by_series[schema::column_of(bill.cash ? kind.cash_counter : kind.credit_counter)].push_back(saves.back());
        waits.step(pid, "SAVE", s0, Clock::now());
      }
      std::lock_guard lock(m);
      add_ms.insert(add_ms.end(), adds.begin(), adds.end());
      save_ms.insert(save_ms.end(), saves.begin(), saves.end());
      for (const auto& [series, ms] : saves_by_series)
        save_ms_by_series[series].insert(save_ms_by_series[series].end(), ms.begin(), ms.end());
      add_phases.add(add_times);
      save_phases.add(save_times);
      failures += failed;
      client_cpu_ms += thread_cpu_ms() - cpu_before;
      if (server_before < 0 || server_cpu_ms_all < 0) server_cpu_ms_all = -1;
      else server_cpu_ms_all += server_cpu_ms(pid) - server_before;
    });
  for (auto& t : threads) t.join();
  waits.stop();
  const double wall = ms_since(t0) / 1000;
  const std::string load_after = bench::load_average();
  const Figures add = figures(add_ms), save = figures(save_ms);
  const auto settings = bench::tpcb_settings(stations, 15);
  const Figures tpcb = pgbench(test::TestServer::get().system_target(db::kServerDatabase), settings);
  std::printf("workstations: %d, invoices: %d of %d lines (%.1f s), failures: %d; load average %s before, %s after\n",
              stations, stations * invoices, kLinesPerInvoice, wall, failures, load_before.c_str(), load_after.c_str());
  std::printf("the workstations' own processor time (this program's side, user and system): %.2f ms an invoice of "
              "%d ADDs and a SAVE\n",
              client_cpu_ms / (stations * invoices), kLinesPerInvoice);
  if (server_cpu_ms_all >= 0)
    std::printf("their server sessions' processor time (user and system, in clock ticks): %.2f ms an invoice\n",
                server_cpu_ms_all / (stations * invoices));
  std::printf("yardstick: %s, after the workstations\n", settings.text().c_str());
  std::printf("TPC-B    median %7.2f ms  p95 %7.2f ms  p99 %7.2f ms  (%zu transactions)\n", tpcb.median, tpcb.p95,
              tpcb.p99, tpcb.n);
  print("ADD", add, tpcb, kAddGoal);
  print("SAVE", save, tpcb, kSaveGoal);
  for (const auto& [series, ms] : save_ms_by_series) {
    const Figures f = figures(ms);
    std::printf("  SAVE in %-16s median %7.2f ms  p95 %7.2f ms  (%zu)\n", series.c_str(), f.median, f.p95, f.n);
  }
  waits.print(100, {{"SAVE", save.n}, {"ADD", add.n}});
  if (clerks.empty()) count_round_trips(file, nullptr, {99, 1}, book, add_phases, save_phases);
  else count_round_trips(file, clerks[0].get(), {clerks[0]->id(), 2}, book, add_phases, save_phases);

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
