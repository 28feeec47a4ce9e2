// bench_read_bound: what the bound on a read's lock wait costs a read that
// meets no lock. On the sample firm with `accounts` more ledger accounts and
// a clerk with his rights rows, each pair below runs alternately, `rounds`
// times (which of the two goes first alternates too), on one connection of
// the clerk's:
//   1. the log-on's first reads: as the main window read them before it was
//      bounded (the site scripts, then the options row twice, the unsaved
//      documents, the rights rows made and read, each read in a plain read
//      transaction of its own), against start_reads, which the log-on runs
//      now (the same in one bounded read);
//   2. the same reads, each in a transaction of its own, plain against
//      bounded: what the bound itself costs four reads;
//   3. a list's SHOW: List Of Opening Balance's rows fetched in a plain read
//      transaction, against a db::BoundedRead.
// Each line prints the median and p95 of both and the median of the
// differences of the pairs (after less before); goal: the bound costs at
// most 1 ms.
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_read_bound [accounts] [rounds]
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/mainwindow/main_window_startup.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/unsaved_recovery.h"
#include "core/settings/cust_options.h"
#include "core/startup/sample_data.h"
#include "masters/accounts/account_lists.h"
#include "platform/db/retry.h"
#include "support/second_user.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// Runs `before` and `after` alternately and prints what the second costs
// over the first.
void pair(const char* what, int rounds, const std::function<void()>& before, const std::function<void()>& after) {
  for (int i = 0; i < 20; ++i) before(), after();  // warm both
  std::vector<double> b, a, diff;
  for (int i = 0; i < rounds; ++i) {
    const auto time = [](const std::function<void()>& f) {
      const auto t0 = Clock::now();
      f();
      return ms(Clock::now() - t0);
    };
    double tb = 0, ta = 0;
    if (i % 2 == 0) {
      tb = time(before);
      ta = time(after);
    } else {
      ta = time(after);
      tb = time(before);
    }
    b.push_back(tb);
    a.push_back(ta);
    diff.push_back(ta - tb);
  }
  const double cost = quantile(diff, 0.5);
  std::printf("%-44s before %.3f ms (p95 %.3f), after %.3f ms (p95 %.3f): the bound costs %+.3f ms  goal <= 1 ms  %s\n",
              what, quantile(b, 0.5), quantile(b, 0.95), quantile(a, 0.5), quantile(a, 0.95), cost,
              cost <= 1.0 ? "MET" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication app(argc, argv);
  const int accounts = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 2000;
  pelm::test::TestServer::get();

  pelm::test::DataFile file;
  auto admin = file.connect();
  {
    auto system = file.connect_system();
    pelm::core::fill_sample_data(*system);
    pqxx::work tx(*system);
    tx.exec_params0(
        "insert into ledger_acts (code, name, type, opbal) "
        "select 1000 + g, 'BENCH PARTY ' || g, 1, (g % 7 - 3) * 100 from generate_series(1, $1) g",
        accounts);
    tx.commit();
  }
  pelm::test::SecondUser clerk(*admin, file);
  auto conn = clerk.connect();
  const int user = clerk.id();
  pelm::core::make_rights_rows(*conn, user);
  const QTemporaryDir no_scripts;  // a site without scripts
  const std::filesystem::path site = no_scripts.path().toStdString();
  std::printf("sample firm, %d more accounts, the clerk's %zu rights rows; %d rounds\n", accounts,
              pelm::core::read_rights_rows(*conn, user).size(), rounds);

  using namespace pelm;
  // As MainWindow::start and the log-on read them before the bound: a
  // plain read transaction each.
  auto each_read = [&](auto transaction) {
    return [&, transaction] {
      core::run_site_scripts(*conn, site);
      { auto tx = transaction(); core::load_cust_options(*tx); }
      { auto tx = transaction(); core::read_start_options(*tx); }
      { auto tx = transaction(); core::windows_to_reopen(*tx, user); }
      core::make_rights_rows(*conn, user);
      { auto tx = transaction(); core::read_rights_rows(*tx, user); }
    };
  };
  const auto plain = [&] { return std::make_unique<pqxx::read_transaction>(*conn); };
  const auto bounded = [&] { return std::make_unique<db::BoundedRead>(*conn); };

  pair("the log-on's first reads, then and now", rounds, each_read(plain),
       [&] { core::start_reads(*conn, user, site); });
  pair("the same four reads, plain and bounded", rounds, each_read(plain), each_read(bounded));

  const auto job = masters::accounts::make_list_job(
      masters::accounts::opbal_list_choice(0, 0, masters::accounts::Display::Screen), "SAMPLE PHARMA DISTRIBUTORS");
  std::size_t rows = 0;
  pair("SHOW of List Of Opening Balance", rounds / 4,
       [&] { pqxx::read_transaction tx(*conn); rows = job.fetch(tx).rows.size(); },
       [&] { db::BoundedRead tx(*conn); rows = job.fetch(tx).rows.size(); });
  std::printf("(the list: %zu rows)\n", rows);
  return 0;
}
