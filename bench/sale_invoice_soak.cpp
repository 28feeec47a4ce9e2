// soak_sale_invoice: 6 workstations x 1,000 invoices on shared lots, the
// workstations mixing VAT, central-sales-tax and agent bills (every fourth
// lot is agent stock), then the checks a day's billing must pass:
//   - no lot below zero, and every lot's available quantity is what it
//     received less what its lines took;
//   - the cash and credit numbers of each series (own, agent) without
//     duplicate or gap, and no VNO naming two bills (VNO comes from a
//     sequence: a save that failed leaves a gap there);
//   - every saved invoice's day-book rows: the debtor's net is the bill's
//     invoice value, and a credit bill's open item says the same;
//   - the trial-balance identity: debits equal credits to the paisa, and
//     every account's balance is its opening balance and its day book.
// With PELM_BENCH_INDEX_USE set it also prints how often each index of the
// lines and the day book was read during the run.
// Lots are few and small, so workstations run them dry while others bill
// them: those lines must be refused, never taken below zero.
// Usage: soak_sale_invoice [invoices per workstation] [workstations]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/money/money_sql.h"
#include "sale_invoice/invoice_saving.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using namespace pelm;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int invoices = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int stations = argc > 2 ? std::atoi(argv[2]) : 6;
  constexpr int kLots = 40;

  test::DataFile file;
  {
    auto conn = file.connect_system();  // the book is generated as SYSTEM
    pqxx::work tx(*conn);
    tx.exec0("insert into city (code, name) values (5, 'KOCHI')");
    tx.exec0("insert into ledger_grps (code, name, p_type, parent) values (91, 'DEBTORS', 'Asset', 24)");
    tx.exec0("insert into ledger_acts (code, name, type, city) "
             "select 1000 + g, 'CUSTOMER ' || g, 91, 5 from generate_series(1, 20) g");
    tx.exec0("insert into manufactures (man_code, man_name) values (1, 'MAKER')");
    tx.exec0("insert into medicines (mcode, mname, manufacturer, disc_app) "
             "select g, 'PRODUCT ' || g, 1, 1 from generate_series(1, 10) g");
    // Enough for about half of what will be asked.
    tx.exec_params0("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, p_rate, s_rate1, "
                    "mrp, tax_rate, stk_status) select g, 1 + g % 10, 2, $1, 50, 'B' || g, '2027-06-30', '2026-04-01', "
                    "8, 10.35, 14, (array[0, 4, 5, 12.5, 13.5, 14])[1 + g % 6], case when g % 4 = 0 then 13 else 1 end "
                    "from generate_series(1, $2) g",
                    static_cast<long>(invoices) * stations * 3 * 3 / kLots / 2, kLots);
    tx.commit();
  }

  std::mutex m;
  std::map<int, Money> owed_by_vno;  // what each saved bill's debtor owes
  std::map<int, int> debtor_by_vno;
  long refused_lines = 0, failed = 0;
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  for (int s = 0; s < stations; ++s)
    threads.emplace_back([&, s] {
      auto conn = file.connect();
      std::mt19937 rng(100 + s);
      std::uniform_int_distribution<int> lot(1, kLots), qty(1, 5), disc(0, 15);
      const sale::LineOwner owner{10 + s, 1 + s % 3};
      for (int i = 0; i < invoices; ++i) {
        static const sale::InvoiceKind kinds[] = {sale::InvoiceKind::Vat, sale::InvoiceKind::CentralSalesTax,
                                                  sale::InvoiceKind::Agent};
        const sale::KindConfig& kind = sale::kind_config(kinds[(s + i) % 3]);
        int added = 0;
        for (int k = 0; k < 3; ++k) {
          int code = lot(rng);
          if (kind.ca_sale == 1) code = std::max(4, code - code % 4);
          else if (code % 4 == 0) code -= 1;
          sale::NewLine l;
          l.customer = 1001 + (s * 7 + i) % 20;
          l.invoice_date = QDate(2026, 5, 10);
          l.mcode = 1 + code % 10;
          l.lot = code;
          l.input = {*Money::parse("10.35"), qty(rng), k == 2 ? 1 : 0, Percent::whole(disc(rng)), Percent{},
                     *Money::parse("14")};
          l.lot_rate = l.input.rate;
          static const char* rates[] = {"0", "4", "5", "12.5", "13.5", "14"};
          l.tax_rate = *Percent::parse(kind.cst_lines ? "2" : rates[code % 6]);
          l.tax_type = kind.cst_lines ? sale::kCstTaxType : 1 + i % 4;
          const auto r = sale::add_invoice_line(*conn, kind, owner, l);
          if (r.outcome.ok) ++added;
          else {
            std::lock_guard lock(m);
            if (r.outcome.notice->text.contains("NOT ENOUGH STOCK")) ++refused_lines;
            else {
              ++failed;
              std::fprintf(stderr, "add: %s %s\n", qPrintable(r.outcome.notice->text),
                           qPrintable(r.outcome.notice->details));
            }
          }
        }
        if (added == 0) continue;
        sale::SaleBill bill;
        bill.cash = i % 2 == 0;
        bill.customer = 1001 + (s * 7 + i) % 20;
        bill.invoice_date = QDate(2026, 5, 10);
        bill.due_date = QDate(2026, 6, 9);
        if (i % 5 == 0) {
          bill.other_debit = *Money::parse("12.50");
          bill.debit_account = 24;  // any account will do for the identity
        }
        const auto saved = sale::save_sale_invoice(*conn, kind, owner, bill);
        std::lock_guard lock(m);
        if (!saved.outcome.ok) {
          ++failed;
          std::fprintf(stderr, "save: %s %s\n", qPrintable(saved.outcome.notice->text),
                       qPrintable(saved.outcome.notice->details));
          continue;
        }
        owed_by_vno[saved.vno] = saved.totals.inv_value + bill.other_debit;
        debtor_by_vno[saved.vno] = bill.cash ? 1 : bill.customer;
      }
    });
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

  auto conn = file.connect();
  pqxx::read_transaction tx(*conn);
  int problems = 0;
  auto check = [&](const char* what, long bad) {
    std::printf("  %-62s %s\n", what, bad == 0 ? "ok" : ("FAILED (" + std::to_string(bad) + ")").c_str());
    if (bad != 0) ++problems;
  };
  std::printf("%d workstations x %d invoices in %.1f s: %zu saved, %ld lines refused for stock, %ld failures\n",
              stations, invoices, seconds, owed_by_vno.size(), refused_lines, failed);
  check("no lot below zero",
        tx.exec1("select count(*) from inventory where a_sqty < 0 or a_fqty < 0")[0].as<long>());
  check("every lot's stock is what it received less its lines",
        tx.exec1("select count(*) from inventory i where a_sqty <> t_sqty - coalesce((select sum(sqty) from bills b "
                 "where b.invt_ref = i.code), 0) or a_fqty <> t_fqty - coalesce((select sum(fqty) from bills b "
                 "where b.invt_ref = i.code), 0)")[0]
            .as<long>());
  check("no line left unsaved", tx.exec1("select count(*) from bills where unsaved <> 0")[0].as<long>());
  // The bill numbers are one series per trade; a VNO names one bill.
  const auto gaps = [&](const char* col, const char* trade) {
    return tx.exec1(std::string("select coalesce((max(n) - min(n) + 1 - count(distinct n)) + (count(*) - count(distinct n)), "
                                "0) from (select distinct vno, ") +
                    col + " as n from bills where " + col + " > 0 and " + trade + ") d")[0]
        .as<long>();
  };
  const auto by_kind = tx.exec_params1(
      "select count(distinct vno) filter (where ca_sale = 0 and tax_type <> $1), "
      "count(distinct vno) filter (where tax_type = $1), count(distinct vno) filter (where ca_sale = 1) "
      "from bills where vno > 0",
      sale::kCstTaxType);
  std::printf("  saved bills: %ld VAT, %ld CST, %ld agent\n", by_kind[0].as<long>(), by_kind[1].as<long>(),
              by_kind[2].as<long>());
  check("vno: no two bills under one", tx.exec1("select count(*) from (select vno from bills where vno > 0 group by vno "
                                                "having count(distinct (ca_sale, inv_no_cash, inv_no_credit)) > 1) x")[0]
                                           .as<long>());
  for (const char* col : {"inv_no_cash", "inv_no_credit"}) {
    check((std::string(col) + " (own): no duplicate, no gap").c_str(), gaps(col, "ca_sale = 0"));
    check((std::string(col) + " (agent): no duplicate, no gap").c_str(), gaps(col, "ca_sale = 1"));
  }
  long unbalanced = 0;
  for (const auto& [vno, owed] : owed_by_vno) {
    const int debtor = debtor_by_vno[vno];
    const auto net = tx.exec_params1(
        "select coalesce(sum(case when recact = $2 then amount when payact = $2 then -amount end), 0) "
        "from daybok where vno = $1 and v_type = 'SR'",
        vno, debtor)[0].as<Money>();
    if (net != owed) ++unbalanced;
    if (debtor != 1) {
      const auto item = tx.exec_params("select ori_dr_amt from outstandings where vno = $1 and adj_no = 0", vno);
      if (item.size() != 1 || item[0][0].as<Money>() != owed) ++unbalanced;
    }
  }
  check("every invoice's day-book rows balance to its invoice value", unbalanced);
  const auto tb = tx.exec1("select sum(clos_bal), (select coalesce(sum(amount), 0) from daybok) from ledger_acts");
  check("trial balance: debits = credits to the paisa", tb[0].as<Money>() == Money{} ? 0 : 1);
  check("every account's balance is its opening balance and its day book",
        tx.exec1("select count(*) from ledger_acts a where (a.clos_bal, a.un_clos_bal) <> (select "
                 "a.opbal + coalesce(sum(case when d.unact <> 1 and d.recact = a.code then d.amount when d.unact <> 1 "
                 "then -d.amount end), 0), a.un_opbal + coalesce(sum(case when d.unact = 1 and d.recact = a.code then "
                 "d.amount when d.unact = 1 then -d.amount end), 0) from daybok d where (d.recact = a.code or "
                 "d.payact = a.code) and d.recact <> d.payact)")[0]
            .as<long>());
  std::printf("  day book: %s posted in %ld rows\n", tb[1].as<std::string>().c_str(),
              tx.exec1("select count(*) from daybok")[0].as<long>());
  if (std::getenv("PELM_BENCH_INDEX_USE"))
    for (const auto& r : tx.exec("select relname || '.' || indexrelname, idx_scan from pg_stat_user_indexes "
                                 "where relname in ('bills', 'daybok', 'outstandings') order by 1"))
      std::printf("  index %-40s read %ld times\n", r[0].c_str(), r[1].as<long>());
  return problems == 0 && failed == 0 ? 0 : 1;
}
