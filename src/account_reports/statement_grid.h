// The grids of the two-sided statements: a side's rows (group rows that a
// click in their first column folds and unfolds, accounts, totals) and the
// closing rows under a side. Columns 0 to 6 carry the mark, name, city,
// amount, group number, account code and "GT"; 4 to 6 are hidden.
#pragma once

#include <QTableWidget>
#include <functional>
#include <vector>

#include "account_reports/two_sided.h"

namespace pelm::account_reports {

QTableWidget* make_side_grid(const QString& name, QWidget* parent);
QTableWidget* make_closing_grid(const QString& name, QWidget* parent);

// Shows the side's rows; the accounts of a folded group are hidden.
void show_side(QTableWidget* grid, const Side& side);
void show_closing(QTableWidget* grid, const std::vector<ClosingRow>& rows);
void clear_grid(QTableWidget* grid);

// A press on column 0 of a group row folds or unfolds it in `side` (which
// must outlive the grid's use) and shows the change.
void fold_on_press(QTableWidget* grid, const std::function<Side*()>& side);

}  // namespace pelm::account_reports
