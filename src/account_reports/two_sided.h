// The two-sided statements (balance sheet, trading and profit and loss
// account): each side is a list of rows as the window's grid shows them:
// group rows that fold and unfold their accounts, account rows, group and
// side totals; under each side its closing rows. Printing pairs the visible
// rows of the two sides line by line into a work table (bal_sheet,
// trading), numbering the lines of every section after the last line of
// the section before, so that no two lines share a number.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/money/money.h"

namespace pelm::account_reports {

enum class RowKind { Group, Account, GroupTotal, SideTotal, BroughtForward };

struct SideRow {
  RowKind kind = RowKind::Account;
  QString name;                 // upper case
  QString city;                 // account rows
  std::optional<Money> amount;  // never negative; none on group rows
  int group_no = 0;             // the group's number in its section (group and account rows)
  int code = 0;                 // account rows
  bool folded = false;          // group rows: their accounts are hidden
  bool hidden = false;          // account rows of a folded group

  // "+", "-", "*", "**" or empty: column 0 of the grid.
  QString mark() const;
  // Counted in the side's total: group totals and brought-forward rows.
  bool counts_in_total() const { return kind == RowKind::GroupTotal || kind == RowKind::BroughtForward; }
  // Printed: not an account of a folded group, not a folded group's own row.
  bool printed() const { return !hidden && !(kind == RowKind::Group && folded); }
};

struct Side {
  std::vector<SideRow> rows;

  // Folds or unfolds the group of row `row`; false (nothing changed) on any other row.
  bool toggle(int row);
  // The sum of the rows that count in the side's total.
  Money counted_total() const;
};

struct ClosingRow {
  QString name;  // empty on an empty row
  std::optional<Money> amount;
};

// Appends a group's rows: its heading, its accounts, its total. Nothing
// when `accounts` is empty.
void add_group(Side& side, const QString& group_name, int group_no, const std::vector<SideRow>& accounts);

// One printed line of two entries.
struct PrintLine {
  int sl_no = 0;
  int left_grp = 0, right_grp = 0;
  QString left_name, left_city, right_name, right_city;
  Money left_amount, right_amount;
  int grid_id = 0;  // 1 on closing lines
};

// The line counters that run through the sections of one print.
struct PrintCounters {
  int next_line = 1;
  int left_group = 1;
  int right_group = 1;
};

// The visible rows of both sides side by side, then the closing rows of
// each side side by side; numbered from counters.next_line on.
std::vector<PrintLine> pair_section(const Side& left, const Side& right, const std::vector<ClosingRow>& left_closing,
                                    const std::vector<ClosingRow>& right_closing, PrintCounters& counters);

// Writes the lines into the work table `table` (bal_sheet or trading).
void write_print_lines(pqxx::transaction_base& tx, const std::string& table, const std::vector<PrintLine>& lines);

}  // namespace pelm::account_reports
