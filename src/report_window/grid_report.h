// A grid on screen printed through the report engine: its headings, column
// widths and cells become a report (one detail line per grid row) that goes
// to the preview, a printer or a PDF file like any report file's rows. The
// windows that show a list in a grid (minimum stock, the sales cross tabs)
// print it this way instead of drawing the grid themselves.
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
  bool total = false;  // summed on the last line
};

struct GridReport {
  std::string title;     // hd1, under the firm's name
  std::string subtitle;  // hd2 (empty: no line)
  std::string paper = "eight_by_twelve";
  std::vector<GridColumn> columns;
  std::vector<std::vector<std::string>> rows;  // one text per column; a short row is padded with blanks
};

// The report of the grid: the firm, title and subtitle and the column
// headings on every page, the rows, and a total line when a column asks
// for one (its cells read as numbers; text that is no number counts 0).
report::ReportData grid_report(const GridReport& grid, const QString& firm_name);

}  // namespace pelm::report_window
