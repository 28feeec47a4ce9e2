// Continuous printing; see continuous_print.h.
#include "delivery_notes/continuous_print.h"

#include "core/shared/text_helpers.h"
#include "delivery_notes/note_print.h"
#include "sale_invoice/sale_bill_print.h"
#include "platform/db/retry.h"
#include "core/shared/read_failure.h"

namespace pelm::delivery {

using core::NoticeIcon;
using core::Outcome;

// Notes and invoices are found by separate queries, and both return one entry per document however
// many rows it has in bills. The ca_sale = 0 test is what keeps agent bills out, as they share the
// number columns.
std::vector<RunDocument> run_documents(pqxx::transaction_base& tx, RunKind kind, int from, int to) {
  std::vector<RunDocument> out;
  if (kind == RunKind::DeliveryNotes) {
    // By number alone: a note converted since still prints as a note.
    for (const auto& r : tx.exec_params(
             "select dn_no from bills where dn_no between $1 and $2 and ca_sale = 0 group by dn_no order by dn_no",
             from, to)) {
      // Only the number is filled for a note, since RunReader::read looks a note up by that alone.
      RunDocument d;
      d.number = r[0].as<int>();
      out.push_back(d);
    }
    return out;
  }
  const bool cash = kind == RunKind::CashBills;
  // A column name cannot be bound as a parameter, so one of two fixed names is put into the query
  // text.
  const std::string number = cash ? "inv_no_cash" : "inv_no_credit";
  // Grouping by vno folds a bill's rows into one. The max calls pick a single value for each bill,
  // and one row with tax_type 6 is enough to make it a central-sales-tax bill. Sorting goes by the
  // number, the second column, then by vno where numbers are equal.
  for (const auto& r : tx.exec_params(
           "select vno, max(" + number + "), max(cuscode), max(inv_date), bool_or(tax_type = 6) from bills "
           "where op = $1 and ca_sale = 0 and unsaved = 0 and " + number + " between $2 and $3 "
           "group by vno order by 2, vno",
           cash ? core::kBillCash : core::kBillCredit, from, to)) {
    RunDocument d;
    d.vno = r[0].as<int>();
    d.number = r[1].as<int>();
    d.party = r[2].as<int>();
    d.date = core::date_of(r[3]);
    d.kind = cash ? core::kBillCash : core::kBillCredit;
    d.invoice = r[4].as<bool>() ? sale::InvoiceKind::CentralSalesTax : sale::InvoiceKind::Vat;
    out.push_back(d);
  }
  return out;
}

// The notes case breaks out to the last return, so the function has a result on every path.
QString nothing_found_text(RunKind kind) {
  switch (kind) {
    case RunKind::CashBills: return "No Cash Invoices were found in the specified range.";
    case RunKind::CreditBills: return "No Credit Invoices were found in the specified range.";
    case RunKind::DeliveryNotes: break;
  }
  return "No Delivery Notes were found in the specified range.";
}

// Works on a copy, so the caller's options keep their papers. A blank paper changes nothing.
core::CustOptions run_options(const core::CustOptions& options, const QString& paper) {
  core::CustOptions o = options;
  if (!paper.trimmed().isEmpty()) o.cash_paper = o.cr_paper = paper.trimmed();
  return o;
}

// Loads no layout yet; each is read when the first document needs it.
RunReader::RunReader(RunKind kind, core::CustOptions options, std::filesystem::path reports_dir)
    : kind_(kind), options_(std::move(options)), reports_dir_(std::move(reports_dir)) {}

// load_report throws before anything is stored, so a failed layout is tried again at the next
// request. The returned reference stays valid when more layouts are added, because std::map does
// not move its elements.
const report::ReportDefinition& RunReader::layout(const std::string& name) {
  auto found = layouts_.find(name);
  if (found == layouts_.end())
    found = layouts_.emplace(name, report::load_report("invoices", name, false, reports_dir_)).first;
  return found->second;
}

// Picks the layout for this one document, as a run of invoices can mix ordinary and
// central-sales-tax bills. The options must already carry the run's paper, since the layout is
// chosen from them.
report::ReportData RunReader::read(pqxx::transaction_base& tx, const RunDocument& doc) {
  if (kind_ == RunKind::DeliveryNotes) {
    const NotePrintChoice choice = choose_note_print(options_);
    return prepare_note_print(tx, choice, NoteKey::by_number(doc.number), layout(choice.layout));
  }
  const sale::PrintState state{doc.vno, doc.kind, doc.party, doc.date, doc.invoice};
  const sale::InvoiceJobChoice choice =
      sale::choose_invoice_job(options_, doc.kind, sale::InvoiceOutput::Printer, doc.invoice);
  return sale::prepare_invoice_print(tx, state, sale::InvoiceOutput::Printer, options_, layout(choice.layout));
}

// Fixes the list of documents first, then takes each through the same steps: resolve the printer,
// read the rows, hand them to the sink. The first failure returns at once, with the outcome set
// and the counts so far.
RunResult print_run(pqxx::connection& conn, RunKind kind, int from, int to, const QString& paper,
                    const core::CustOptions& options, const RunSink& sink, const sale::PrinterList& printers,
                    const std::filesystem::path& reports_dir) {
  RunResult result;
  const core::CustOptions opts = run_options(options, paper);
  std::vector<RunDocument> docs;
  try {
    // This transaction covers the list only and ends with the try block; each document is read
    // later in one of its own.
    db::BoundedRead tx(conn);
    docs = run_documents(tx, kind, from, to);
  } catch (const std::exception& e) {
    auto told = core::read_failure("Pelm : ERROR", "THE DOCUMENTS COULD NOT BE READ.", e);
    told.focus = "Text1";
    result.outcome = Outcome::refused(told);
    return result;
  }
  result.found = static_cast<int>(docs.size());
  if (docs.empty()) {
    result.outcome =
        Outcome::refused({"Pelm : DATA NOT FOUND", nothing_found_text(kind), NoticeIcon::Information, "Text1"});
    return result;
  }
  RunReader reader(kind, opts, reports_dir);
  for (const RunDocument& doc : docs) {
    const QString name = kind == RunKind::DeliveryNotes ? QString("DELIVERY NOTE %1").arg(doc.number)
                         : kind == RunKind::CashBills   ? QString("CASH INVOICE %1").arg(doc.number)
                                                        : QString("CREDIT INVOICE %1").arg(doc.number);
    // Captures by reference, so the message uses the count at the moment of failure: if the third
    // of five documents fails, it ends with "2 OF 5 PRINTED."
    auto stop = [&](const QString& why, const QString& details) {
      result.outcome = Outcome::refused({"Pelm : ERROR",
                                         name + " COULD NOT BE PRINTED: " + why + QString("\n%1 OF %2 PRINTED.")
                                                                                    .arg(result.printed)
                                                                                    .arg(result.found),
                                         NoticeIcon::Critical, "Command1", details});
    };
    QString wanted;
    int copies = 1;
    if (kind == RunKind::DeliveryNotes) {
      // RunReader::read makes the same choice from the same options, so the printer and copies
      // here belong to the layout used there.
      const NotePrintChoice c = choose_note_print(opts);
      wanted = c.printer;
      copies = c.copies;
    } else {
      wanted = sale::choose_invoice_job(opts, doc.kind, sale::InvoiceOutput::Printer, doc.invoice).printer;
    }
    QString printer;
    // Resolved before the document is read, so an unusable printer stops the run without a fetch.
    const Outcome found = sale::resolve_printer(wanted, printers, printer);
    if (!found.ok) {
      stop(found.notice->text, {});
      return result;
    }
    try {
      report::ReportData data;
      {
        db::BoundedRead tx(conn);
        data = reader.read(tx, doc);
      }
      // Called after the read transaction has ended, so a slow printer does not keep it open.
      sink(std::move(data), printer, copies);
    } catch (const report::ReportError& e) {
      // A layout error gives its own text as the reason; other exceptions go through read_failure,
      // which supplies text and details.
      stop(QString::fromStdString(e.what()), {});
      return result;
    } catch (const std::exception& e) {
      const auto told = core::read_failure({}, "THE PRINT FAILED.", e);
      stop(told.text, told.details);
      return result;
    }
    // Reached only once the sink has returned without an exception, so a failed document is not
    // counted.
    ++result.printed;
  }
  result.outcome = Outcome::success();
  return result;
}

}  // namespace pelm::delivery
