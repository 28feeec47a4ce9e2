// Printing the bill an invoice window saved last; see invoice_print.h.
#include "sale_invoice/invoice_print.h"

#include "platform/print/printers.h"
#include "sale_invoice/sale_bill_print.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::sale {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;

// Retail jobs are untouched by the answer, since choose_invoice_job gives them kRetailPaper
// without reading these two fields.
void apply_half_page_answer(core::CustOptions& options, bool half_page) {
  options.cash_paper = options.cr_paper = half_page ? kHalfPagePaper : kFullPagePaper;
}

InvoiceJobChoice choose_invoice_job(const core::CustOptions& options, int kind, InvoiceOutput output,
                                    InvoiceKind invoice) {
  // Any kind other than kBillCash takes the credit printer and paper, the 0 of an unsaved state
  // included.
  const bool cash = kind == core::kBillCash;
  InvoiceJobChoice c;
  c.printer = cash ? options.cash_printer : options.cr_printer;
  if (output == InvoiceOutput::Retail) {
    c.layout = "retail";
    c.paper = kRetailPaper;
  } else {
    // With bill_format 3 the VAT invoice's layout is "invoice3"; the other two kinds ignore the
    // option.
    c.layout = invoice == InvoiceKind::CentralSalesTax ? "invoice_cst"
               : invoice == InvoiceKind::Agent         ? "invoice4_CA"
                                                       : "invoice" + std::to_string(options.bill_format);
    // The agent invoice always takes the ten by twelve form.
    const QString& paper = invoice == InvoiceKind::Agent ? QString(kFullPagePaper)
                           : cash                        ? options.cash_paper
                                                         : options.cr_paper;
    // A name that is_invoice_paper rejects leaves c.paper empty, so prepare_invoice_print keeps
    // the layout's own paper. An accepted one is stored trimmed and in lower case.
    if (core::is_invoice_paper(paper)) c.paper = paper.trimmed().toLower().toStdString();
  }
  return c;
}

Outcome resolve_printer(const QString& wanted, const PrinterList& printers, QString& resolved) {
  // A name of blanks counts as none and falls to the default printer. The result is written even
  // when the job is then refused, so callers look at the outcome first.
  resolved = wanted.trimmed();
  if (resolved.isEmpty()) resolved = printers.default_printer;
  if (resolved.isEmpty())
    return Outcome::refused({"Pelm : ERROR", print::kNoPrinterText, NoticeIcon::Critical, "combo_accounts"});
  // The default printer must pass this test too. The comparison is case-sensitive.
  if (!printers.installed.contains(resolved))
    return Outcome::refused(
        {"Pelm : ERROR", "PRINTER NOT FOUND : " + resolved, NoticeIcon::Critical, "combo_accounts"});
  return Outcome::success();
}

report::ReportData prepare_invoice_print(pqxx::transaction_base& tx, const PrintState& state, InvoiceOutput output,
                                         const core::CustOptions& options,
                                         const std::filesystem::path& reports_dir) {
  // The overload called below chooses the job again from the same arguments, so layout and paper
  // belong to one choice.
  const InvoiceJobChoice choice = choose_invoice_job(options, state.kind, output, state.invoice);
  return prepare_invoice_print(tx, state, output, options,
                               report::load_report("invoices", choice.layout, false, reports_dir));
}

report::ReportData prepare_invoice_print(pqxx::transaction_base& tx, const PrintState& state, InvoiceOutput output,
                                         const core::CustOptions& options, report::ReportDefinition layout) {
  const InvoiceJobChoice choice = choose_invoice_job(options, state.kind, output, state.invoice);
  // The paper has to be set before the layout is moved into the job.
  if (!choice.paper.empty()) layout.paper = choice.paper;
  return core::sale_bill_job(tx, std::move(layout), state.vno, state.kind, state.party, state.next_day(),
                             kind_config(state.invoice).accounts)
      .fetch(tx);
}

Outcome print_invoice(pqxx::connection& conn, const PrintState& state, InvoiceOutput output,
                      const core::CustOptions& options, const InvoiceSink& sink, const PrinterList& printers,
                      const std::filesystem::path& reports_dir) {
  if (state.empty()) return Outcome::success();
  try {
    QString printer;
    // The printer is settled before anything is read, so a missing one is refused without a query.
    // Preview and retail jobs hand the sink an empty printer name.
    if (output == InvoiceOutput::Printer) {
      const Outcome found = resolve_printer(choose_invoice_job(options, state.kind, output, state.invoice).printer, printers,
                                           printer);
      if (!found.ok) return found;
    }
    report::ReportData data;
    {
      // The inner block ends the read before the sink runs, so a slow printer or an open preview
      // does not keep the transaction open; the data is declared outside it to outlive it.
      db::BoundedRead tx(conn);
      data = prepare_invoice_print(tx, state, output, options, reports_dir);
    }
    sink(std::move(data), output, printer);
    return Outcome::success();
  } catch (const report::ReportError& e) {
    // A layout error shows its own text, while other exceptions get the general one below.
    // Handlers are tried in order, so this one has to stand before std::exception.
    return Outcome::refused({"Pelm : ERROR", QString::fromStdString(e.what()), NoticeIcon::Critical, "combo_accounts"});
  } catch (const std::exception& e) {
    auto told = core::read_failure("Pelm : ERROR", "THE INVOICE COULD NOT BE PRINTED.", e);
    told.focus = "combo_accounts";
    return Outcome::refused(told);
  }
}

}  // namespace pelm::sale
