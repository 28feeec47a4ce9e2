// bench_delivery_tools: the delivery notes' printing and listing.
//   1. continuous printing of 500 credit invoices (5 lines each, their
//      day-book rows read back) to PDF files: the whole run against the
//      fetch of the same 500 jobs, read as the run reads them (each layout
//      once), and the part of the run spent writing the PDFs (goal: the
//      run <= 2x the fetch);
//   2. the delivery note listing (`dnlist`, by customer) over a year of
//      100,000 note lines, pending and converted, in both layouts, each
//      against the least SQL that yields what it prints, in the same run
//      (goal <= 1.5x): the summary (a line a note) against the grouped
//      SQL of the notes' values, the detail (every line with its note and
//      customer) against the select of those lines in their printed order;
//      and the first page of each preview (goal <= 0.5 s).
// Each step is run several times and the best time kept. With
// PELM_BENCH_KEEP set the generated file is kept and reused (bench_file.h).
// Usage: bench_delivery_tools [invoices] [note lines] [rounds]
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/settings/cust_options.h"
#include "delivery_notes/continuous_print.h"
#include "delivery_notes/dn_list.h"
#include "platform/report/pdf_output.h"
#include "report_window/report_run.h"
#include "support/test_server.h"
#include "bench_file.h"
#include "report_timing.h"

using Clock = std::chrono::steady_clock;
using pelm::bench::first_page;
using pelm::bench::seconds_since;
using pelm::bench::verdict;
using namespace pelm;

namespace {

void make_book(pqxx::connection& conn, int invoices, int note_lines) {
  pqxx::work tx(conn);
  tx.exec0("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
  tx.exec0("insert into area (code, name) select g, 'AREA ' || g from generate_series(1, 20) g");
  tx.exec0("insert into deliveryboy (code, name) select g, 'BOY ' || g from generate_series(1, 10) g");
  tx.exec0(
      "insert into ledger_acts (code, name, type, city, area, credit_lmt_days) "
      "select 1000 + g, 'CUSTOMER ' || g, 91, 0, 1 + g % 20, 30 from generate_series(1, 400) g");
  tx.exec0(
      "insert into medicines (mcode, mname, packing, disc_app) "
      "select g, 'PRODUCT ' || g, '10X10', 1 from generate_series(1, 2000) g");
  // A year of delivery notes of 5 lines: a third converted into credit invoices.
  tx.exec_params0(
      "insert into bills (code, dn_no, dn_date, cuscode, mcode, batch, sqty, fqty, rate, tax_rate, op, vno, del_boy, "
      "tax_type, disc_4, vat4_amt, inv_no_credit, inv_date) "
      "select g, 1 + (g - 1) / 5, $2::date + ((g - 1) / 5) % 365, 1001 + ((g - 1) / 5) % 400, 1 + g % 2000, "
      "$3::text || (g % 97), 1 + g % 9, 0, 10 + g % 50, $4::numeric, "
      "case when ((g - 1) / 5) % 3 = 0 then $5::integer else $6::integer end, "
      "1000000 + (g - 1) / 5, 1 + g % 10, 1, 0, round((1 + g % 9) * (10 + g % 50) * $4::numeric / 100, 2), 0, null "
      "from generate_series(1, $1) g",
      note_lines, std::string("2026-04-01"), std::string("B"), 5, 3, 1);
  // The invoices to print: their own numbers, lines and sale vouchers.
  tx.exec_params0(
      "insert into bills (code, cuscode, mcode, batch, sqty, fqty, rate, tax_rate, op, vno, tax_type, vat4_amt, "
      "inv_no_credit, inv_date) "
      "select 2000000 + g, 1001 + ((g - 1) / 5) % 400, 1 + g % 2000, $2::text || (g % 97), 2, 0, 25, $3::numeric, $4::integer, "
      "(g - 1) / 5 + 1, 1, 2.50, (g - 1) / 5 + 1, $5::date + ((g - 1) / 5) % 30 "
      "from generate_series(1, $1 * 5) g",
      invoices, std::string("B"), 5, 3, std::string("2026-05-01"));
  tx.exec_params0(
      "insert into daybok (vno, vdate, recact, payact, amount, v_type, narration, due_dt) "
      "select v, $2::date + (v - 1) % 30, 1001 + (v - 1) % 400, a.acct, a.amt, $3, $4, "
      "$5::date from generate_series(1, $1) v "
      "cross join (values (2, 250.00), (12, 12.50)) a(acct, amt)",
      invoices, std::string("2026-05-01"), std::string("SR"), std::string("Sale bill"), std::string("2026-06-01"));
  tx.commit();
  pelm::bench::analyze(conn);
}

}  // namespace

int main(int argc, char** argv) {
  pelm::bench::offscreen_by_default();
  QApplication app(argc, argv);
  const int invoices = pelm::bench::int_arg(argc, argv, 1, 500);
  const int note_lines = pelm::bench::int_arg(argc, argv, 2, 100000);
  const int rounds = pelm::bench::int_arg(argc, argv, 3, 3);

  pelm::bench::BenchFile file("delivery_" + std::to_string(invoices) + "_" + std::to_string(note_lines));
  auto conn = file.connect();
  if (file.needs_data()) {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    make_book(*generator, invoices, note_lines);
    file.mark_filled(*generator);
  }

  core::CustOptions options;
  options.bill_format = 1;
  options.cr_printer = "BENCH";
  const sale::PrinterList printers{{"BENCH"}, "BENCH"};
  QTemporaryDir dir;
  // PELM_BENCH_KEEP_PDF set: every invoice's PDF is kept, to be looked at.
  const bool keep = qEnvironmentVariableIsSet("PELM_BENCH_KEEP_PDF");
  if (keep) {
    dir.setAutoRemove(false);
    std::printf("the invoices' PDF files are kept in %s\n", qPrintable(dir.path()));
  }

  // 1. Continuous printing.
  double fetch = 1e9, run = 1e9, pdf = 0;
  int printed = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    {
      std::vector<delivery::RunDocument> docs;
      {
        pqxx::read_transaction tx(*conn);
        docs = delivery::run_documents(tx, delivery::RunKind::CreditBills, 1, invoices);
      }
      delivery::RunReader reader(delivery::RunKind::CreditBills, delivery::run_options(options, "ten_by_six"));
      for (const auto& d : docs) {
        pqxx::read_transaction tx(*conn);
        (void)reader.read(tx, d);
      }
    }
    fetch = std::min(fetch, seconds_since(t0));
    int n = 0;
    double writing = 0;
    t0 = Clock::now();
    const auto result = delivery::print_run(
        *conn, delivery::RunKind::CreditBills, 1, invoices, "ten_by_six", options,
        [&](report::ReportData data, const QString&, int) {
          const auto w0 = Clock::now();
          report::write_pdf(data, dir.filePath(QString("%1.pdf").arg(keep ? n++ : n++ % 8)));
          writing += seconds_since(w0);
        },
        printers);
    const double this_run = seconds_since(t0);
    if (this_run < run) {
      run = this_run;
      pdf = writing;
    }
    printed = result.printed;
  }
  std::printf("continuous print: %d invoices\n", printed);
  std::printf("  fetch of the jobs:     %.3f s\n", fetch);
  std::printf("  run, PDF written:      %.3f s (%.1f ms an invoice)\n", run, 1000 * run / std::max(1, printed));
  std::printf("    of which the PDFs:   %.3f s (%.2f ms an invoice)\n", pdf, 1000 * pdf / std::max(1, printed));
  std::printf("  run / fetch: %.2fx (goal <= 2x) %s\n", run / fetch, verdict(run / fetch <= 2));

  // 2. The listing, in its summary and detail layouts.
  const std::string joins =
      "from bills b join ledger_acts c on c.code = b.cuscode "
      "left join area a on a.code = c.area left join medicines m on m.mcode = b.mcode "
      "left join deliveryboy d on d.code = b.del_boy "
      "where b.ca_sale = $1 and b.unsaved = $1 and b.dn_no > $1 and b.op < $2 and b.dn_date >= $3::date "
      "and b.dn_date < $4::date ";
  const std::string value = "round(b.sqty * b.rate, 2) - b.disc_4 - b.disc_12 - b.disc_0 + b.vat4_amt + b.vat12_amt";
  struct Listing {
    bool detail;
    std::string floor_name, floor_sql;
  };
  const Listing listings[] = {
      {false, "grouped SQL of the notes",
       "select c.name, b.dn_no, min(b.dn_date), sum(" + value + "), count(*) " + joins + "group by c.name, b.dn_no"},
      {true, "select of the lines in order",
       "select c.name, b.dn_no, b.dn_date, case when b.op = 1 then 'PENDING' else 'CONVERTED' end, m.mname, b.batch, "
       "b.sqty, b.fqty, b.rate, " + value + " " + joins + "order by c.name, c.code, b.dn_no, b.code"},
  };
  for (const Listing& l : listings) {
    delivery::ListChoice c;
    c.from = QDate(2026, 4, 1);
    c.to = QDate(2027, 3, 31);
    c.from_text = "01/04/26";
    c.to_text = "31/03/27";
    c.detail = l.detail;
    const report_window::ReportRequest req = delivery::listing_request(c, false);
    double floor = 1e9, listing = 1e9, page = 1e9;
    std::size_t rows = 0;
    for (int r = 0; r < rounds; ++r) {
      auto t0 = Clock::now();
      {
        pqxx::read_transaction tx(*conn);
        (void)tx.exec_params(l.floor_sql, 0, 4, std::string("2026-04-01"), std::string("2027-04-01"));
      }
      floor = std::min(floor, seconds_since(t0));
      if (r == 0 && qEnvironmentVariableIsSet("PELM_BENCH_EXPLAIN")) {
        const auto st = report_window::make_job(req, "BENCH PHARMA").statement();
        std::printf("%s\n", st.sql.c_str());
        for (const auto& p : st.params) std::printf("  param: %s\n", p.c_str());
        pqxx::work tx(*conn);
        for (const auto& row :
             tx.exec_params("explain analyze " + st.sql, pqxx::prepare::make_dynamic_params(st.params)))
          std::printf("%s\n", row[0].c_str());
      }
      t0 = Clock::now();
      report::ReportData data = report_window::build_report(*conn, req, "BENCH PHARMA");
      listing = std::min(listing, seconds_since(t0));
      rows = data.rows.size();
      page = std::min(page, first_page(std::move(data)));
    }
    std::printf("listing %s: %zu rows fetched over a year of lines\n", delivery::listing_report(c).c_str(), rows);
    std::printf("  floor, %s: %.3f s\n", l.floor_name.c_str(), floor);
    std::printf("  report fetch:       %.3f s  ratio %.2fx (goal <= 1.5x) %s\n", listing, listing / floor,
                verdict(listing / floor <= 1.5));
    std::printf("  first preview page: %.3f s (goal <= 0.5 s) %s\n", page, verdict(page <= 0.5));
  }
  return 0;
}
