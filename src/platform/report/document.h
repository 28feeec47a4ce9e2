// A report laid out into pages: what the draft text, PDF, printer and
// preview outputs draw. Page headers and footers are on every page, with
// the page numbers filled in; the body holds the report header, group
// headers and footers with their totals, detail lines and grand totals.
#pragma once

#include <string>
#include <vector>

#include "platform/report/report_job.h"

namespace pelm::report {

struct Cell {
  std::string text;
  int column = 0;  // first column
  int span = 1;    // columns covered
  Align align = Align::Left;
};

struct Line {
  LineKind kind = LineKind::Text;
  bool bold = false;
  char rule = '-';
  std::vector<Cell> cells;  // a Text line has one cell over all columns
};

struct Page {
  std::vector<Line> header, body, footer;
};

struct Document {
  ReportDefinition definition;  // columns, paper and font
  std::vector<Page> pages;      // at least one
};

// Lays the data out with `lines_per_page` lines on a page, headers and
// footers included (at least one body line a page is kept).
Document lay_out(const ReportData& data, int lines_per_page);

}  // namespace pelm::report
