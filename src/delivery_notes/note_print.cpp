// Printing delivery notes; see note_print.h.
#include "delivery_notes/note_print.h"

#include <algorithm>

namespace pelm::delivery {

// Case and outer spaces do not matter, so " Ten_By_Four " passes; choose_note_print stores the
// name trimmed and in lower case as well.
bool is_note_paper(const QString& paper) {
  const QString p = paper.trimmed().toLower();
  return p == "eight_by_three" || p == "eight_by_four" || p == "ten_by_three" || p == "ten_by_four" ||
         p == "twelve_by_four";
}

NotePrintChoice choose_note_print(const core::CustOptions& options) {
  NotePrintChoice c;
  const int format = options.dc_format >= 1 && options.dc_format <= 4 ? options.dc_format : 1;
  // Format 1 has no digit in its layout name: 3 gives "invdc3", while 1, 0 or 7 give "invdc".
  c.layout = format == 1 ? "invdc" : "invdc" + std::to_string(format);
  if (is_note_paper(options.dc_paper)) c.paper = options.dc_paper.trimmed().toLower().toStdString();
  c.copies = std::max(1, options.dc_copies);
  c.printer = options.dc_printer;
  return c;
}

NotePrintChoice check_list_print(const core::CustOptions& options) {
  // Starting from the ordinary choice keeps its paper and printer; only layout and copies are
  // fixed.
  NotePrintChoice c = choose_note_print(options);
  c.layout = "invdc";
  c.copies = 1;
  return c;
}

report::ReportData prepare_note_print(pqxx::transaction_base& tx, const NotePrintChoice& choice, const NoteKey& key,
                                      const std::filesystem::path& reports_dir) {
  return prepare_note_print(tx, choice, key, report::load_report("invoices", choice.layout, false, reports_dir));
}

report::ReportData prepare_note_print(pqxx::transaction_base& tx, const NotePrintChoice& choice, const NoteKey& key,
                                      report::ReportDefinition layout) {
  // The layout is this function's own object, so changing its paper leaves a caller's copy as it
  // was.
  if (!choice.paper.empty()) layout.paper = choice.paper;
  report::ReportJob job(std::move(layout));
  // For VNO 512 the selection reads "{bills.vno}=512".
  job.set_selection("{" + key.field + "}=" + std::to_string(key.value));
  return job.fetch(tx);
}

}  // namespace pelm::delivery
