// Printing the bill an invoice window saved last: print preview and print in
// the layout of the options (invoices/invoice1 .. invoice4) and the retail
// preview (invoices/retail). Each job carries the paper of the bill's kind
// (or the retail paper) and goes to the printer of that kind; the bill's
// lines and the totals read back from its day-book rows come from the sale
// bill print. The invoice window's print buttons call print_invoice:
//
//   PrintState state{saved.vno, saved.kind, bill.customer, bill.invoice_date};
//   Outcome o = print_invoice(conn, state, InvoiceOutput::Printer, core::cust_opt(), send, printers);
//   if (!o.ok) show(*o.notice);
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <pqxx/pqxx>
#include <string>

#include "core/settings/cust_options.h"
#include "core/shared/notice.h"
#include "platform/report/report_job.h"
#include "stock_out/sale_kind.h"

namespace pelm::sale {

// What a window remembers of the bill it saved last; vno 0 until it saved one.
struct PrintState {
  int vno = 0;
  int kind = 0;   // 2 cash, 3 credit (the bill's line kind)
  int party = 0;  // the customer's account code
  QDate bill_date;
  InvoiceKind invoice = InvoiceKind::Vat;  // which window saved it: its layout and accounts

  bool empty() const { return vno == 0; }
  // Credit notes adjusted before this day are the bill's.
  QDate next_day() const { return bill_date.addDays(1); }
};

enum class InvoiceOutput { Preview, Printer, Retail };

inline constexpr const char* kHalfPageQuestion = "HALF PAGE PRINTING?";
inline constexpr const char* kHalfPagePaper = "ten_by_six";
inline constexpr const char* kFullPagePaper = "ten_by_twelve";
inline constexpr const char* kRetailPaper = "eight_by_four";

// The answer to the half-page question replaces both invoice papers in
// memory (never in the stored options).
void apply_half_page_answer(core::CustOptions& options, bool half_page);

// The layout, printer and paper of one job.
struct InvoiceJobChoice {
  std::string layout;  // in the folder invoices
  QString printer;     // as the options name it; empty: the default printer
  std::string paper;   // empty: the layout's own
};
// The VAT invoice prints in the layout of the options (invoice1..4), the
// central-sales-tax invoice in invoice_cst, the agent invoice in
// invoice4_CA; each on the printer and paper of the bill's kind.
InvoiceJobChoice choose_invoice_job(const core::CustOptions& options, int kind, InvoiceOutput output,
                                    InvoiceKind invoice = InvoiceKind::Vat);

// The printers a job may go to (the window passes the system's).
struct PrinterList {
  QStringList installed;
  QString default_printer;
};

// The printer a job goes to: the one named, else the default printer. A
// named printer that is not installed, or no printer at all, is refused
// with the text to show.
core::Outcome resolve_printer(const QString& wanted, const PrinterList& printers, QString& resolved);

// The job's rows, read in `tx`. Throws report::ReportError when the layout
// is missing or does not read.
report::ReportData prepare_invoice_print(pqxx::transaction_base& tx, const PrintState& state, InvoiceOutput output,
                                         const core::CustOptions& options,
                                         const std::filesystem::path& reports_dir = report::default_reports_dir());

// The same with the layout already read: the one choose_invoice_job names,
// as load_report reads it (a run of bills reads each layout once).
report::ReportData prepare_invoice_print(pqxx::transaction_base& tx, const PrintState& state, InvoiceOutput output,
                                         const core::CustOptions& options, report::ReportDefinition layout);

// Where a finished job goes: the preview, or `printer` (resolved) for one copy.
using InvoiceSink = std::function<void(report::ReportData data, InvoiceOutput output, const QString& printer)>;

// The whole print of the bill of `state` (nothing when it is empty). A
// missing layout or printer, a read that fails and a sink that throws are
// refused with their notice; nothing is sent then.
core::Outcome print_invoice(pqxx::connection& conn, const PrintState& state, InvoiceOutput output,
                            const core::CustOptions& options, const InvoiceSink& sink, const PrinterList& printers,
                            const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::sale
