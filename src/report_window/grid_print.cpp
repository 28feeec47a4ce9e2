// Grids read for printing; see grid_print.h.
#include "report_window/grid_print.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

namespace pelm::report_window {

GridReport grid_of(const QTableWidget* table, const std::string& title, const std::set<int>& totals) {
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
  for (int r = 0; r < table->rowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c : shown) {
      const QTableWidgetItem* item = table->item(r, c);
      cells.push_back(item ? item->text().toStdString() : std::string());
    }
    g.rows.push_back(std::move(cells));
  }
  return g;
}

}  // namespace pelm::report_window
