// Printing a debit note; see debit_print.h.
#include "debit_notes/debit_print.h"

namespace pelm::debit {

DebitPrintChoice choose_debit_print(const DebitKind& kind, const core::CustOptions& options) {
  DebitPrintChoice c;
  // A count of 0 or below still gives one copy, for the agent window too, since this is set before
  // its early return.
  c.copies = std::max(1, options.db_no_copies);
  if (kind.trade == Trade::Agent) {
    c.layout = "debit_note";
    c.paper = "eight_by_six";
    return c;
  }
  // A format outside 1 to 4 prints the first layout.
  const int format = options.db_format >= 1 && options.db_format <= 4 ? options.db_format : 1;
  // The first layout's name carries no number: format 1 gives debit_note, format 3 gives
  // debit_note3, and a 7 has already become 1.
  c.layout = format == 1 ? "debit_note" : "debit_note" + std::to_string(format);
  const std::string paper = options.db_paper.trimmed().toLower().toStdString();
  if (paper == "ten_by_twelve" || paper == "ten_by_six" || paper == "eight_by_twelve" || paper == "eight_by_six")
    c.paper = paper;
  return c;
}

report::ReportData prepare_debit_note_print(pqxx::transaction_base& tx, const DebitPrintChoice& choice, int vno,
                                            const std::filesystem::path& reports_dir) {
  report::ReportDefinition def = report::load_report("invoices", choice.layout, false, reports_dir);
  // The paper must be set before the definition is moved into the job; an empty choice keeps the
  // layout's own.
  if (!choice.paper.empty()) def.paper = choice.paper;
  report::ReportJob job(std::move(def));
  job.set_selection("{bills.vno}=" + std::to_string(vno));
  return job.fetch(tx);
}

}  // namespace pelm::debit
