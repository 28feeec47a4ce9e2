// soak_delivery_note: 6 workstations entering delivery notes on shared,
// small lots while a 7th converts the pending notes of every party again
// and again, then the checks:
//   - no lot below zero, and each lot's available quantity is what it
//     received less what its lines took;
//   - every saved note line is billed at most once, and a billed line lies
//     in exactly one invoice whose day-book rows move its value;
//   - note numbers, VNOs and credit invoice numbers without gap or double;
//   - the trial-balance identity, to the paisa.
// Usage: soak_delivery_note [notes per workstation] [workstations]
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_conversion.h"
#include "delivery_notes/note_saving.h"
#include "posting/ledger_identity.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;
using namespace pelm;

namespace {

// Runs the query in a read transaction of its own and returns its first column. exec1 throws
// unless exactly one row comes back, and as<long> throws on a null, so a query passed here must
// yield one non-null number.
long one(pqxx::connection& c, const std::string& sql) {
  pqxx::read_transaction tx(c);
  return tx.exec1(sql)[0].as<long>();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int notes = argc > 1 ? std::atoi(argv[1]) : 300;
  const int stations = argc > 2 ? std::atoi(argv[2]) : 6;
  // Few lots make the stations collide on the same stock rows. With the defaults each lot starts
  // with 300 * 6 * 3 * 3 / 40 / 2 = 202 in p_sqty, where one 3 is the lines a note and the other
  // the mean of qty(1, 5), against about 405 asked of it.
  constexpr int kLots = 40;
  constexpr int kParties = 12;

  test::DataFile file;
  {
    auto conn = file.connect_system();  // the book is generated as SYSTEM
    pqxx::work tx(*conn);
    tx.exec0("insert into city (code, name) values (5, 'KOCHI')");
    tx.exec0("insert into ledger_grps (code, name, p_type, parent) values (91, 'DEBTORS', 'Asset', 24)");
    tx.exec_params0("insert into ledger_acts (code, name, type, city, credit_lmt_days) "
                    "select 1000 + g, 'CUSTOMER ' || g, 91, 5, 30 from generate_series(1, $1) g",
                    kParties);
    tx.exec0("insert into manufactures (man_code, man_name) values (1, 'MAKER')");
    tx.exec0("insert into medicines (mcode, mname, manufacturer, disc_app) "
             "select g, 'PRODUCT ' || g, 1, 1 from generate_series(1, 10) g");
    // Enough for about half of what will be asked.
    tx.exec_params0("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, p_rate, s_rate1, "
                    "mrp, tax_rate) select g, 1 + g % 10, 2, $1, 50, 'B' || g, '2027-06-30', '2026-04-01', 8, 10.35, "
                    "14, (array[0, 4, 5, 12.5, 13.5, 14])[1 + g % 6] from generate_series(1, $2) g",
                    static_cast<long>(notes) * stations * 3 * 3 / kLots / 2, kLots);
    // The threads read through connections of their own, so the book must be committed before they
    // start.
    tx.commit();
  }

  // Stays true until every workstation has been joined; the converter reads it to know when its
  // last pass has come.
  std::atomic<bool> entering{true};
  std::atomic<long> refused{0}, failed{0}, saved{0}, invoices{0}, failed_parties{0};
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  for (int s = 0; s < stations; ++s)
    threads.emplace_back([&, s] {
      auto conn = file.connect();
      // A fixed seed per station repeats the same draws on each run; only the interleaving of the
      // threads differs.
      std::mt19937 rng(100 + s);
      std::uniform_int_distribution<int> lot(1, kLots), qty(1, 5), disc(0, 15);
      const sale::LineOwner owner{10 + s, 1 + s % 6};
      for (int i = 0; i < notes; ++i) {
        delivery::NoteHead head;
        // Stays within 1001 to 1012, the accounts made above. At the same i the six default
        // stations serve different customers: 1001, 1008, 1003, 1010, 1005 and 1012.
        head.customer = 1001 + (s * 7 + i) % kParties;
        head.date = QDate(2026, 5, 10);
        head.del_boy = 0;
        for (int k = 0; k < 3; ++k) {
          const int code = lot(rng);
          sale::NewLine l;
          l.customer = head.customer;
          l.invoice_date = head.date;
          l.mcode = 1 + code % 10;
          l.lot = code;
          l.input = {*Money::parse("10.35"), qty(rng), k == 2 ? 1 : 0, Percent::whole(disc(rng)), Percent{},
                     *Money::parse("14")};
          l.lot_rate = l.input.rate;
          static const char* rates[] = {"0", "4", "5", "12.5", "13.5", "14"};
          // Must pick the same rate as the SQL array that filled the lot, whose index starts at 1:
          // lot 9 gives rates[3] here and element 4 there, both 12.5.
          l.tax_rate = *Percent::parse(rates[code % 6]);
          l.tax_type = 1 + i % 4;
          // A refusal is expected because the stock is short, so it is only counted; the note goes
          // on with the lines that were accepted.
          const auto r = sale::add_invoice_line(*conn, delivery::delivery_kind(), owner, l);
          if (r.outcome.ok) head.codes.push_back(r.code);
          else ++refused;
        }
        // With all three lines refused there is nothing to save, and this counts neither as saved
        // nor as failed.
        if (head.codes.empty()) continue;
        if (delivery::save_delivery_note(*conn, owner, head).outcome.ok) ++saved;
        else ++failed;
      }
    });
  std::thread converter([&] {
    auto conn = file.connect();
    delivery::BulkRequest r;
    for (int p = 1; p <= kParties; ++p) r.parties.push_back(1000 + p);
    r.from = QDate(2026, 4, 1);
    r.to = QDate(2026, 5, 10);
    r.invoice_date = QDate(2026, 5, 10);
    bool last = false;
    while (!last) {
      // Read before the pass, not after it: once entering is false every note is saved, so the
      // pass that follows sees them all. Testing it after a pass could leave notes pending that
      // were saved while that pass ran.
      last = !entering;
      for (const auto& p : delivery::convert_pending_notes(*conn, r)) {
        if (p.invoice) ++invoices;
        if (p.failure) {
          ++failed_parties;
          std::fprintf(stderr, "party %d: %s %s\n", p.party, p.failure->text.toStdString().c_str(),
                       p.failure->details.toStdString().c_str());
        }
      }
    }
  });
  // The order matters: the converter loops until entering is cleared, so joining it first would
  // hang, and clearing the flag before the stations end could cost late notes their conversion.
  for (auto& t : threads) t.join();
  entering = false;
  converter.join();
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();

  auto conn = file.connect();
  long faults = 0;
  // Any value but 0 fails, negative ones included, and a failed check adds one to faults however
  // many rows it found.
  auto check = [&](const char* what, long bad) {
    std::printf("  %-58s %s\n", what, bad == 0 ? "ok" : ("FAILED (" + std::to_string(bad) + ")").c_str());
    faults += bad != 0;
  };
  std::printf("%d workstations x %d notes of 3 lines while a 7th converts (%.1f s): %ld saved, %ld lines refused, "
              "%ld saves failed, %ld invoices, %ld parties failed\n",
              stations, notes, secs, saved.load(), refused.load(), failed.load(), invoices.load(),
              failed_parties.load());
  check("no lot below zero", one(*conn, "select count(*) from inventory where a_sqty < 0 or a_fqty < 0"));
  // Both kinds of quantity are added together: a lot received as 202 + 50 whose lines took 30 + 2
  // must have 220 left. The coalesce covers a lot that no line touched.
  check("each lot keeps what its lines did not take",
        one(*conn, "select count(*) from inventory i where a_sqty + a_fqty <> p_sqty + p_fqty - coalesce((select "
                   "sum(sqty + fqty) from bills b where b.invt_ref = i.code), 0)"));
  check("no note line left pending or unsaved",
        one(*conn, "select count(*) from bills where op in (0, 1) or unsaved <> 0"));
  check("every billed line in one credit invoice with its number",
        one(*conn, "select count(*) from bills where op = 3 and (inv_no_credit <= 0 or dn_no <= 0)"));
  // Both directions are needed: two VNOs sharing one invoice number would pass the first query and
  // be caught only by the second.
  check("one invoice number per VNO and one VNO per number",
        one(*conn, "select count(*) from (select vno from bills where op = 3 group by vno "
                   "having count(distinct inv_no_credit) <> 1) x") +
            one(*conn, "select count(*) from (select inv_no_credit from bills where op = 3 group by inv_no_credit "
                       "having count(distinct vno) <> 1) x"));
  // Numbers 1, 2, 4 give 3 - 4 = -1 and fail. With nothing billed the coalesce makes it 0 - 0.
  check("credit invoice numbers without gap",
        one(*conn, "select count(distinct inv_no_credit) - coalesce(max(inv_no_credit), 0) from bills where op = 3"));
  // A number given out twice shows as lines of more than one user or customer under the same
  // dn_no.
  check("note numbers without gap or double",
        one(*conn, "select count(distinct dn_no) - max(dn_no) from bills") +
            one(*conn, "select count(*) from (select dn_no from bills group by dn_no "
                       "having count(distinct userid) <> 1 or count(distinct cuscode) <> 1) x"));
  // Rows with the party in recact count as plus and the rest of the voucher's rows as minus; a
  // voucher without rows sums to 0.
  check("each invoice's day book moves its open item",
        one(*conn, "select count(*) from outstandings o where o.ori_dr_amt <> (select coalesce(sum(case when recact = "
                   "o.party_act then amount else -amount end), 0) from daybok d where d.vno = o.vno)"));
  check("one open item per credit invoice",
        one(*conn, "select abs((select count(distinct vno) from bills where op = 3) - (select count(*) from "
                   "outstandings))"));
  const auto identity = test::ledger_identity_faults(*conn);
  for (const auto& f : identity) std::printf("    %s\n", f.c_str());
  check("trial-balance identity", static_cast<long>(identity.size()));
  // Failed saves and failed parties fail the run even when every check passes; refused lines do
  // not.
  return faults == 0 && failed == 0 && failed_parties == 0 ? 0 : 1;
}
