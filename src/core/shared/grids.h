// Grids that a clerk can read: no row-number column, and columns that share
// the grid's width in the proportions the window gives them while each stays
// at least as wide as its heading and its entries (up to a limit), so no
// column is cut to "10S STRI" or pushed out of sight. Tab leaves the grid
// for the next control, so a grid never keeps the user in it.
#pragma once

#include <vector>

class QTableWidget;

namespace pelm::core {

// `weights`: the columns' shares of the width (the window's widths in any
// unit); missing or empty: equal shares. Hidden columns stay hidden.
void keep_columns_readable(QTableWidget* grid, const std::vector<int>& weights = {});

// For a grid whose columns keep the widths the window gives them (and
// scroll sideways): every shown column at least as wide as its heading, so
// that no heading reads "PRODUCT NAM" or "INV CO...". Columns of width 0 or
// hidden stay so.
void widen_to_headings(QTableWidget* grid);

}  // namespace pelm::core
