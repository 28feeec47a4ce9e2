// bench_logon: the time from GO in the log-on window to the main window shown,
// on a data file holding many documents.
//   1. a generator fills a fresh data file with 1,000,000 `bills` lines and
//      500,000 `daybok` postings (set-based, with the row rules off while it
//      writes, then the lots' available stock and the accounts' balances
//      worked out again, so the file is as consistent as one the program made);
//   2. the log-on as the windows run it, three times: log_on (connect as
//      SYSTEM, schema upgrade, user check, the user's own connection, firm
//      header), then the main window made, shown and started (offscreen),
//      which starts the table maintenance on a worker thread; the time to
//      the shown window, then the maintenance's own time, and the WAL the
//      whole log-on wrote (pg_current_wal_lsn before and after);
//   3. where the time goes: the schema upgrade, VACUUM and the leaf-density
//      check of every table, and for comparison the old maintenance that
//      rebuilt every index at every log-on.
// Goals: at most 2 s from GO to the main window; near zero WAL for a log-on
// on a file whose indexes are not sparse (runs 2 and 3: run 1 may rebuild
// what the generator's updates left sparse).
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_logon [bills] [daybok] [lots]
#include <QApplication>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "core/startup/table_maintenance.h"
#include "core/mainwindow/main_window.h"
#include "platform/db/connection.h"
#include "platform/db/role_password.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using pelm::test::TestServer;

namespace {

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void generate(pqxx::connection& conn, int bills, int postings, int lots) {
  const auto t0 = Clock::now();
  pqxx::work tx(conn);
  // Stock lots through the rules (their available stock starts at the received).
  tx.exec_params0(
      "insert into inventory (code, vno, mcode, supcode, vdate, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, "
      "mrp, mrp_in, incl, tax_rate, tax_act, sale_act, tax_type, stk_status) "
      "select g, 1 + g / 20, 1 + g % 500, 101, date '2026-04-01' + (g % 300), 2, 1000, 100, 'B' || g, "
      "date '2027-06-01', 60, 80, 100, 105, 1, 5, 12, 2, 1, 1 from generate_series(1, $1) g",
      lots);
  tx.exec_params0(
      "insert into ledger_acts (code, name, type, opbal) "
      "select 1000 + g, 'BENCH PARTY ' || g, 1, (g % 7) * 100 from generate_series(1, 200) g");

  // The rows' rules are off for the bulk writes of this transaction only;
  // what they keep is worked out again below.
  tx.exec0("set local session_replication_role = replica");
  tx.exec_params0(
      "insert into bills (code, dn_no, inv_no_credit, inv_date, cuscode, mcode, exp_dt, sqty, fqty, rate, disc1, "
      "mrp, mrp_in, invt_ref, tax_act, tax_rate, sale_act, op, vno, userid, batch, incl, stk_status, "
      "eff_sal_price_no_tax, eff_sal_price_tax, vat4_amt, sale4_amt) "
      "select g, 0, 1 + g / 10, date '2026-04-01' + (g % 360), 1001 + g % 200, i.mcode, i.exp_dt, 1, 0, 80, 0, "
      "i.mrp, i.mrp_in, i.code, i.tax_act, i.tax_rate, i.sale_act, 1, 1 + g / 10, 1, i.batch, i.incl, i.stk_status, "
      "80, 84, 4, 80 "
      "from generate_series(1, $1) g join inventory i on i.code = 1 + g % $2",
      bills, lots);
  tx.exec_params0(
      "insert into daybok (vno, vdate, recact, amount, payact, v_type, narration, bill_no, bill_dt, userid) "
      "select 1 + g / 2, date '2026-04-01' + (g % 360), 1001 + g % 200, 10 + g % 1000, 1001 + (g + 7) % 200, "
      "'SL', 'BENCH POSTING', (g / 2)::text, date '2026-04-01' + (g % 360), 1 from generate_series(1, $1) g",
      postings);
  tx.exec0("set local session_replication_role = origin");

  // Consistency: available stock = converted stock less what the lines took;
  // closing balance = opening + debits - credits.
  tx.exec0(
      "update inventory i set a_sqty = i.t_sqty - s.sq, a_fqty = i.t_fqty - s.fq "
      "from (select invt_ref, sum(sqty) sq, sum(fqty) fq from bills group by invt_ref) s where s.invt_ref = i.code");
  tx.exec0(
      "update ledger_acts a set clos_bal = a.opbal + coalesce(d.dr, 0) - coalesce(c.cr, 0) "
      "from ledger_acts x "
      "left join (select recact, sum(amount) dr from daybok where unact <> 1 group by recact) d on d.recact = x.code "
      "left join (select payact, sum(amount) cr from daybok where unact <> 1 group by payact) c on c.payact = x.code "
      "where a.code = x.code");
  tx.exec_params0("update sequences set bills_code = $1, inv_code = $2", bills, lots);
  tx.commit();
  pqxx::nontransaction(conn).exec0("vacuum analyze");
  std::printf("generated %d bills, %d daybok, %d lots in %.1f s\n", bills, postings, lots, seconds_since(t0));
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const int bills = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int postings = argc > 2 ? std::atoi(argv[2]) : 500000;
  const int lots = argc > 3 ? std::atoi(argv[3]) : 20000;
  auto& server = TestServer::get();

  pelm::test::DataFile file;
  const std::string role = "bench_" + file.name();
  const std::string password = "bench-secret";
  {
    auto conn = file.connect_system();  // the book is generated as SYSTEM
    generate(*conn, bills, postings, lots);
    pqxx::work tx(*conn);
    const std::string verifier = pelm::db::scram_verifier(password);
    tx.exec_params0("insert into users (userid, user1, password) values (2, $1, $2)", role, verifier);
    tx.exec_params("select pelm_make_user_role($1, $2)", role, verifier);
    tx.commit();
    auto sizes = pqxx::nontransaction(*conn).exec(
        "select pg_size_pretty(pg_database_size(current_database())), "
        "pg_size_pretty(pg_total_relation_size('bills')), pg_size_pretty(pg_total_relation_size('daybok'))");
    std::printf("data file %s (bills %s, daybok %s)\n", sizes[0][0].c_str(), sizes[0][1].c_str(), sizes[0][2].c_str());
  }

  const pelm::sys::ServerAddress address{server.socket_dir(), server.port()};
  pelm::core::LogOnRequest request{address, pelm::sys::Secrets{}, QString::fromStdString(file.name()),
                                   QString::fromStdString(role), QString::fromStdString(password), false};
  // The WAL position of the server, to see what a log-on writes.
  auto watcher = file.connect_system();
  auto wal_lsn = [&] { return pqxx::nontransaction(*watcher).exec1("select pg_current_wal_lsn()::text")[0].as<std::string>(); };
  auto wal_mb = [&](const std::string& from, const std::string& to) {
    return pqxx::nontransaction(*watcher)
               .exec_params1("select pg_wal_lsn_diff($2::pg_lsn, $1::pg_lsn)", from, to)[0]
               .as<double>() / (1024.0 * 1024.0);
  };

  std::vector<double> totals;
  for (int run = 1; run <= 3; ++run) {
    const std::string lsn0 = wal_lsn();
    const auto t0 = Clock::now();
    auto result = pelm::core::log_on(request);
    const double t_logon = seconds_since(t0);
    if (result.outcome != pelm::core::LogOnOutcome::Ok) {
      std::fprintf(stderr, "log-on failed: %s %s\n", qPrintable(result.notice.text), qPrintable(result.notice.details));
      return 1;
    }
    pelm::core::keep_session(std::move(result.session));

    // As open_main_window: made, shown, started, then the maintenance behind it.
    const auto t1 = Clock::now();
    double t_window = 0, t_maint = 0;
    QString status;
    {
      pelm::core::MainWindow window(pelm::core::session_connection());
      window.set_backup_runner([](pelm::sys::ToolRun, std::function<void(pelm::sys::ToolResult)>) {});
      window.show();
      window.start();
      window.start_table_maintenance(std::move(result.system));
      QApplication::processEvents();
      t_window = seconds_since(t1);
      const double total = seconds_since(t0);
      totals.push_back(total);
      const auto t2 = Clock::now();
      while (window.table_maintenance_running()) QApplication::processEvents(QEventLoop::AllEvents, 50);
      QApplication::processEvents();
      t_maint = seconds_since(t2);
      status = window.statusBar()->currentMessage();
    }
    const double wal = wal_mb(lsn0, wal_lsn());
    std::printf("run %d: GO to main window %.3f s (log_on incl. upgrade %.3f, main window %.3f); "
                "maintenance behind it %.3f s: \"%s\"; WAL of the whole log-on %.2f MB\n",
                run, totals.back(), t_logon, t_window, t_maint, qPrintable(status), wal);
    pelm::core::end_session();
  }
  std::vector<double> sorted = totals;
  std::sort(sorted.begin(), sorted.end());
  std::printf("median GO to main window: %.3f s (goal <= 2 s)\n", sorted[1]);
  std::printf("WAL of a log-on on a file without sparse indexes: see runs 2 and 3 (goal: near zero)\n");

  // Where the time goes, and what the old maintenance cost.
  {
    auto system = pelm::db::open_as_program(pelm::db::ConnectionKind::LogOn, address, file.name(), pelm::sys::Secrets{});
    auto t = Clock::now();
    pelm::schema::upgrade_schema(*system);
    std::printf("schema upgrade alone: %.3f s\n", seconds_since(t));
    std::vector<std::string> tables;
    for (const auto& row : pqxx::nontransaction(*system).exec("select table_name from all_tables order by table_name"))
      tables.push_back(row[0].as<std::string>());
    double all_vacuum = 0, all_density = 0;
    for (const auto& table : tables) {
      t = Clock::now();
      pqxx::nontransaction(*system).exec0("vacuum " + system->quote_name(table));
      all_vacuum += seconds_since(t);
      t = Clock::now();
      pelm::core::index_densities(*system, table);
      all_density += seconds_since(t);
    }
    std::printf("maintenance of %zu tables: vacuum %.3f s, leaf densities (pgstatindex) %.3f s\n", tables.size(),
                all_vacuum, all_density);
    const std::string lsn0 = wal_lsn();
    t = Clock::now();
    for (const auto& table : tables)
      pqxx::nontransaction(*system).exec0("reindex table concurrently " + system->quote_name(table));
    std::printf("the old log-on maintenance for comparison, reindex of every table: %.3f s, WAL %.1f MB\n",
                seconds_since(t), wal_mb(lsn0, wal_lsn()));
  }
  return sorted[1] <= 2.0 ? 0 : 2;
}
