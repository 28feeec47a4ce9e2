// Printer output; see printer_output.h.
#include "platform/report/printer_output.h"

#include "platform/report/pdf_output.h"

namespace pelm::report {

// A count of zero or less prints one copy. Full page puts the origin at the paper's edge instead
// of the printable area; all of this is set before paint_report starts the job.
void print_report(const ReportData& data, QPrinter& printer, int copies) {
  printer.setCopyCount(std::max(1, copies));
  printer.setFullPage(true);
  printer.setDocName(QString::fromStdString(data.definition.name));
  paint_report(data, printer);
}

void print_report(const ReportData& data, const QString& printer_name, int copies) {
  QPrinter printer(QPrinter::HighResolution);
  if (!printer_name.isEmpty()) printer.setPrinterName(printer_name);
  // Checked after the name is set, so that it judges the printer asked for.
  if (!printer.isValid()) throw ReportError("The printer " + printer_name.toStdString() + " cannot be used");
  print_report(data, printer, copies);
}

}  // namespace pelm::report
