// A grid on screen printed through the report engine: its headings, column
// widths and cells become a report that goes to the preview, a printer or a
// PDF file like any report file's rows. The windows that show a list in a
// grid (minimum stock, the stockist cross tab) print it this way instead of
// drawing the grid themselves.
//
// A grid prints in one of two ways:
// - whole: every column on every page, one report column each, the font made
//   smaller where the paper needs it; a column may be summed on the last line;
// - in slices (`slice_width` set): a grid wider than that many characters is
//   cut into slices of columns printed one after the other, each from a new
//   page; every slice repeats the first column (the rows' key) and the
//   heading rows over its own columns, and a merged heading is never cut
//   between two slices.
// Either way the grid may have heading rows of its own, with merged cells
// (`headings`); without them the columns' headings make one heading row.
//
//   GridReport g{"Min Max Stock", "ACME LABS", "ten_by_twelve"};
//   g.columns = {{"Product", 30}, {"Min Stk", 8, report::Align::Right}};
//   g.rows = {{"ALPHA TAB", "10"}};
//   report::ReportData data = grid_report(g, firm_name);
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/report/report_job.h"

namespace pelm::report_window {

struct GridColumn {
  std::string heading;
  int width = 10;  // characters
  report::Align align = report::Align::Left;
  bool total = false;  // summed on the last line (of each slice)
};

// A cell of a heading row, over `span` columns (a merged heading).
struct GridHeading {
  std::string text;
  int span = 1;
};

struct GridReport {
  std::string title;     // hd1, under the firm's name
  std::string subtitle;  // hd2 (empty: no line)
  std::string paper = "eight_by_twelve";
  std::vector<GridColumn> columns;
  // Heading rows, each left to right over the columns (the spans add up to
  // the columns; a row that falls short ends in blank headings). None: one
  // row of the columns' own headings.
  std::vector<std::vector<GridHeading>> headings;
  std::vector<std::vector<std::string>> rows;  // one text per column; a short row is padded with blanks
  int slice_width = 0;                          // characters a slice holds; 0: the grid printed whole
};

// The report of the grid: the firm, title and subtitle and the heading rows
// on every page, then the rows; a total line where a column asks for one
// (its cells read as numbers; text that is no number counts 0).
report::ReportData grid_report(const GridReport& grid, const QString& firm_name);

}  // namespace pelm::report_window
