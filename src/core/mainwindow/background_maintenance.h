// The table maintenance after a log-on, run on a worker thread with the
// log-on's SYSTEM connection so that the main window is usable at once.
// The main window owns it; what it reports arrives on the worker thread and
// is passed on to the window's status line by the window itself. Ending it
// (the destructor) asks the run to stop, cancels the statement under way and
// waits for the thread.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <pqxx/pqxx>
#include <thread>

#include "core/startup/table_maintenance.h"

namespace pelm::core {

class BackgroundMaintenance {
 public:
  using Progress = std::function<void(const QString& status)>;
  using Finished = std::function<void(const MaintenanceReport& report)>;

  // Starts the run at once. Both callbacks are called on the worker thread.
  BackgroundMaintenance(std::unique_ptr<pqxx::connection> system, Progress progress, Finished finished);
  ~BackgroundMaintenance();
  BackgroundMaintenance(const BackgroundMaintenance&) = delete;
  BackgroundMaintenance& operator=(const BackgroundMaintenance&) = delete;

  bool running() const { return !done_.load(); }

  // The status-line texts of a finished run: empty when there is nothing to
  // say (skipped because another workstation is at it, or stopped).
  static QString progress_text(const std::string& table, int number, int count);
  static QString finished_text(const MaintenanceReport& report);

 private:
  std::unique_ptr<pqxx::connection> conn_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace pelm::core
