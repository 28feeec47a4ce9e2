// Draft output: a monospaced text of the report for dot-matrix printers
// (and the draft preview). Each page is exactly its lines: the page header,
// the body, blank lines down to the page footer, the footer; pages are
// separated by a form feed.
#pragma once

#include <string>

#include "platform/report/document.h"

namespace pelm::report {

// The report's own `lines`, else its paper height at 6 lines an inch.
int draft_lines_per_page(const ReportDefinition& definition);

std::string render_text(const Document& document, int lines_per_page);

// render_text of the report laid out at the draft page length.
std::string draft_text(const ReportData& data);

}  // namespace pelm::report
