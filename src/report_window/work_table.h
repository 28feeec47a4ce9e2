// Work tables of the reports: the rows a report prints, made by the report
// window just before it prints them. Each is a temporary table of the
// connection that runs the report, so it belongs to that one session: two
// users running the same report never mix rows, and nobody's run waits on
// or is refused by another user's table. A run drops the session's table of
// that name and creates it again with the report's columns; it lasts until
// the next run or the end of the session.
//
// The catalogue names every work table with its columns, so that a report's
// window and the report file that reads the table agree on one shape (and
// tests can make every table a shipped report file reads). Add a table here
// when a new report reads one.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::report_window {

struct WorkColumn {
  std::string name;
  std::string type;  // SQL type with its default, from code only: "numeric(15,2) default 0"
};

struct WorkTable {
  std::string name;
  std::vector<WorkColumn> columns;
};

// Drops this session's table `table.name` if it exists (never a table of
// the data file) and creates it, empty, as a temporary table. Names are
// checked to be plain identifiers; anything else throws std::invalid_argument.
void create_work_table(pqxx::transaction_base& tx, const WorkTable& table);

// Drops this session's table `table.name` and makes it from one statement:
// `create temporary table ... as select`, which PostgreSQL may run with
// parallel workers over the day book (it never does for `insert ...
// select`). `select` gives the columns named in `columns`, in that order;
// the table's other columns take their defaults. Every column gets the
// catalogue's type (an explicit cast, so a longer text is cut where an
// insert would refuse it) and default. `params` are bound as $1, $2 ...
// in text; the statement casts each. Throws std::invalid_argument for a
// name that is not the table's, and for a table with a serial column.
void create_work_table_as(pqxx::transaction_base& tx, const WorkTable& table, const std::vector<std::string>& columns,
                          const std::string& select, const std::vector<std::string>& params);

// The catalogue: trial_bal, bal_sheet, trading, month_bal, ledger_op_mon ...
const std::vector<WorkTable>& work_tables();
// One table of the catalogue; throws std::out_of_range for an unknown name.
const WorkTable& work_table(std::string_view name);
// Creates every table of the catalogue (the shipped report files' test).
void create_all_work_tables(pqxx::transaction_base& tx);

}  // namespace pelm::report_window
