// The grid-to-report print of the windows: what a QTableWidget shows (its
// visible columns, their headings and widths, every row's texts) read into
// a GridReport (grid_report.h), which the window sends through the report
// window's outputs like any report.
#pragma once

#include <set>

#include "report_window/grid_report.h"

class QTableWidget;

namespace pelm::report_window {

// Widths in characters follow the columns' widths on screen; columns in
// `totals` are summed on the last line; hidden columns are left out. The
// table's first `heading_rows` rows are its heading rows (their merged
// cells kept as merged headings) rather than rows of the print; without
// them the table's header gives the one heading row.
GridReport grid_of(const QTableWidget* table, const std::string& title, const std::set<int>& totals = {},
                   int heading_rows = 0);

}  // namespace pelm::report_window
