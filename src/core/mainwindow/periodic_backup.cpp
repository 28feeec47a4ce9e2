/*
 * Takes timed dumps of one data file through an injected runner. tick() turns the steady clock
 * into whole seconds since construction, asks the schedule about the seconds not looked at yet,
 * checks the folder and hands the runner a command and a completion callback. That callback may
 * run on another thread, so it works on copies and on the shared atomic flag, not on the object.
 * The folder for the backup window is kept apart, in a global behind a mutex.
 */
#include "core/mainwindow/periodic_backup.h"

#include <QDir>
#include <cmath>
#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/db/retry.h"
#include "platform/system/app_paths.h"
#include "platform/system/dump_file.h"

namespace pelm::core {

long long backup_period_seconds(double back_int_minutes) {
  // Written as a negated test so that NaN, which fails every comparison, also gives 0 and switches
  // the backup off.
  if (!(back_int_minutes > 0)) return 0;
  constexpr long long kShortest = 30;
  // 1.51 minutes are 90.6 seconds and give 91; 0.01 minutes round to 1 second and are raised to
  // 30.
  return std::max(kShortest, std::llround(back_int_minutes * 60));
}

BackupSchedule::BackupSchedule(double back_int_minutes) : period_s_(backup_period_seconds(back_int_minutes)) {}

bool BackupSchedule::due(long long second) const {
  // enabled() has to be asked first: with a period of 0 the modulo below would divide by zero.
  if (!enabled() || second < 1) return false;
  return second == 1 || second % period_s_ == 0;
}

QString backup_folder(const BackupSettings& settings) {
  const QString chosen = settings.auto_back.trimmed();
  if (!chosen.isEmpty() && chosen != "-") return settings.auto_back;
  return settings.default_folder;
}

namespace {
std::mutex g_folder_mutex;
QString g_window_folder;
}  // namespace

QString backup_window_folder() {
  std::lock_guard lock(g_folder_mutex);
  return g_window_folder;
}

void set_backup_window_folder(const QString& folder) {
  std::lock_guard lock(g_folder_mutex);
  g_window_folder = folder;
}

QString dump_file_path(const BackupSettings& settings, const QDateTime& moment) {
  return QDir(backup_folder(settings)).filePath(settings.data_file + moment.toString("dd-MM-yyhh-mm-ss") + ".backup");
}

sys::ToolRun dump_run(const BackupSettings& settings, const QDateTime& moment) {
  const sys::DumpSource source{.server = settings.server,
                               .database = settings.data_file.toStdString(),
                               .role = settings.role.toStdString(),
                               .password = settings.role_password.toStdString(),
                               .lock_wait = db::default_lock_wait()};
  return sys::dump_run(source, sys::partial_dump_path(dump_file_path(settings, moment).toStdString()));
}

// Members are initialised in the order the header declares them, so settings_ is ready for
// schedule_ and clock_ for start_.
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
  // With a period of 30, a tick at second 31 after one at 29 looks at 30 and 31, and 30 makes a
  // dump due. The loop stops at the first hit, so a long gap gives one dump, not several.
  for (long long s = checked_ + 1; s <= now && !due; ++s) due = schedule_.due(s);
  // Moves on even when the dump is skipped or fails below; the next try comes at the next dump
  // second.
  checked_ = std::max(checked_, now);
  if (!due) return;
  auto report = [this](const QString& text) {
    if (report_) report_(text);
  };
  if (state_->running) {
    report("Backup skipped: the previous backup is still running.");
    return;
  }
  const QString folder = backup_folder(settings_);
  if (folder.isEmpty()) {
    report("Backup not taken: the backup folder \"" + settings_.auto_back + "\" does not exist.");
    return;
  }
  if (folder == settings_.default_folder) {
    try {
      sys::make_private_dir(folder.toStdString());
    } catch (const std::exception& e) {
      report("BACKUP FAILED: " + QString::fromStdString(e.what()));
      return;
    }
  }
  if (!QDir(folder).exists()) {
    report("Backup not taken: the backup folder \"" + folder + "\" does not exist.");
    return;
  }
  const QDateTime moment = wall_clock_();
  const QString file = dump_file_path(settings_, moment);
  if (auto error = sys::prepare_dump(file.toStdString()); !error.empty()) {
    report("BACKUP FAILED: " + file + " (" + QString::fromStdString(error) + ")");
    return;
  }
  // Set before the runner is called: a runner that calls done at once would otherwise have its
  // reset overwritten, and no later dump would start.
  state_->running = true;
  ++started_;
  // The callback holds copies because a detached run can outlast this object.
  auto state = state_;
  Report on_report = report_;
  runner_(dump_run(settings_, moment), [state, on_report, file](sys::ToolResult raw) {
    const sys::ToolResult result = sys::finish_dump(std::move(raw), file.toStdString());
    state->running = false;
    if (!on_report) return;
    if (result.ok())
      on_report("Backup written: " + file);
    else if (sys::dump_lock_held(result))
      on_report("BACKUP FAILED: " + file + " (" + db::kDumpHeldText + ")");
    else
      on_report("BACKUP FAILED: " + file + " (" +
                QString::fromStdString(sys::tool_message(result, "pg_dump")).simplified() + ")");
  });
}

PeriodicBackup::Runner PeriodicBackup::thread_runner() {
  return [](sys::ToolRun run, std::function<void(sys::ToolResult)> done) {
    std::thread([run = std::move(run), done = std::move(done)] { done(sys::run_tool(run)); }).detach();
  };
}

}  // namespace pelm::core
