// One run of a report: the report file, the formula values and the record
// selection the printing window passes, and the rows read from the data
// file. The window fills a job, fetches it on its connection, then sends the
// result to draft text, PDF, a printer or the preview:
//
//   auto job = ReportJob::open("acc_rpts", "ledger", /*laser=*/true);
//   job.set_formula("hd1", Value::of_text("Ledger of " + name));
//   job.set_selection("{daybok.date} in date(2024,4,1) to date(2024,6,30)");
//   db::BoundedRead tx(conn);
//   ReportData data = job.fetch(tx);
//   write_pdf(data, "/tmp/ledger.pdf");
#pragma once

#include <map>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/report/report_file.h"
#include "platform/report/row.h"

namespace pelm::report {

struct ReportData {
  ReportDefinition definition;
  std::map<std::string, Value> formulas;  // every declared formula
  std::vector<Row> rows;  // the declared fields in declaration order
  // A layout without detail lines prints only what its groups and sums
  // make of the lines, so it is fetched with one row for each set of the
  // values it prints, its sums added up on the server: `lines` holds how
  // many lines each row stands for. Empty when each row is one line.
  std::vector<long> lines;
};

struct Statement {
  std::string sql;
  std::vector<std::string> params;  // $1, $2 ... as text; the SQL casts each to its type
  bool summed = false;              // rows stand for several lines; a last column counts them
  std::vector<std::size_t> plain_sums;  // the fields summed plainly (see ReportJob::statement)
};

class ReportJob {
 public:
  explicit ReportJob(ReportDefinition definition);
  static ReportJob open(const std::string& folder, const std::string& name, bool laser,
                        const std::filesystem::path& reports_dir = default_reports_dir());

  const ReportDefinition& definition() const { return definition_; }

  // Throws ReportError when the report does not declare the formula or the
  // value is of another type.
  void set_formula(const std::string& name, const Value& value);
  // The same with a value written the printing windows' way: 'text', 12.5, date(2024,4,1).
  void set_formula_literal(const std::string& name, const std::string& literal);

  // Checked at once: an undeclared field or a malformed selection throws
  // ReportError and the job keeps its previous selection.
  void set_selection(const std::string& selection);

  // Keeps only the outermost groups that satisfy it, e.g.
  // "sum({daybok.amount}) <> 0"; checked at once like the selection.
  void set_group_selection(const std::string& selection);

  // The statement that fetch runs. `numeric` marks the query's columns of
  // numbers (by declared field), which a summed fetch adds up as they are
  // instead of reading each line's text: each line to four decimals, NaN
  // and the infinities left out, as the layout counts them; or, with
  // `plain_sums`, by a plain sum, which is the same whenever no line has
  // more than four decimals or is not a finite number (its sum shows it).
  Statement statement() const;
  Statement statement(const std::vector<bool>& numeric, bool plain_sums = false) const;

  // Reads the rows. Throws ReportError for a formula that has neither a value
  // nor a default; server errors pass through as pqxx exceptions.
  ReportData fetch(pqxx::transaction_base& tx) const;

 private:
  std::map<std::string, Value> formula_values() const;
  std::vector<bool> numeric_columns(pqxx::transaction_base& tx) const;
  void read(pqxx::transaction_base& tx, const Statement& st, ReportData& data) const;

  ReportDefinition definition_;
  std::map<std::string, Value> formulas_;
  std::string selection_;
  std::string group_selection_;
};

}  // namespace pelm::report
