// The table maintenance on a worker thread; see background_maintenance.h.
#include "core/mainwindow/background_maintenance.h"

namespace pelm::core {

BackgroundMaintenance::BackgroundMaintenance(std::unique_ptr<pqxx::connection> system, Progress progress,
                                             Finished finished)
    : conn_(std::move(system)) {
  // The connection is used by the worker only, until it has ended.
  thread_ = std::thread([this, progress = std::move(progress), finished = std::move(finished)] {
    MaintenanceOptions options;
    options.stop = &stop_;
    if (progress)
      options.progress = [&progress](const std::string& table, int number, int count) {
        progress(progress_text(table, number, count));
      };
    MaintenanceReport report;
    try {
      report = maintain_tables(*conn_, options);
    } catch (const std::exception& e) {
      report.failures.push_back(QString("maintenance: ") + e.what());
    }
    if (stop_) report.stopped = true;
    if (finished) finished(report);
    done_ = true;  // after `finished`: whoever sees the run ended also has its report on the way
  });
}

BackgroundMaintenance::~BackgroundMaintenance() {
  stop_ = true;
  if (!done_) {
    try {
      conn_->cancel_query();  // a VACUUM or REINDEX under way ends at once
    } catch (const std::exception&) {
      // Nothing to cancel, or the server is gone: the run ends by itself.
    }
  }
  if (thread_.joinable()) thread_.join();
}

QString BackgroundMaintenance::progress_text(const std::string& table, int number, int count) {
  return QString("TABLE MAINTENANCE: %1 (%2 OF %3)").arg(QString::fromStdString(table)).arg(number).arg(count);
}

QString BackgroundMaintenance::finished_text(const MaintenanceReport& report) {
  if (report.skipped || report.stopped) return {};
  if (!report.ok()) return maintenance_failure_text() + ": " + report.failures.front();
  if (report.reindexed.empty()) return "TABLE MAINTENANCE DONE.";
  return QString("TABLE MAINTENANCE DONE: %1 INDEX(ES) REBUILT.").arg(report.reindexed.size());
}

}  // namespace pelm::core
