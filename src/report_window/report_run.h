// One run of a report, without widgets: which report file, its formulas and
// selections, the work tables it reads and how they are filled; then the
// rows, ready for the preview, a printer or a PDF file.
//
//   ReportRequest req{"annual_rpts", "trialbal", /*laser=*/true};
//   req.formulas.push_back({"hd1", report::Value::of_text("Trial Balance ...")});
//   req.selects = {{work_table("trial_bal"), {"code", "op_bal", "debit", "credit"},
//                   {"select ... from daybok ... group by ...", {sql_date(from), sql_date(end)}}}};
//   report::ReportData data = build_report(conn, req, firm_name);
//
// A table whose rows come from grouped SQL over the day book is made from
// its statement (`selects`): the server may then read the day book with
// parallel workers, as the plain grouped select does. A table whose rows
// are worked out here is made empty (`tables`) and the fill writes its rows
// in one copy stream. Every report of the report window takes one of these
// two ways.
//
// The work tables are made, filled and read in one transaction on the
// connection: a fill that fails leaves no table behind and no report; the
// error goes to the caller, which reports it. A report is never shown from
// a fill that stopped part way. The transaction waits for a lock no longer
// than a save does (db::default_lock_wait).
#pragma once

#include <QString>
#include <functional>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/report_job.h"
#include "report_window/work_table.h"

namespace pelm::report_window {

// Told how far a long fill is (done of total steps); the window shows it.
using Progress = std::function<void(int done, int total)>;

using Fill = std::function<void(pqxx::work& tx, const Progress& progress)>;

// A work table made from one statement (create_work_table_as).
struct TableSelect {
  WorkTable table;
  std::vector<std::string> columns;  // what the statement gives, in order
  report::Statement select;          // $1, $2 ... bound as text
};
void create_work_table_as(pqxx::transaction_base& tx, const TableSelect& select);

struct ReportRequest {
  std::string folder;  // "annual_rpts"
  std::string layout;  // without "_s": "trialbal"
  bool laser = false;  // the "_s" layout (the screen / laser choice)
  // hd1 and any further formula; co_name is set from the firm's name.
  std::vector<std::pair<std::string, report::Value>> formulas;
  std::string selection;        // empty: every record
  std::string group_selection;  // empty: every group
  std::string paper;            // a paper name that replaces the layout's own; empty keeps it
  std::vector<WorkTable> tables;     // made empty before the fill, in this order
  std::vector<TableSelect> selects;  // made from their statements, after `tables`, before the fill
  Fill fill;                         // may be empty (a report read straight from the data file)
};

// The report's job with the formulas and selections set: co_name (when the
// report declares it) is the firm's name.
report::ReportJob make_job(const ReportRequest& request, const QString& firm_name,
                           const std::filesystem::path& reports_dir = report::default_reports_dir());

// The run's work before the rows are read, on its transaction: the job's
// VAT-rate formulas, then the work tables made and filled.
void fill_report(pqxx::work& tx, report::ReportJob& job, const ReportRequest& request, const Progress& progress = {});

// Makes the work tables, fills them, and reads the report's rows, all in one
// transaction that commits only when everything succeeded. Throws the
// report's or the server's error.
report::ReportData build_report(pqxx::connection& conn, const ReportRequest& request, const QString& firm_name,
                                const Progress& progress = {},
                                const std::filesystem::path& reports_dir = report::default_reports_dir());

}  // namespace pelm::report_window
