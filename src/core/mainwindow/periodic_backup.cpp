#include "core/mainwindow/periodic_backup.h"

#include <QDir>
#include <cmath>
#include <thread>

#include "platform/system/app_paths.h"

namespace pelm::core {

BackupSchedule::BackupSchedule(double back_int_minutes) {
  if (back_int_minutes > 0) period_s_ = std::max<long long>(1, std::llround(back_int_minutes * 60.0));
}

bool BackupSchedule::due(long long second) const {
  if (!enabled() || second < 1) return false;
  return second == 1 || second % period_s_ == 0;
}

QString dump_file_path(const BackupSettings& settings, const QDateTime& moment) {
  return QDir(settings.auto_back).filePath(settings.data_file + moment.toString("dd-MM-yyhh-mm-ss") + ".backup");
}

sys::ToolRun dump_run(const BackupSettings& settings, const QDateTime& moment) {
  sys::ToolRun run;
  run.program = sys::find_server_tool("pg_dump");
  run.arguments = {"-f",
                   dump_file_path(settings, moment).toStdString(),
                   "-F",
                   "c",
                   "--use-set-session-authorization",
                   "-h",
                   settings.server.host,
                   "-p",
                   std::to_string(settings.server.port),
                   "-U",
                   settings.role.toStdString(),
                   "-w",
                   settings.data_file.toStdString()};
  if (!settings.role_password.isEmpty()) run.environment["PGPASSWORD"] = settings.role_password.toStdString();
  run.timeout = std::chrono::hours(6);
  return run;
}

PeriodicBackup::PeriodicBackup(BackupSettings settings, Runner runner, Clock clock, WallClock wall_clock)
    : settings_(std::move(settings)),
      schedule_(settings_.back_int_minutes),
      runner_(std::move(runner)),
      clock_(std::move(clock)),
      wall_clock_(std::move(wall_clock)),
      start_(clock_()) {}

long long PeriodicBackup::elapsed_seconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(clock_() - start_).count();
}

void PeriodicBackup::tick() {
  const long long now = elapsed_seconds();
  bool due = false;
  for (long long s = checked_ + 1; s <= now && !due; ++s) due = schedule_.due(s);
  checked_ = std::max(checked_, now);
  if (!due) return;
  auto report = [this](const QString& text) {
    if (report_) report_(text);
  };
  if (state_->running) {
    report("Backup skipped: the previous backup is still running.");
    return;
  }
  if (settings_.auto_back.trimmed().isEmpty() || settings_.auto_back == "-" || !QDir(settings_.auto_back).exists()) {
    report("Backup not taken: the backup folder \"" + settings_.auto_back + "\" does not exist.");
    return;
  }
  const QDateTime moment = wall_clock_();
  const QString file = dump_file_path(settings_, moment);
  state_->running = true;
  ++started_;
  auto state = state_;
  Report on_report = report_;
  runner_(dump_run(settings_, moment), [state, on_report, file](sys::ToolResult result) {
    state->running = false;
    if (!on_report) return;
    if (result.ok())
      on_report("Backup written: " + file);
    else
      on_report("BACKUP FAILED: " + file + " (" +
                (result.started ? QString::fromStdString(result.output).trimmed().section('\n', 0, 0)
                                : QString("pg_dump could not be started")) +
                ")");
  });
}

PeriodicBackup::Runner PeriodicBackup::thread_runner() {
  return [](sys::ToolRun run, std::function<void(sys::ToolResult)> done) {
    std::thread([run = std::move(run), done = std::move(done)] { done(sys::run_tool(run)); }).detach();
  };
}

}  // namespace pelm::core
