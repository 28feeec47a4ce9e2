// The periodic backup with a fake clock and a fake runner, one real dump of
// a data file into a folder, and one behind a clerk's lock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <future>

#include "core/mainwindow/periodic_backup.h"
#include "platform/db/db_error.h"
#include "platform/system/tool_runner.h"
#include "support/held_lock.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

using namespace std::chrono;

TEST(BackupSchedule, DumpSecondsForAnInterval) {
  const struct {
    double minutes;
    long long period;
    std::vector<long long> due;
    std::vector<long long> not_due;
  } cases[] = {
      {120, 7200, {1, 7200, 14400, 21600}, {0, 2, 60, 3600, 7199, 7201}},
      {10, 600, {1, 600, 1200}, {2, 60, 599}},
      // Values the Configuration window does not offer, as written by SQL:
      // run as written.
      {0.5, 30, {1, 30, 60, 90}, {2, 29, 31, 45}},
      {45, 2700, {1, 2700, 5400}, {2, 3600}},
      {500, 30000, {1, 30000, 60000}, {7200, 14400}},
      {0.51, 31, {1, 31, 62}, {30, 60}},
      // Under half a minute: every 30 seconds, never every second.
      {0.01, 30, {1, 30, 60, 90}, {0, 2, 3, 29, 59}},
      {0, 0, {}, {0, 1, 2, 7200}},
      {-1, 0, {}, {0, 1, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    BackupSchedule s(c.minutes);
    EXPECT_EQ(s.period_seconds(), c.period);
    EXPECT_EQ(s.enabled(), c.period > 0);
    for (auto sec : c.due) EXPECT_TRUE(s.due(sec)) << sec;
    for (auto sec : c.not_due) EXPECT_FALSE(s.due(sec)) << sec;
  }
}

struct FakeClock {
  steady_clock::time_point now{};
  PeriodicBackup::Clock fn() {
    return [this] { return now; };
  }
};

struct FakeRunner {
  std::vector<sys::ToolRun> runs;
  std::vector<std::function<void(sys::ToolResult)>> pending;
  PeriodicBackup::Runner fn() {
    return [this](sys::ToolRun run, std::function<void(sys::ToolResult)> done) {
      runs.push_back(std::move(run));
      pending.push_back(std::move(done));
    };
  }
  void finish(bool ok) {
    sys::ToolResult r;
    r.started = true;
    r.exit_code = ok ? 0 : 1;
    r.output = ok ? "" : "pg_dump: error: connection refused\nmore";
    auto done = pending.front();
    pending.erase(pending.begin());
    done(r);
  }
};

class PeriodicBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.back_int_minutes = 1;  // every 60 s
    settings.auto_back = folder.path();
    settings.data_file = "firm2026";
    settings.server = {"/tmp/sock", 5444};
  }
  std::unique_ptr<PeriodicBackup> make() {
    auto b = std::make_unique<PeriodicBackup>(settings, runner.fn(), clock.fn(),
                                              [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); });
    b->on_report([this](const QString& t) { reports.push_back(t); });
    return b;
  }
  void advance_to(PeriodicBackup& b, long long second) {
    while (b.elapsed_seconds() < second) {
      clock.now += seconds(1);
      b.tick();
    }
  }
  QTemporaryDir folder;
  BackupSettings settings;
  FakeClock clock;
  FakeRunner runner;
  std::vector<QString> reports;
};

// back_int written by a clerk's SQL as 0.01 (under a second): the dumps
// come no more often than every 30 seconds.
TEST_F(PeriodicBackupTest, AnIntervalUnderHalfAMinuteDumpsEveryThirtySeconds) {
  settings.back_int_minutes = 0.01;
  auto b = make();
  for (long long second = 1; second <= 120; ++second) {
    advance_to(*b, second);
    if (b->running()) runner.finish(true);
  }
  EXPECT_EQ(runner.runs.size(), 5u) << "at seconds 1, 30, 60, 90 and 120";
}

TEST_F(PeriodicBackupTest, StartsAtSecondOneThenEveryIntervalNeverTwoAtOnce) {
  auto b = make();
  advance_to(*b, 1);
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_TRUE(b->running());
  runner.finish(true);
  EXPECT_FALSE(b->running());
  advance_to(*b, 59);
  EXPECT_EQ(runner.runs.size(), 1u);
  advance_to(*b, 60);
  EXPECT_EQ(runner.runs.size(), 2u);
  // Still running at 120: that dump is skipped, and said so.
  advance_to(*b, 120);
  EXPECT_EQ(runner.runs.size(), 2u);
  EXPECT_TRUE(reports.back().contains("still running"));
  runner.finish(false);
  EXPECT_TRUE(reports.back().startsWith("BACKUP FAILED")) << reports.back().toStdString();
  EXPECT_TRUE(reports.back().contains("connection refused"));
  advance_to(*b, 180);
  EXPECT_EQ(runner.runs.size(), 3u);
}

TEST_F(PeriodicBackupTest, ALateTimerDoesNotSkipADumpSecond) {
  auto b = make();
  advance_to(*b, 1);
  runner.finish(true);
  clock.now += seconds(75);  // the program was busy from second 1 to 76
  b->tick();
  EXPECT_EQ(runner.runs.size(), 2u);
  runner.finish(true);
  b->tick();
  EXPECT_EQ(runner.runs.size(), 2u);  // one dump for the seconds missed, not one per second
}

TEST_F(PeriodicBackupTest, OffOrWithoutAFolderNoDumpStarts) {
  settings.back_int_minutes = 0;
  auto off = make();
  advance_to(*off, 7200);
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_TRUE(reports.empty());

  settings.back_int_minutes = 120;
  settings.auto_back = "-";
  auto no_folder = make();
  advance_to(*no_folder, 1);
  EXPECT_TRUE(runner.runs.empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].contains("does not exist"));
}

TEST_F(PeriodicBackupTest, TheDumpIsACustomFormatPgDumpWithAnArgumentList) {
  settings.role_password = "torp";
  auto b = make();
  advance_to(*b, 1);
  ASSERT_EQ(runner.runs.size(), 1u);
  const auto& run = runner.runs[0];
  EXPECT_NE(run.program.find("pg_dump"), std::string::npos);
  // pg_dump writes a temporary name, made owner-only before it starts.
  const std::string file = QDir(folder.path()).filePath("firm202607-03-2614-05-09.backup").toStdString();
  EXPECT_EQ(run.arguments, (std::vector<std::string>{"-f", file + ".part", "-F", "c", "--use-set-session-authorization",
                                                      "--lock-wait-timeout=10000", "-h", "/tmp/sock", "-p", "5444",
                                                      "-U", "SYSTEM", "-w", "firm2026"}));
  EXPECT_EQ(run.environment.at("PGPASSWORD"), "torp");
  EXPECT_EQ(QFileInfo(QString::fromStdString(file + ".part")).permissions() & 0x7777,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(PeriodicBackupTest, WithNoFolderChosenTheDumpsGoToThePrivateDefaultFolder) {
  settings.auto_back = "-";
  settings.default_folder = QDir(folder.path()).filePath("backups");
  auto b = make();
  advance_to(*b, 1);
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(QFileInfo(settings.default_folder).permissions() & 0x7777,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                QFile::ExeUser);
  EXPECT_EQ(runner.runs[0].arguments[1].rfind(settings.default_folder.toStdString(), 0), 0u);
}

// The dump of a data file that cannot be read (here: it does not exist)
// leaves neither a file nor its temporary name, and says why.
TEST_F(PeriodicBackupTest, AFailedRealDumpLeavesNoFileAndReportsTheToolsMessage) {
  settings.data_file = "no_such_data_file";
  const auto t = test::TestServer::get().system_target("postgres");
  settings.server = {t.host, t.port};
  settings.role = QString::fromStdString(t.role);
  std::promise<void> finished;
  auto b = std::make_unique<PeriodicBackup>(
      settings,
      [&](sys::ToolRun run, std::function<void(sys::ToolResult)> done) {
        done(sys::run_tool(run));
        finished.set_value();
      },
      clock.fn());
  b->on_report([this](const QString& t) { reports.push_back(t); });
  advance_to(*b, 1);
  ASSERT_EQ(finished.get_future().wait_for(minutes(2)), std::future_status::ready);
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(reports.back().startsWith("BACKUP FAILED")) << reports.back().toStdString();
  EXPECT_TRUE(reports.back().contains("no_such_data_file")) << reports.back().toStdString();
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A clerk who may post a journal holds the day book from his SQL client,
// in an open transaction: the dump waits for it no longer than a save
// would, the report says so in the save's words, and no file is left.
TEST(PeriodicBackupOnServer, ADumpBehindAClerksLockSaysSoAndLeavesNoFile) {
  const test::ShortLockWait short_wait;
  test::DataFile file;
  auto admin = file.connect();
  test::SecondUser clerk(*admin, file);
  clerk.allow({"mmul_jv"});  // the journal's window writes the day book
  auto holder = clerk.connect();
  const auto held = test::hold_at_most(*holder, "lock table daybok in access exclusive mode", seconds(5));
  QTemporaryDir folder;
  const auto target = file.system_target();
  BackupSettings settings;
  settings.auto_back = folder.path();
  settings.data_file = QString::fromStdString(file.name());
  settings.server = {target.host, target.port};
  settings.role = QString::fromStdString(target.role);
  settings.role_password = QString::fromStdString(target.password);
  steady_clock::time_point now{};
  PeriodicBackup backup(
      settings, [](sys::ToolRun run, std::function<void(sys::ToolResult)> done) { done(sys::run_tool(run)); },
      [&] { return now; });
  QString report;
  backup.on_report([&](const QString& t) { report = t; });
  now += seconds(1);
  backup.tick();
  EXPECT_TRUE(report.startsWith("BACKUP FAILED")) << report.toStdString();
  EXPECT_TRUE(report.contains(db::kDumpHeldText)) << report.toStdString();
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A real dump of a data file on the test server, by the worker-thread runner.
TEST(PeriodicBackupOnServer, WritesACustomFormatDump) {
  test::DataFile file;
  QTemporaryDir folder;
  const auto target = file.system_target();  // backups are made as SYSTEM
  BackupSettings settings;
  settings.back_int_minutes = 120;
  settings.auto_back = folder.path();
  settings.data_file = QString::fromStdString(file.name());
  settings.server = {target.host, target.port};
  settings.role = QString::fromStdString(target.role);
  settings.role_password = QString::fromStdString(target.password);

  std::promise<void> finished;
  auto thread = PeriodicBackup::thread_runner();
  steady_clock::time_point now{};
  PeriodicBackup backup(
      settings,
      [&](sys::ToolRun run, std::function<void(sys::ToolResult)> done) {
        thread(std::move(run), [&, done](sys::ToolResult r) {
          done(r);
          finished.set_value();
        });
      },
      [&] { return now; });
  QString report;
  backup.on_report([&](const QString& t) { report = t; });
  now += seconds(1);
  backup.tick();
  ASSERT_EQ(finished.get_future().wait_for(minutes(2)), std::future_status::ready);
  EXPECT_TRUE(report.startsWith("Backup written")) << report.toStdString();
  const auto files = QDir(folder.path()).entryInfoList({"*.backup"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile dump(files[0].filePath());
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  EXPECT_EQ(dump.read(5), QByteArray("PGDMP"));  // the custom format's signature
  EXPECT_EQ(files[0].permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
}  // namespace pelm::core
