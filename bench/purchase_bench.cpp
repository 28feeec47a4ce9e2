// bench_purchase: what a purchase bill costs the server, against the server's
// own yardstick. On a data file holding 200,000 lots:
//   1. ADD of one line (the lot and its inv_code in one transaction);
//   2. SAVE of a 30-line bill (VNO, day-book rows, 30 lots stamped, open item);
//   3. a pgbench TPC-B transaction on the same server in the same run.
// Median and 95th percentile of each; goals: ADD <= 2x, SAVE <= 5x TPC-B.
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_purchase [adds] [saves] [lots]
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "pgbench_tpcb.h"
#include "purchase/purchase_saving.h"
#include "support/test_server.h"

using namespace pelm::bench;
using namespace pelm::purchase;

namespace {

PurchaseLine a_line(int i) {
  PurchaseLine l;
  l.mcode = 1 + i % 500;
  l.batch = "B" + std::to_string(i);
  l.expiry = QDate(2028, 1, 1);
  l.qty = 10;
  l.free = 1;
  l.rate = pelm::Money::parse("12.34").value();
  l.s_rate1 = pelm::Money::parse("15").value();
  l.mrp = pelm::Money::parse("18").value();
  l.mrp_in = pelm::Money::parse("18.90").value();
  l.tax_rate = pelm::Percent::parse("5").value();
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
    tx.exec("insert into ledger_acts (code, name, type) values (150, 'BENCH SUPPLIER', 23)");
    tx.exec("insert into manufactures (man_code, man_name) values (1, 'MAKER')");
    tx.exec("insert into medicines (mcode, mname, packing, manufacturer) "
            "select g, 'PRODUCT ' || g, '10 TAB', 1 from generate_series(1, 500) g");
    tx.exec_params("insert into inventory (code, mcode, p_sqty, p_fqty, batch, p_rate, s_rate1, mrp, op, vno, "
                   "supcode, vdate, pur_bill_dt) select g, 1 + g % 500, 100, 0, 'L' || g, 10, 12, 15, 2, 1 + g / 30, "
                   "150, date '2026-05-01', date '2026-05-01' from generate_series(1, $1) g",
                   lots);
    tx.exec_params("update sequences set inv_code = $1, vno = $1", lots);
    tx.commit();
    pqxx::nontransaction(*generator).exec("vacuum analyze");
  }
  const QDate fy_start(2026, 4, 1), fy_end(2027, 3, 31);
  const LotHeader header{150, "", QDate(2026, 6, 1), QDate(2026, 6, 2), 0};

  std::vector<double> add_ms;
  for (int i = 0; i < adds; ++i) {
    const auto t0 = Clock::now();
    add_purchase_line(*conn, PurchaseKind::Own, 1, header, a_line(i));
    add_ms.push_back(ms_since(t0));
  }
  // Those lines go: every SAVE below stamps 30 lines of its own.
  pqxx::nontransaction(*conn).exec("delete from inventory where unsaved = 2");

  std::vector<double> save_ms;
  for (int s = 0; s < saves; ++s) {
    PurchaseBill bill;
    bill.user = 1;
    bill.supplier = 150;
    bill.bill_no = "S" + std::to_string(s);
    bill.bill_date = QDate(2026, 6, 1);
    bill.ip_date = QDate(2026, 6, 2);
    bill.due_date = QDate(2026, 7, 1);
    for (int i = 0; i < 30; ++i) bill.lots.push_back(add_purchase_line(*conn, PurchaseKind::Own, 1, header, a_line(i)));
    bill.heads[Head::Pur4] = pelm::Money::parse("3702").value();
    bill.heads[Head::Vat4] = pelm::Money::parse("185.10").value();
    bill.heads[Head::Round] = pelm::Money::parse("-0.10").value();
    const auto t0 = Clock::now();
    save_purchase(*conn, bill, fy_start, fy_end);
    save_ms.push_back(ms_since(t0));
  }

  const Figures add = figures(add_ms), save = figures(save_ms);
  const Figures tpcb = pgbench(server.system_target(pelm::db::kServerDatabase), 1, 10);
  std::printf("ADD of a line (%d, %d lots):  median %.3f ms  p95 %.3f ms\n", adds, lots, add.median, add.p95);
  std::printf("SAVE of a 30-line bill (%d):  median %.3f ms  p95 %.3f ms\n", saves, save.median, save.p95);
  std::printf("pgbench TPC-B transaction:     median %.3f ms  p95 %.3f ms\n", tpcb.median, tpcb.p95);
  if (tpcb.median > 0) {
    std::printf("ratios (median): ADD %.2fx (goal <= 2x)  SAVE %.2fx (goal <= 5x)\n", add.median / tpcb.median,
                save.median / tpcb.median);
    std::printf("ratios (p95):    ADD %.2fx (goal <= 2x)  SAVE %.2fx (goal <= 5x)\n", add.p95 / tpcb.p95,
                save.p95 / tpcb.p95);
  }
  return 0;
}
