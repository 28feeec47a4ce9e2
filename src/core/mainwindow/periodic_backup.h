// Periodic backup of the open data file while the main window is open: a
// custom-format dump (pg_dump -F c) into the folder `auto_back`, the first
// one second after start and then every `back_int` minutes (0: off; never
// more often than every 30 seconds). The dump runs as a child process with
// an argument list, beside the program, as the role that owns the data file
// (SYSTEM) with its password in the child's environment; a new one is never
// started while the previous one still runs. It writes under a temporary
// name and is renamed when whole, so a failed dump leaves no file; the
// failure is reported with the tool's message, or db::kDumpHeldText when
// another workstation held a table longer than a save waits for it.
#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/system/server_settings.h"
#include "platform/system/tool_runner.h"

namespace pelm::core {

struct BackupSettings {
  double back_int_minutes = 120;  // cust_options.back_int; 0 switches the backup off
  QString auto_back = "-";        // cust_options.auto_back; "-" when none was chosen
  QString default_folder;         // used when none was chosen (the embedded server's backups); made 0700
  QString data_file;
  sys::ServerAddress server;
  QString role = "SYSTEM";        // the dump role; its password comes from the settings
  QString role_password;
};

// The seconds between dumps for a stored `back_int`: the minutes times 60
// rounded to the nearest second, at least 30 for any positive value (0.01
// written by hand would otherwise dump every second); 0 (off) for 0 or less.
long long backup_period_seconds(double back_int_minutes);

// Whether second s after the start is a dump second: 1, p, 2p, 3p ... with
// p the interval in seconds; never when the interval is 0.
class BackupSchedule {
 public:
  explicit BackupSchedule(double back_int_minutes);
  bool enabled() const { return period_s_ > 0; }
  long long period_seconds() const { return period_s_; }
  bool due(long long second) const;

 private:
  long long period_s_ = 0;
};

// The folder the dumps go to: auto_back, or the default folder when none was
// chosen; empty when there is neither.
QString backup_folder(const BackupSettings& settings);

// Where the backup window opens: the folder the backups of this run go to
// (the Configuration window's, else the default one), as the main window
// last set it; empty while no main window is open.
QString backup_window_folder();
void set_backup_window_folder(const QString& folder);

// The dump file: <folder>/<data_file><dd-MM-yyhh-mm-ss>.backup
QString dump_file_path(const BackupSettings& settings, const QDateTime& moment);

// The pg_dump run for one dump (argument list, password in the environment),
// writing the dump file's temporary name, waiting for a table's lock no
// longer than a save does.
sys::ToolRun dump_run(const BackupSettings& settings, const QDateTime& moment);

class PeriodicBackup {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using WallClock = std::function<QDateTime()>;
  // Starts a run; calls done(result) when it ended (on any thread the
  // runner chooses; the caller of tick() sees done's effects at its next tick).
  using Runner = std::function<void(sys::ToolRun run, std::function<void(sys::ToolResult)> done)>;
  using Report = std::function<void(const QString& text)>;

  PeriodicBackup(BackupSettings settings, Runner runner, Clock clock = std::chrono::steady_clock::now,
                 WallClock wall_clock = QDateTime::currentDateTime);

  // Called about once a second. Looks at every second passed since the last
  // call (a late timer does not skip a dump second) and starts at most one
  // dump, unless one is still running.
  void tick();

  long long elapsed_seconds() const;  // the seconds counter shown by the main window
  bool running() const { return state_->running; }
  int started_count() const { return started_; }

  void on_report(Report report) { report_ = std::move(report); }

  // A folder and interval saved in the Configuration window count from now on.
  void set_folder_and_interval(const QString& auto_back, double back_int_minutes) {
    settings_.auto_back = auto_back;
    settings_.back_int_minutes = back_int_minutes;
    schedule_ = BackupSchedule(back_int_minutes);
  }
  const BackupSettings& settings() const { return settings_; }

  // Runs the dump on a worker thread; done is called on that thread.
  static Runner thread_runner();

 private:
  struct State {
    std::atomic<bool> running{false};
  };

  BackupSettings settings_;
  BackupSchedule schedule_;
  Runner runner_;
  Clock clock_;
  WallClock wall_clock_;
  std::chrono::steady_clock::time_point start_;
  long long checked_ = 0;  // the last second looked at
  int started_ = 0;
  Report report_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace pelm::core
