// Sending a report to a printer: its exact paper as the job's page size,
// the number of copies, nothing changed in the printer's own settings.
#pragma once

#include <QPrinter>
#include <QString>

#include "platform/report/report_job.h"

namespace pelm::report {

// Prints on `printer_name` (the default printer when empty). Throws
// ReportError when the printer cannot be opened.
void print_report(const ReportData& data, const QString& printer_name, int copies);

// The same on a printer the caller has set up (the preview's print dialog, tests).
void print_report(const ReportData& data, QPrinter& printer, int copies);

}  // namespace pelm::report
