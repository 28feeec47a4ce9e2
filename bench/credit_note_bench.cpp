// bench_credit_note: what a credit note costs the server, against the
// server's own yardstick. On a data file holding 200,000 lots:
//   1. ADD of one returned line (the lot and its code in one transaction);
//   2. SAVE of a 20-line note (lots locked and tested against later sales,
//      stamped, VNO and note number, CN rows, open item);
//   3. a pgbench TPC-B transaction on the same server in the same run.
// Median and 95th percentile of each; goals at p95: ADD <= 2x, SAVE <= 5x.
// Usage: bench_credit_note [adds] [saves] [lots]
#include <cstdlib>

#include "credit_notes/credit_note_saving.h"
#include "pgbench_tpcb.h"
#include "support/test_server.h"

using namespace pelm::credit_notes;
using pelm::bench::Clock;

namespace {

NoteLine a_line(int i) {
  NoteLine l;
  l.mcode = 1 + i % 500;
  l.batch = QString("R%1").arg(i);
  l.expiry = QDate(2028, 1, 1);
  l.qty = 3;
  l.free = 1;
  l.rate = pelm::Money::parse("12.34").value();
  l.s_rate1 = l.rate;
  l.mrp = pelm::Money::parse("18").value();
  l.mrp_in = pelm::Money::parse("18.90").value();
  l.vat = pelm::Percent::parse(i % 2 ? "4" : "12.5").value();
  l.p_tax = l.vat;
  l.rack = 1;
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  const int adds = argc > 1 ? std::atoi(argv[1]) : 300;
  const int saves = argc > 2 ? std::atoi(argv[2]) : 30;
  const int lots = argc > 3 ? std::atoi(argv[3]) : 200000;
  auto& server = pelm::test::TestServer::get();
  pelm::test::DataFile file;
  auto conn = file.connect();
  {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    pqxx::work tx(*generator);
    tx.exec("insert into manufactures (man_code, man_name) values (1, 'MAKER')");
    tx.exec("insert into medicines (mcode, mname, packing, manufacturer) "
            "select g, 'PRODUCT ' || g, '10 TAB', 1 from generate_series(1, 500) g");
    tx.exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24)");
    tx.exec_params("insert into inventory (code, mcode, p_sqty, p_fqty, batch, p_rate, s_rate1, mrp, op, vno, "
                   "supcode, vdate, pur_bill_dt) select g, 1 + g % 500, 100, 0, 'L' || g, 10, 12, 15, 2, 1 + g / 30, "
                   "150, date '2026-05-01', date '2026-05-01' from generate_series(1, $1) g",
                   lots);
    tx.exec_params("update sequences set inv_code = $1, vno = $1", lots);
    tx.commit();
    pqxx::nontransaction(*generator).exec("vacuum analyze");
  }
  const QDate fy_start(2026, 4, 1), fy_end(2027, 3, 31);

  std::vector<double> add_ms;
  for (int i = 0; i < adds; ++i) {
    const auto t0 = Clock::now();
    add_note_line(*conn, Trade::Own, 0, 1, 0, 501, a_line(i));
    add_ms.push_back(pelm::bench::ms_since(t0));
  }
  pqxx::nontransaction(*conn).exec("delete from inventory where unsaved = 3");

  std::vector<double> save_ms;
  for (int s = 0; s < saves; ++s) {
    CreditNote note;
    note.user = 1;
    note.customer = 501;
    note.bill_date = note.ip_date = QDate(2026, 6, 2);
    note.due_date = QDate(2026, 7, 1);
    std::vector<NoteLine> lines;
    for (int i = 0; i < 20; ++i) {
      lines.push_back(a_line(i));
      note.lots.push_back(add_note_line(*conn, Trade::Own, 0, 1, 0, 501, lines.back()));
    }
    total_lines(note.heads, lines, Trade::Own, 0);
    const auto t0 = Clock::now();
    save_credit_note(*conn, note, fy_start, fy_end);
    save_ms.push_back(pelm::bench::ms_since(t0));
  }

  const auto add = pelm::bench::figures(add_ms), save = pelm::bench::figures(save_ms);
  const auto tpcb = pelm::bench::pgbench(server.system_target(pelm::db::kServerDatabase), 1, 10);
  std::printf("ADD of a returned line (%d, %d lots): median %.3f ms  p95 %.3f ms\n", adds, lots, add.median,
              add.p95);
  std::printf("SAVE of a 20-line note (%d):         median %.3f ms  p95 %.3f ms\n", saves, save.median, save.p95);
  std::printf("pgbench TPC-B transaction:            median %.3f ms  p95 %.3f ms\n", tpcb.median, tpcb.p95);
  if (tpcb.p95 > 0)
    std::printf("ratios (p95): ADD %.2fx (goal <= 2x)  SAVE %.2fx (goal <= 5x)\n", add.p95 / tpcb.p95,
                save.p95 / tpcb.p95);
  return 0;
}
