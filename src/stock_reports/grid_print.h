// The print of a grid as the screen shows it: its fixed header rows (merged
// cells included) and its rows, laid out as a report in a monospaced font
// and sent to the preview, a printer or a PDF like any report. A grid wider
// than the paper is printed in slices across pages: every slice repeats
// the first column (the rows' headings) and the header rows of its own
// columns, and a merged header cell is never cut between two slices.
#pragma once

#include <string>
#include <vector>

#include "platform/report/report_job.h"

namespace pelm::stock_reports {

struct GridHeaderCell {
  std::string text;
  int span = 1;  // columns covered (a merged cell)
};

struct PrintedGrid {
  std::string title;  // the line under the firm's name
  std::vector<std::vector<GridHeaderCell>> header;  // fixed rows, left to right, spans covering every column
  std::vector<std::vector<std::string>> rows;       // one text per column
  std::vector<int> widths;                          // characters per column
  std::vector<bool> right;                          // a column whose texts are set to the right
};

// The grid as a report on `paper`, slices at most `line_width` characters
// wide. `firm` heads every page.
report::ReportData grid_report(const PrintedGrid& grid, const std::string& firm, const std::string& paper = "fourteen_by_twelve",
                               int line_width = 170);

}  // namespace pelm::stock_reports
