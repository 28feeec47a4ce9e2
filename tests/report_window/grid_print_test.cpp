// Grids read from a QTableWidget for printing: the header's headings and
// widths, hidden columns left out, totals set to the right, and a grid's own
// heading rows with merged cells.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTableWidget>

#include "report_window/grid_print.h"

namespace pelm::report_window {
namespace {

void put(QTableWidget& t, int r, int c, const char* text) { t.setItem(r, c, new QTableWidgetItem(text)); }

TEST(GridPrint, TheHeaderGivesTheHeadingsAndHiddenColumnsAreLeftOut) {
  QTableWidget t(2, 4);
  t.setHorizontalHeaderLabels({"Product", "Code", "Min Stk", "Short"});
  const int char_width = QFontMetrics(t.font()).horizontalAdvance(QLatin1Char('0'));
  t.setColumnWidth(0, 20 * char_width);
  t.setColumnWidth(2, 2 * char_width);  // narrower than its heading
  t.setColumnWidth(3, 9 * char_width);
  t.setColumnHidden(1, true);
  put(t, 0, 0, "ALPHA TAB");
  put(t, 0, 1, "101");
  put(t, 0, 2, "10");
  put(t, 0, 3, "42");
  put(t, 1, 0, "BETA");  // the rest empty

  const GridReport g = grid_of(&t, "Min Max Stock", {3});
  EXPECT_EQ(g.title, "Min Max Stock");
  EXPECT_TRUE(g.headings.empty());
  ASSERT_EQ(g.columns.size(), 3u);
  EXPECT_EQ(g.columns[0].heading, "Product");
  EXPECT_EQ(g.columns[0].width, 20);
  EXPECT_EQ(g.columns[1].heading, "Min Stk");
  EXPECT_EQ(g.columns[1].width, 8);  // the heading and a gap
  EXPECT_FALSE(g.columns[1].total);
  EXPECT_EQ(g.columns[1].align, report::Align::Left);
  EXPECT_TRUE(g.columns[2].total);
  EXPECT_EQ(g.columns[2].align, report::Align::Right);
  using Cells = std::vector<std::string>;
  ASSERT_EQ(g.rows.size(), 2u);
  EXPECT_EQ(g.rows[0], (Cells{"ALPHA TAB", "10", "42"}));
  EXPECT_EQ(g.rows[1], (Cells{"BETA", "", ""}));
}

TEST(GridPrint, HeadingRowsKeepTheirMergedCellsOverTheShownColumns) {
  // Two accounts of three columns under merged names, the second with a
  // hidden column, then a totals column; two heading rows, two rows.
  QTableWidget t(4, 8);
  const char* names[] = {"", "APEX", "", "", "CITY", "", "", "Totals"};
  const char* kinds[] = {"", "SQ", "FQ", "Value", "SQ", "FQ", "Value", ""};
  for (int c = 0; c < 8; ++c) {
    put(t, 0, c, names[c]);
    put(t, 1, c, kinds[c]);
    put(t, 2, c, std::to_string(c).c_str());
  }
  put(t, 3, 0, "Totals");
  t.setSpan(0, 1, 1, 3);
  t.setSpan(0, 4, 1, 3);
  t.setColumnHidden(5, true);

  const GridReport g = grid_of(&t, "Cross tab", {}, 2);
  ASSERT_EQ(g.columns.size(), 7u);
  ASSERT_EQ(g.headings.size(), 2u);
  const auto& top = g.headings[0];
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0].text, "");
  EXPECT_EQ(top[0].span, 1);
  EXPECT_EQ(top[1].text, "APEX");
  EXPECT_EQ(top[1].span, 3);
  EXPECT_EQ(top[2].text, "CITY");
  EXPECT_EQ(top[2].span, 2);  // its hidden column left out
  EXPECT_EQ(top[3].text, "Totals");
  ASSERT_EQ(g.headings[1].size(), 7u);
  EXPECT_EQ(g.headings[1][4].text, "SQ");
  EXPECT_EQ(g.headings[1][5].text, "Value");
  using Cells = std::vector<std::string>;
  ASSERT_EQ(g.rows.size(), 2u);
  EXPECT_EQ(g.rows[0], (Cells{"0", "1", "2", "3", "4", "6", "7"}));
  EXPECT_EQ(g.rows[1][0], "Totals");

  // A grid shorter than its heading rows has headings and no rows.
  t.setRowCount(1);
  const GridReport only = grid_of(&t, "Cross tab", {}, 2);
  EXPECT_EQ(only.headings.size(), 1u);
  EXPECT_TRUE(only.rows.empty());
}

}  // namespace
}  // namespace pelm::report_window
