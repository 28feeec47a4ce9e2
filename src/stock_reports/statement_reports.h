// The manufacturer-wise stock statement without widgets: per product of the
// chosen makers, the opening, receipts, sales, previous month's sales,
// returns to suppliers and closing of a period, made by one grouped
// statement into this session's `stk_stmt_man` and read back for the grid;
// the proposed reorder quantity; the printed statement's layouts; and the
// makers' group filter that the statement and the minimum-stock windows share.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/pick_lists.h"
#include "platform/money/money.h"
#include "report_window/report_period.h"
#include "report_window/report_run.h"
#include "stock_reports/stock_reports.h"

namespace pelm::stock_reports {

// ---- makers and their groups

// The group of a maker: its `group_id` (0: in no group) and, in a group,
// every member (names in capitals, in the server's order). Nothing when the
// maker is not there.
struct MakerGroup {
  int group_id = 0;
  core::PickList members;
};
std::optional<MakerGroup> maker_group(pqxx::transaction_base& tx, int man_code);

// ---- the statement

struct StatementChoice {
  Trade trade = Trade::Own;
  std::vector<int> makers;  // man_code of each maker listed
  report_window::Period period;
};

// One product of the statement, with the grid's computed figures.
struct StatementLine {
  int mcode = 0;
  QString name, packing;  // the name in capitals
  long long op_sqty = 0, op_fqty = 0;
  Money op_val;
  long long p_sqty = 0, p_fqty = 0;
  Money p_val;
  long long b_sqty = 0, b_fqty = 0;
  Money b_val, b_eff_val;
  long long prv_sqty = 0, prv_fqty = 0;
  long long rtn_sqty = 0, rtn_fqty = 0;
  Money rtn_val;
  long long opening() const { return op_sqty + op_fqty; }
  long long previous() const { return prv_sqty + prv_fqty; }
  // Opening and receipts less sales and returns, free quantity included.
  long long closing() const { return opening() + p_sqty + p_fqty - b_sqty - b_fqty - rtn_sqty - rtn_fqty; }
  Money closing_value() const { return op_val + p_val - b_val - rtn_val; }
  long long rol = 0;  // proposed reorder quantity
};

// The order factor typed: its leading number ("2", "1.25"), 0 without one.
Money order_factor(const QString& text);

// (sold x factor) - closing: 0 when negative, else rounded to a whole
// number with a half going to the even neighbour (12.5 - 10 gives 2).
long long reorder_quantity(long long sold, long long closing, Money factor);

// The first day of the month before the period's from month up to (not
// with) the first day of the from month.
report_window::Period previous_month(const QDate& from);

// The one grouped statement of the choice's figures (what the work table is
// made from), with its bound values.
report::Statement statement_select(const StatementChoice& choice);

// Makes this session's `stk_stmt_man` for the choice and reads it back, one
// line per product in use of the makers, by name without regard to case.
std::vector<StatementLine> make_statement(pqxx::transaction_base& tx, const StatementChoice& choice, Money factor);

// The statement's heading: "Stock and Sales Report From 01/04/08 To31/03/09 ".
std::string statement_heading(const QString& from_text, const QString& to_text);

struct StatementPrint {
  Trade trade = Trade::Own;
  bool summary = false;            // "Summary"; else "Detail"
  bool values_in_columns = false;  // "Values in columns"; else "Values in fotter"
  bool rol_first = false;          // "R O L in first column." (own, dot-matrix)
  bool continuous = false;         // "Continuous Printing" (own, screen)
  bool laser = false;              // "Screen / Inkjet / Laser Print"
  std::string firm;                // the firm printed (own window); empty: the open firm's
  std::string heading;             // statement_heading of the last SHOW
  Money factor;
};

// The layout of a choice: turn_over_sum, turn_over3, turn_over, turn_over2,
// turn_over1, and for the screen turn_over_s_SUM, turn_over_s, turn_over_s11,
// turn_over_s1.
std::string statement_layout(const StatementPrint& print);

// Prints this session's `stk_stmt_man` as the last SHOW left it (empty when
// this session has made none).
report_window::ReportRequest statement_print_request(const StatementPrint& print);

}  // namespace pelm::stock_reports
