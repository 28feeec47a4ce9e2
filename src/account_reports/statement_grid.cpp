// Grids of the statements; see statement_grid.h.
#include "account_reports/statement_grid.h"

#include <QFont>
#include <QHeaderView>

#include "core/shared/grids.h"

namespace pelm::account_reports {
namespace {

// Builds the read-only tables of a statement and paints the rows of a side, or its closing lines,
// into them. A table row has the same index as its entry in side.rows, and folding relies on this:
// a press passes the row number to the side's toggle, after which the whole side is painted again.
// The fold state lives in the side, and the grid just mirrors it.
constexpr int kColumns = 10;

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(align);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// An absent amount gives a blank cell, not 0.00; the empty closing lines depend on this.
QString amount_text(const std::optional<Money>& m) {
  return m ? QString::fromStdString(m->to_string(2)) : QString();
}

QTableWidget* make_grid(const QString& name, QWidget* parent) {
  auto* g = new QTableWidget(0, kColumns, parent);
  g->setObjectName(name);
  g->horizontalHeader()->setVisible(false);
  g->verticalHeader()->setVisible(false);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 4; c < kColumns; ++c) g->setColumnHidden(c, true);
  core::keep_columns_readable(g, {250, 4000, 1100, 1950});
  return g;
}

}  // namespace

QTableWidget* make_side_grid(const QString& name, QWidget* parent) { return make_grid(name, parent); }

QTableWidget* make_closing_grid(const QString& name, QWidget* parent) {
  auto* g = make_grid(name, parent);
  g->setMaximumHeight(100);
  return g;
}

// Removing the rows deletes their items, while the columns and their hidden state stay for the
// next fill.
void clear_grid(QTableWidget* grid) { grid->setRowCount(0); }

void show_side(QTableWidget* grid, const Side& side) {
  grid->setUpdatesEnabled(false);
  // The row count comes first because setItem has no effect on a row that does not exist. On a
  // repaint setItem deletes the item it replaces.
  grid->setRowCount(static_cast<int>(side.rows.size()));
  for (int i = 0; i < static_cast<int>(side.rows.size()); ++i) {
    const SideRow& r = side.rows[i];
    grid->setItem(i, 0, cell(r.mark(), Qt::AlignCenter));
    grid->setItem(i, 1, cell(r.name));
    grid->setItem(i, 2, cell(r.city));
    grid->setItem(i, 3, cell(amount_text(r.amount), Qt::AlignRight | Qt::AlignVCenter));
    // Zero stands for no number here and in the next column, and leaves the cell blank.
    grid->setItem(i, 4, cell(r.group_no ? QString::number(r.group_no) : QString()));
    grid->setItem(i, 5, cell(r.code ? QString::number(r.code) : QString()));
    grid->setItem(i, 6, cell(r.counts_in_total() ? "GT" : ""));
    QFont f = grid->font();
    if (r.kind == RowKind::Group) {
      f.setBold(true);
      f.setItalic(true);
    } else if (r.kind == RowKind::GroupTotal || r.kind == RowKind::SideTotal || r.kind == RowKind::BroughtForward) {
      f.setBold(true);
    }
    for (int c = 0; c < 4; ++c) grid->item(i, c)->setFont(f);
    if (r.kind == RowKind::GroupTotal)
      for (int c = 1; c < 4; ++c) grid->item(i, c)->setForeground(QColor(255, 0, 0));
    // Set on unfolded rows too: a repaint keeps the existing rows, so one hidden by an earlier
    // fold would otherwise stay hidden.
    grid->setRowHidden(i, r.hidden);
  }
  grid->setUpdatesEnabled(true);
}

void show_closing(QTableWidget* grid, const std::vector<ClosingRow>& rows) {
  grid->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // The blank cells are needed, since the font loop below uses the item of all four columns
    // without a null check.
    grid->setItem(i, 0, cell(""));
    grid->setItem(i, 1, cell(rows[i].name));
    grid->setItem(i, 2, cell(""));
    grid->setItem(i, 3, cell(amount_text(rows[i].amount), Qt::AlignRight | Qt::AlignVCenter));
    QFont f = grid->font();
    f.setBold(true);
    for (int c = 0; c < 4; ++c) grid->item(i, c)->setFont(f);
  }
}

// `side` is called again at each press, so the grid follows a statement that has been rebuilt
// since; null means there is nothing to fold. The connection ends with the grid, its context
// object.
void fold_on_press(QTableWidget* grid, const std::function<Side*()>& side) {
  QObject::connect(grid, &QTableWidget::cellPressed, grid, [grid, side](int row, int column) {
    Side* s = side();
    if (column != 0 || !s || !s->toggle(row)) return;
    show_side(grid, *s);
  });
}

}  // namespace pelm::account_reports
