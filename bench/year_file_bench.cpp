// The next year's data file and the duplicate of a data file, timed on a
// file of 200,000 lots and 1,000,000 stock-out lines (sizes may be given as
// arguments: lots lines).
//
// Goals, each against a floor measured in the same run on the same file:
//   next year's file  <= 2 x (an empty file from the creation scripts plus
//                            one INSERT ... SELECT per carried table, through
//                            postgres_fdw, rules off as in the real copy)
//   duplicate file    <= 1.2 x (pg_dump -Fc, then pg_restore into a new database)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "maintenance/duplicate_ops.h"
#include "maintenance/year_fixture.h"
#include "maintenance/year_ops.h"
#include "platform/system/tool_runner.h"
#include "schema/data_file_creation.h"
#include "support/test_server.h"

using namespace pelm;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Fills the closing year's file in one transaction. lots must be above 0 and lines at least as
// many as lots: per_lot is a whole-number division, and the bills insert divides by it in turn.
void generate(pqxx::connection& conn, long lots, long lines) {
  pqxx::work tx(conn);
  // Written as the rules would leave them, without running them row by row.
  tx.exec("set local session_replication_role = replica");
  tx.exec("insert into manufactures (man_code, man_name, shortname) select g, 'MAKER ' || g, 'M' || (g % 1000) "
          "from generate_series(1, 300) g");
  tx.exec("insert into medicines (mcode, mname, manufacturer) select g, 'PRODUCT ' || g, 1 + g % 300 "
          "from generate_series(1, 8000) g");
  // Party codes run from 101 to 3100, the same range that 101 + g % 3000 yields for the bills and
  // outstandings below. The triggers that check foreign keys don't run in this session, so the
  // ranges have to agree by construction.
  tx.exec_params("insert into ledger_acts (code, name, type, op_dt, opbal) select 100 + g, $1::text || g, 24, "
                 "$2::date, g from generate_series(1, 3000) g",
                 std::string("PARTY "), std::string("2026-04-01"));
  // Five lines per lot; every tenth lot sold out.
  const long per_lot = lines / lots;
  // Quantities are set to agree with the lines loaded next. With 5 lines a lot, a lot comes in
  // with 50, its lines take 5 x 8 = 40, and 2 x 5 = 10 remain. Lots 10, 20, 30 and so on are
  // written with nothing left, so 180,000 of the default 200,000 pass the stock filter of the
  // floor's copy.
  tx.exec_params("insert into inventory (code, mcode, op, p_sqty, p_fqty, t_sqty, t_fqty, a_sqty, a_fqty, batch, "
                 "exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, tax_rate, tax_act, sale_act, stk_status, ca_sale) "
                 "select g, 1 + g % 8000, 2, $2::integer * 10, 5, $2::integer * 10, 5, "
                 "case when g % 10 = 0 then 0 else $2::integer * 2 end, case when g % 10 = 0 then 0 else 5 end, "
                 "$3::text || g, $4::date + (g % 300), 80, 90, 100, 114, 1, "
                 "case when g % 3 = 0 then 13.5 else 5 end, 12, 2, 1, (g % 7 = 0)::int "
                 "from generate_series(1, $1::integer) g",
                 lots, per_lot, std::string("B"), std::string("2028-01-31"));
  tx.exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, tax_rate, inv_no_credit, vno, "
                 "inv_date, cuscode) "
                 "select g, 1 + (g - 1) / $2::integer, 1, 8, 0, 95, 5, g / 10, g / 10, date '2026-05-01' + (g % 300), "
                 "101 + g % 3000 from generate_series(1, $1::integer) g",
                 lines, per_lot);
  // These 20,000 credit notes are the kind of outstanding the floor carries forward. The 100,000
  // SR rows after them fail its v_type filter, so the copy has to pick its rows out of a larger
  // table.
  tx.exec("insert into outstandings (vno, bill_no, v_type, party_act, ori_cr_amt, cr_amt) "
          "select g, g::text, 'CN', 101 + g % 3000, 100, 100 from generate_series(1, 20000) g");
  tx.exec("insert into outstandings (vno, bill_no, v_type, party_act, ori_dr_amt, dr_amt) "
          "select g, g::text, 'SR', 101 + g % 3000, 1000, 1000 from generate_series(20001, 120000) g");
  // Commit comes before analyze, so that the statistics the timed steps are planned with cover the
  // full tables.
  tx.commit();
  pqxx::nontransaction n(conn);
  n.exec("analyze");
}

// The floor of the next year's file: the database and its tables from the
// scripts, then one INSERT ... SELECT per carried table from the closing
// year's file through postgres_fdw.
double floor_next_year(const std::string& source, const std::string& name) {
  // The clock starts before the database exists, so creating it and running the scripts count
  // towards the floor, as the goal defines it.
  const auto t0 = Clock::now();
  const auto& server = test::TestServer::get();
  {
    auto c = db::open(server.system_target(db::kServerDatabase));
    // PostgreSQL refuses to create a database inside a transaction block, hence the
    // nontransaction.
    pqxx::nontransaction tx(*c);
    tx.exec0("create database " + tx.quote_name(name) + " template template0 encoding 'UTF8'");
  }
  // The dates are those of the year after the closing one: the request in main closes 2026-04-01
  // to 2027-03-31.
  schema::NewDataFile file{.database = name, .firm_name = "A B PHARMA", .fy_start = "2027-04-01",
                           .fy_end = "2028-03-31", .package1 = 1111, .admin_name = "ADMIN"};
  schema::run_creation_scripts(server.system_target(name), file, std::filesystem::path(PELM_SOURCE_DIR) / "createfile");
  auto conn = db::open(server.system_target(name));
  pqxx::work tx(*conn);
  const auto t = server.system_target(source);
  tx.exec("create extension if not exists postgres_fdw");
  // The new database reads the closing one over a connection of its own. postgres_fdw fetches 100
  // rows at a time by default; with 10,000 the 180,000 lots in stock need about 18 fetches in
  // place of 1,800.
  tx.exec("create server closing foreign data wrapper postgres_fdw options (host " + tx.quote(t.host) +
          ", port " + tx.quote(std::to_string(t.port)) + ", dbname " + tx.quote(source) + ", fetch_size '10000')");
  tx.exec("create user mapping for current_user server closing options (user " + tx.quote(t.role) + ")");
  tx.exec("create schema closing");
  // The foreign tables get a schema of their own, so each keeps its name: closing.x is the old
  // file's table and public.x the new one's.
  tx.exec("import foreign schema public from server closing into closing");
  // Silences ordinary triggers and foreign key checks until the commit, so the tables below may be
  // emptied and filled in any order.
  tx.exec("set local session_replication_role = replica");
  const char* tables[] = {"super", "ledger_acts", "ledger_grps", "manufactures", "medicines", "inventory",
                          "outstandings", "area", "city", "cust_options", "deliveryboy", "doctors", "narrations",
                          "packing", "printers", "prod_cat", "rak", "reps", "salesman", "tax_category", "users",
                          "protect"};
  for (const char* table : tables) {
    // Clears any rows the creation scripts put in, which could otherwise clash with the keys of
    // the copied ones.
    tx.exec(std::string("delete from public.") + table);
    std::string where;
    if (std::string(table) == "inventory") where = " where (a_sqty + a_fqty) > 0";
    if (std::string(table) == "outstandings") where = " where v_type = 'CN' and adj_no = 0";
    // select * matches columns by position, so a table must have the same column order in both
    // files.
    tx.exec(std::string("insert into public.") + table + " select * from closing." + table + where);
  }
  tx.commit();
  return seconds_since(t0);
}

// Returns the seconds for a dump, a new empty database and a restore into it. The dump file lives
// in a temporary directory that is removed on return, after the time is taken.
double plain_dump_and_restore(const std::string& source, const std::string& name) {
  const auto t0 = Clock::now();
  const auto& server = test::TestServer::get();
  const auto t = server.system_target(source);
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("plain.backup").toStdString();
  // -w keeps the tool from asking for a password: with nobody to answer, it fails at once and does
  // not hang. Format c is the custom archive, which pg_restore reads.
  auto dump = sys::run_tool({.program = sys::find_server_tool("pg_dump"),
                             .arguments = {"-h", t.host, "-p", std::to_string(t.port), "-U", t.role, "-w", "-F", "c",
                                           "-f", file, source},
                             .timeout = std::chrono::hours(1)});
  if (!dump.ok()) std::printf("pg_dump failed: %s\n", dump.output.c_str());
  {
    auto c = db::open(server.system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    // pg_restore is run without --create, so the database named by -d must exist already.
    tx.exec0("create database " + tx.quote_name(name) + " template template0 encoding 'UTF8'");
  }
  // The whole restore is one transaction, so an error leaves the new database empty. --no-owner
  // gives the objects to the connecting role.
  auto restore = sys::run_tool({.program = sys::find_server_tool("pg_restore"),
                                .arguments = {"--no-owner", "--no-acl", "--exit-on-error", "--single-transaction",
                                              "-h", t.host, "-p", std::to_string(t.port), "-U", t.role, "-w", "-d",
                                              name, file},
                                .timeout = std::chrono::hours(1)});
  if (!restore.ok()) std::printf("pg_restore failed: %s\n", restore.output.c_str());
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const long lots = argc > 1 ? std::atol(argv[1]) : 200000;
  const long lines = argc > 2 ? std::atol(argv[2]) : 1000000;
  test::LetterFile source;
  const auto& server = test::TestServer::get();
  {
    const auto t0 = Clock::now();
    auto conn = db::open(source.system_target());  // generated as SYSTEM
    generate(*conn, lots, lines);
    std::printf("data: %ld lots, %ld lines, made in %.1f s\n", lots, lines, seconds_since(t0));
  }

  // Best of two runs each, the floor and the real one taking turns.
  const std::string floor_name = source.name() + "floor";
  // Starts above any real timing, so the first run replaces it.
  double floor = 1e9, made = 1e9;
  maintenance::NextYearRequest request{.user = source.target(),
                                       .owner = server.system_target(db::kServerDatabase),
                                       .data_file = source.name(),
                                       .fy_start = QDate(2026, 4, 1),
                                       .fy_end = QDate(2027, 3, 31),
                                       .tax = maintenance::NewYearTax::FiveFourteen,
                                       .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile"};
  for (int run = 0; run < 2; ++run) {
    // The floor's clock has stopped by the time it returns, so dropping its database is not timed.
    // The drop frees the name for the second run.
    floor = std::min(floor, floor_next_year(source.name(), floor_name));
    test::drop_database(floor_name);
    const auto t0 = Clock::now();
    const auto out = maintenance::make_next_year_file(request);
    const double s = seconds_since(t0);
    if (!out.ok) {
      std::printf("next year's file FAILED: %s\n%s\n", out.message.toStdString().c_str(),
                  out.details.toStdString().c_str());
      return 1;
    }
    made = std::min(made, s);
    // The floor printed here is the best so far, while the other time is this run's own, so the
    // two may come from different runs.
    std::printf("run %d: floor %.2f s, next year's file %.2f s (%ld lots, %ld notes carried)\n", run + 1, floor, s,
                out.lots, out.credit_notes);
    // The next run makes the same file again, so this one has to go first.
    test::drop_database(source.next_year());
  }
  // Compares best with best: 30 s against a floor of 20 s gives 1.50, MET. A missed goal is only
  // printed; the exit code is 1 just when making a file fails.
  std::printf("next year's file: %.2f s, floor %.2f s, ratio %.2f (goal <= 2.00) %s\n", made, floor, made / floor,
              made / floor <= 2.0 ? "MET" : "NOT MET");

  const std::string plain_name = source.name() + "plain";
  double plain = 1e9, duplicate = 1e9;
  for (int run = 0; run < 2; ++run) {
    // The duplicate's name is a constant, not built from the source's name as plain_name is, so
    // one left by an earlier run would be in the way.
    test::drop_database(maintenance::kDuplicateFileName);
    plain = std::min(plain, plain_dump_and_restore(source.name(), plain_name));
    test::drop_database(plain_name);
    const auto t0 = Clock::now();
    // Works on the same source as the plain dump just before it, so both times are for the same
    // data.
    const auto out = maintenance::make_duplicate_file(
        {.user = source.target(), .owner = server.system_target(db::kServerDatabase), .data_file = source.name()});
    const double s = seconds_since(t0);
    if (!out.ok) {
      std::printf("duplicate FAILED: %s\n%s\n", out.message.toStdString().c_str(), out.details.toStdString().c_str());
      return 1;
    }
    duplicate = std::min(duplicate, s);
    std::printf("run %d: dump and restore %.2f s, duplicate %.2f s\n", run + 1, plain, s);
    test::drop_database(maintenance::kDuplicateFileName);
  }
  std::printf("duplicate file: %.2f s, plain dump and restore %.2f s, ratio %.2f (goal <= 1.20) %s\n", duplicate,
              plain, duplicate / plain, duplicate / plain <= 1.2 ? "MET" : "NOT MET");
  return 0;
}
