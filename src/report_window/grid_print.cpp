// Grids read for printing; see grid_print.h.
#include "report_window/grid_print.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace pelm::report_window {
namespace {

std::string text_of(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text().toStdString() : std::string();
}

}  // namespace

GridReport grid_of(const QTableWidget* table, const std::string& title, const std::set<int>& totals,
                   int heading_rows) {
  GridReport g;
  g.title = title;
  const int char_width = std::max(1, QFontMetrics(table->font()).horizontalAdvance(QLatin1Char('0')));
  std::vector<int> shown;
  for (int c = 0; c < table->columnCount(); ++c) {
    if (table->isColumnHidden(c) || table->columnWidth(c) == 0) continue;
    shown.push_back(c);
    const QTableWidgetItem* h = table->horizontalHeaderItem(c);
    GridColumn col;
    col.heading = h ? h->text().toStdString() : std::string();
    // One character more than the heading: a column keeps a gap before the next.
    col.width = std::max<int>(static_cast<int>(col.heading.size()) + 1, table->columnWidth(c) / char_width);
    col.total = totals.count(c) > 0;
    // Figures line up on the right, as the grid shows them.
    if (col.total) col.align = report::Align::Right;
    g.columns.push_back(col);
  }
  const int first_row = std::clamp(heading_rows, 0, table->rowCount());
  for (int r = 0; r < first_row; ++r) {
    // A merged cell spans the shown columns it covers; one that covers none is left out.
    std::vector<GridHeading> line;
    for (int c = 0; c < table->columnCount();) {
      const int span = std::max(1, table->columnSpan(r, c));
      const auto covered = std::count_if(shown.begin(), shown.end(), [&](int s) { return s >= c && s < c + span; });
      if (covered) line.push_back({text_of(table, r, c), static_cast<int>(covered)});
      c += span;
    }
    g.headings.push_back(std::move(line));
  }
  for (int r = first_row; r < table->rowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c : shown) cells.push_back(text_of(table, r, c));
    g.rows.push_back(std::move(cells));
  }
  return g;
}

}  // namespace pelm::report_window
