// bench_report: what a long report costs to print.
//   1. a ledger-like report of 5,000 day-book lines over 50 accounts, grouped
//      by account with subtotals and grand totals: the time to fetch its rows;
//   2. the time to lay it out and write it to a PDF file (libharu, fonts
//      embedded), the ratio of the two (goal: render <= 2x the fetch) and
//      the size of the file;
//   3. the time until the first page of a preview shows (goal: 0.5 s).
// Each step is run several times and the best time kept: a busy machine
// disturbs every step alike.
// Runs on the test server (PELM_TEST_PGHOST ..., or its own cluster).
// Usage: bench_report [lines] [rounds]
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/report/pdf_output.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_job.h"
#include "support/test_server.h"

using Clock = std::chrono::steady_clock;

namespace {
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

const char* kLedger = R"(
[report]
paper = eight_by_twelve
font = DejaVu Sans Mono, 9
sort = daybok.vdate, daybok.vno

[formulas]
co_name = text 'BENCH PHARMA'
hd1 = text 'LEDGER'

[fields]
ledger_acts.code = number
ledger_acts.name = text
daybok.vno = number
daybok.vdate = date
daybok.narration = text
daybok.debit = number
daybok.credit = number

[query]
select a.code as "ledger_acts.code", a.name as "ledger_acts.name", d.vno as "daybok.vno",
       d.vdate as "daybok.vdate", d.narration as "daybok.narration",
       case when d.recact = a.code then d.amount else 0 end as "daybok.debit",
       case when d.payact = a.code then d.amount else 0 end as "daybok.credit"
  from daybok d join ledger_acts a on a.code = case when d.recact > 100 then d.recact else d.payact end

[columns]
date = 9
vno = 8 right
narration = 35
debit = 13 right
credit = 13 right

[page header]
bold center: {co_name}
center: {hd1}
right: Page {page} of {pages}
row: Date | V.No | Narration | Debit | Credit
rule: -

[group 1]
by = ledger_acts.code

[group 1 header]
bold text: {ledger_acts.code} {ledger_acts.name}

[detail]
row: {daybok.vdate} | {daybok.vno} | {daybok.narration} | {daybok.debit:0.00} | {daybok.credit:0.00}

[group 1 footer]
row: *3 Total of {ledger_acts.name} ({count} entries) | {sum(daybok.debit)} | {sum(daybok.credit)}
blank

[report footer]
rule: =
bold row: *3 Grand total | {sum(daybok.debit)} | {sum(daybok.credit)}
)";
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  pelm::test::DataFile file;
  auto conn = file.connect();
  {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    pqxx::work tx(*generator);
    tx.exec0("insert into ledger_acts (code, name) select 100 + g, 'PARTY ' || g from generate_series(1, 50) g");
    // Sales to a party (its debits) and cash received from it (its
    // credits): every line shows once, in its party's group.
    tx.exec_params0(
        "insert into daybok (vno, vdate, recact, payact, amount, v_type, narration) "
        "select g, date '2026-04-01' + (g % 300), case when g % 2 = 0 then 101 + g % 50 else 1 end, "
        "case when g % 2 = 0 then 2 else 101 + g % 50 end, (g % 997) + 0.25 * (g % 4), 'SR', "
        "'Sale bill no. ' || g || ' to party ' || (1 + g % 50) from generate_series(1, $1) g",
        lines);
    tx.commit();
    pqxx::nontransaction(*generator).exec0("vacuum analyze");
  }

  pelm::report::ReportJob job(pelm::report::parse_report(kLedger, "bench/ledger"));
  // PELM_BENCH_PDF keeps the PDF at that path, to look at.
  QTemporaryDir dir;
  const QString pdf = qEnvironmentVariableIsSet("PELM_BENCH_PDF") ? qEnvironmentVariable("PELM_BENCH_PDF")
                                                                   : dir.filePath("ledger.pdf");

  double fetch = 1e9, lay_out = 1e9, render = 1e9, first_page = 1e9;
  std::size_t rows = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    pelm::report::ReportData data;
    {
      pqxx::work tx(*conn);
      data = job.fetch(tx);
    }
    fetch = std::min(fetch, seconds_since(t0));
    rows = data.rows.size();

    t0 = Clock::now();
    pelm::report::Document(data, 60).for_each_page([](int, pelm::report::Page&&) {});
    lay_out = std::min(lay_out, seconds_since(t0));

    t0 = Clock::now();
    pelm::report::write_pdf(data, pdf);
    render = std::min(render, seconds_since(t0));

    t0 = Clock::now();
    auto* preview = pelm::report::ReportPreview::show_report(std::move(data));
    QApplication::processEvents();
    first_page = std::min(first_page, seconds_since(t0));
    preview->close();
    delete preview;
  }
  const double ratio = render / fetch;
  std::printf("rows: %zu (%d day-book lines)\n", rows, lines);
  std::printf("fetch:  %.3f s\n", fetch);
  std::printf("render: %.3f s (lay out and write the PDF)\n", render);
  std::printf("  of which laying out the pages: %.3f s\n", lay_out);
  std::printf("render / fetch: %.2fx (goal: render <= 2x the fetch) %s\n", ratio, ratio <= 2 ? "met" : "NOT MET");
  std::printf("PDF file: %lld bytes\n", static_cast<long long>(QFileInfo(pdf).size()));
  std::printf("first page of the preview: %.3f s (goal <= 0.5 s)\n", first_page);
  return 0;
}
