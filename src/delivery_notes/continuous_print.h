// Continuous printing: the cash invoices, credit invoices or delivery notes
// whose numbers lie in a range, printed one after another, each straight to
// its printer. An invoice prints through the sale bill print the invoice
// windows use (its lines from the layout, its money read back from its
// day-book rows), on the cash- or credit-invoice printer of the options and
// the paper chosen for the run, one copy; a delivery note prints through
// the delivery-note print (layout, paper, printer and copies of the
// options). Nothing is written.
//
// Agent bills are numbered in a series of their own, stored in the same
// number columns: a range of the distributor's own numbers leaves them out.
// A central-sales-tax bill prints in its own layout, as its window prints it.
// A document that fails to print stops the run and is named; those before
// it are printed.
#pragma once

#include <QDate>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/settings/cust_options.h"
#include "core/shared/notice.h"
#include "platform/report/report_job.h"
#include "sale_invoice/invoice_print.h"
#include "stock_out/sale_kind.h"

namespace pelm::delivery {

enum class RunKind { CashBills, CreditBills, DeliveryNotes };

// The papers of the run's list, as "entry", "paper name" pairs, in order.
struct RunPaper {
  const char* entry;
  const char* paper;
};
inline constexpr RunPaper kRunPapers[] = {{"10 X 12", "ten_by_twelve"},     {"10 X 6", "ten_by_six"},
                                          {"8.5 x 12", "eight_by_twelve"},   {"8.5 x 6", "eight_by_six"},
                                          {"12 X 12", "twelve_by_twelve"},   {"12 X 6", "twelve_by_six"}};

// One document of a run.
struct RunDocument {
  int number = 0;  // invoice or note number
  int vno = 0;
  int kind = 0;    // 2 cash, 3 credit (invoices)
  int party = 0;
  QDate date;
  sale::InvoiceKind invoice = sale::InvoiceKind::Vat;
};

// The documents of the range, both ends included, by number.
std::vector<RunDocument> run_documents(pqxx::transaction_base& tx, RunKind kind, int from, int to);

// "No Cash Invoices were found in the specified range." and the others.
QString nothing_found_text(RunKind kind);

// Where one finished job goes: `printer` (resolved), `copies` copies.
using RunSink = std::function<void(report::ReportData data, const QString& printer, int copies)>;

struct RunResult {
  core::Outcome outcome;
  int printed = 0;
  int found = 0;
};

// Prints the range. `paper` is the paper name chosen for invoices (empty:
// the options'); a range without documents is refused with
// nothing_found_text; a failure stops the run and names the document.
RunResult print_run(pqxx::connection& conn, RunKind kind, int from, int to, const QString& paper,
                    const core::CustOptions& options, const RunSink& sink, const sale::PrinterList& printers,
                    const std::filesystem::path& reports_dir = report::default_reports_dir());

// The documents' rows as print_run reads them (and the benchmark's fetch):
// each layout read once for the run, each document in the transaction it
// is given. A layout that is missing or does not read throws
// report::ReportError, each time it is asked for.
class RunReader {
 public:
  // `options` as run_options makes them.
  RunReader(RunKind kind, core::CustOptions options,
            std::filesystem::path reports_dir = report::default_reports_dir());

  report::ReportData read(pqxx::transaction_base& tx, const RunDocument& doc);

 private:
  const report::ReportDefinition& layout(const std::string& name);

  RunKind kind_;
  core::CustOptions options_;
  std::filesystem::path reports_dir_;
  std::map<std::string, report::ReportDefinition> layouts_;
};

// The options of a run: the paper chosen replaces both invoice papers.
core::CustOptions run_options(const core::CustOptions& options, const QString& paper);

}  // namespace pelm::delivery
