// Report runs; see report_run.h.
#include "report_window/report_run.h"

#include "core/print/vat_rate_formulas.h"
#include "platform/db/retry.h"
#include "platform/print/paper.h"

namespace pelm::report_window {

void create_work_table_as(pqxx::transaction_base& tx, const TableSelect& select) {
  create_work_table_as(tx, select.table, select.columns, select.select.sql, select.select.params);
}

report::ReportJob make_job(const ReportRequest& request, const QString& firm_name,
                           const std::filesystem::path& reports_dir) {
  auto job = report::ReportJob::open(request.folder, request.layout, request.laser, reports_dir);
  if (job.definition().formula("co_name")) job.set_formula("co_name", report::Value::of_text(firm_name.toStdString()));
  for (const auto& [name, value] : request.formulas) job.set_formula(name, value);
  if (!request.selection.empty()) job.set_selection(request.selection);
  if (!request.group_selection.empty()) job.set_group_selection(request.group_selection);
  return job;
}

void fill_report(pqxx::work& tx, report::ReportJob& job, const ReportRequest& request, const Progress& progress) {
  core::set_vat_rate_formulas(job, tx);
  for (const WorkTable& table : request.tables) create_work_table(tx, table);
  for (const TableSelect& select : request.selects) create_work_table_as(tx, select);
  if (request.fill) request.fill(tx, progress ? progress : [](int, int) {});
}

report::ReportData build_report(pqxx::connection& conn, const ReportRequest& request, const QString& firm_name,
                                const Progress& progress, const std::filesystem::path& reports_dir) {
  // The report file is read first: a missing or broken layout stops the run
  // before any work is done.
  report::ReportJob job = make_job(request, firm_name, reports_dir);
  if (!request.paper.empty() && !print::paper_named(request.paper))
    throw report::ReportError("The report " + job.definition().name + " has no paper " + request.paper);
  // A table another workstation holds is waited for as long as a save
  // waits, then the run ends with the server's lock error (db::is_lock_held).
  db::WorkThenSettings tx(conn, db::RetryPolicy{});
  fill_report(tx, job, request, progress);
  report::ReportData data = job.fetch(tx);
  tx.commit();
  if (!request.paper.empty()) data.definition.paper = request.paper;
  return data;
}

}  // namespace pelm::report_window
