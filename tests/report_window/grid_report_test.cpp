// Grids printed through the report engine: a whole grid with its headings,
// rows and totals; a grid in slices that keep merged headings together and
// repeat the rows' key and the heading rows; merged headings over a whole
// grid. Read back as draft text or as the rows handed to the engine.
#include <gtest/gtest.h>

#include <string>

#include "platform/report/text_output.h"
#include "report_window/grid_report.h"

namespace pelm::report_window {
namespace {

using report::Align;

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(GridReport, AWholeGridPrintsItsHeadingsRowsAndTotals) {
  GridReport g;
  g.title = "Min Max Stock";
  g.subtitle = "ACME | {LABS}";
  g.columns = {{"Product", 12}, {"Short", 6, Align::Right, true}};
  g.rows = {{"ALPHA TAB", "42"}, {"BETA", "x"}, {"GAMMA", "-2.5"}};
  const report::ReportData data = grid_report(g, "PELM TEST TRADERS");
  const std::string text = report::draft_text(data);
  EXPECT_NE(text.find("ACME | {LABS}"), std::string::npos) << text;
  EXPECT_NE(text.find("Product"), std::string::npos);
  EXPECT_NE(text.find("ALPHA TAB       42"), std::string::npos) << text;
  EXPECT_NE(text.find("GAMMA         -2.5"), std::string::npos) << text;
  EXPECT_NE(text.find("\n              39.5"), std::string::npos) << text;  // the total; "x" adds nothing
  EXPECT_EQ(data.rows.size(), 3u);
}

// Two accounts of three columns each under merged names, and a totals column.
GridReport accounts_grid() {
  GridReport g;
  g.title = "T";
  g.headings = {{{"", 1}, {"AAA", 3}, {"BBB", 3}, {"Totals", 1}},
                {{"", 1}, {"SQ", 1}, {"FQ", 1}, {"Value", 1}, {"SQ", 1}, {"FQ", 1}, {"Value", 1}, {"", 1}}};
  g.rows = {{"ALPHA", "1", "2", "3.00", "4", "5", "6.00", "9.00"}};
  const int widths[] = {10, 4, 4, 8, 4, 4, 8, 8};
  for (int w : widths) g.columns.push_back({"", w, Align::Right});
  g.columns[0].align = Align::Left;
  return g;
}

TEST(GridReport, SlicesKeepMergedHeadingsTogetherAndRepeatTheFirstColumn) {
  GridReport g = accounts_grid();
  g.paper = "fourteen_by_twelve";
  // 10 + 3 blocks: each account block is 19 wide, so 30 characters hold one block a slice.
  g.slice_width = 30;
  const auto data = grid_report(g, "FIRM");
  ASSERT_EQ(data.rows.size(), 3u);
  EXPECT_EQ(*data.rows[0][3], "ALPHA         1    2     3.00");
  EXPECT_EQ(*data.rows[1][3], "ALPHA         4    5     6.00");
  EXPECT_EQ(*data.rows[2][3], "ALPHA          9.00");
  EXPECT_NE(data.rows[1][1]->find("BBB"), std::string::npos);
  EXPECT_EQ(data.rows[1][1]->find("AAA"), std::string::npos);
  // Each slice from a new page under both heading rows; a heading over one
  // column ends where the column's figures end.
  const std::string text = report::draft_text(data);
  EXPECT_EQ(count_of(text, "Page 3 of 3"), 1u) << text;
  EXPECT_EQ(count_of(text, "\n             SQ   FQ    Value\n"), 2u) << text;
}

TEST(GridReport, APlainGridInSlicesRepeatsItsKeyAndTotalsEachSlice) {
  GridReport g;
  g.title = "Stock";
  g.subtitle = "ACME LABS";
  g.columns = {{"Product", 10}, {"Min", 6, Align::Right, true}, {"Max", 6, Align::Right, true}, {"Note", 6}};
  g.rows = {{"ALPHA", "10", "2.5", "call"}, {"BETA", "x", "4", ""}, {"GAMMA", "5"}};
  // Key 10 + 7 a column: 20 characters hold one column a slice.
  g.slice_width = 20;
  const auto data = grid_report(g, "FIRM");
  const std::string text = report::draft_text(data);
  ASSERT_EQ(data.rows.size(), 9u);
  EXPECT_EQ(count_of(text, "ACME LABS"), 3u) << text;  // the subtitle heads every page
  EXPECT_EQ(count_of(text, "Product"), 3u);
  // Figures and their headings to the right, ending in line.
  EXPECT_NE(text.find("\nProduct       Min\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nProduct       Max\n"), std::string::npos);
  EXPECT_NE(text.find("\nALPHA          10\n"), std::string::npos);
  EXPECT_NE(text.find("\nBETA            x\n"), std::string::npos);  // "x" prints as it stands
  EXPECT_NE(text.find("\nGAMMA\n"), std::string::npos);              // a short row ends in blanks
  EXPECT_NE(text.find("\nALPHA      call\n"), std::string::npos);
  // Each slice ends in the totals of its own columns, in their decimals; a
  // column without a total ends blank.
  EXPECT_NE(text.find("\nGAMMA           5\n====================\n               15\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nGAMMA\n====================\n              6.5\n"), std::string::npos) << text;
  EXPECT_EQ(count_of(text, "===================="), 3u);
}

TEST(GridReport, MergedHeadingsOverAWholeGridSpanTheirColumns) {
  GridReport g = accounts_grid();
  // A row that covers too many columns is cut at the last; one that covers
  // too few ends in blank headings.
  g.headings.push_back({{"ALL OF THEM", 12}});
  g.headings.push_back({{"KEY", 1}, {"FIRST", 2}});
  const auto data = grid_report(g, "FIRM");
  const std::string text = report::draft_text(data);
  // AAA and BBB centred over their three columns (16 characters, from the
  // 11th and the 27th); a heading over one column takes the column's side.
  EXPECT_NE(text.find("\n                AAA             BBB         Totals\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n            SQ  FQ   Value  SQ  FQ   Value\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n                   ALL OF THEM\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nKEY        FIRST\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nALPHA        1   2    3.00   4   5    6.00    9.00\n"), std::string::npos) << text;
}

TEST(GridReport, AHeadingOverManyColumnsIsCentredOverAllOfThem) {
  GridReport g;
  g.columns.assign(120, GridColumn{"", 1});
  g.headings = {{{"ALL", 120}}};
  g.rows = {std::vector<std::string>(120, "x")};
  const std::string text = report::draft_text(grid_report(g, "FIRM"));
  EXPECT_NE(text.find("\n" + std::string(58, ' ') + "ALL\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n" + std::string(120, 'x') + "\n"), std::string::npos);
}

}  // namespace
}  // namespace pelm::report_window
