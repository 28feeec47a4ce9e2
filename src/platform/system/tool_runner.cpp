#include "platform/system/tool_runner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <csignal>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdlib>

namespace pelm::sys {
namespace fs = std::filesystem;

bool running_as_root() { return ::geteuid() == 0; }

fs::path server_tool_dir() {
  if (const char* env = std::getenv("PELM_PG_BIN"); env && *env) return env;
  const fs::path base = "/usr/lib/postgresql";
  std::error_code ec;
  int best = -1;
  fs::path best_dir;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    int version = std::atoi(entry.path().filename().c_str());
    if (version > best && fs::exists(entry.path() / "bin" / "initdb")) {
      best = version;
      best_dir = entry.path() / "bin";
    }
  }
  return best_dir;
}

std::string find_server_tool(const std::string& name) {
  const fs::path dir = server_tool_dir();
  if (!dir.empty() && fs::exists(dir / name)) return (dir / name).string();
  return name;
}

ToolResult run_tool(const ToolRun& run) {
  ToolResult result;
  QProcess process;
  process.setProgram(QString::fromStdString(run.program));
  QStringList args;
  for (const auto& a : run.arguments) args << QString::fromStdString(a);
  process.setArguments(args);
  auto env = QProcessEnvironment::systemEnvironment();
  for (const auto& [k, v] : run.environment) env.insert(QString::fromStdString(k), QString::fromStdString(v));
  process.setProcessEnvironment(env);
  if (!run.working_dir.empty()) process.setWorkingDirectory(QString::fromStdString(run.working_dir.string()));
  process.setProcessChannelMode(QProcess::MergedChannels);

  bool switch_user = false;
  uid_t uid = 0;
  gid_t gid = 0;
  if (!run.run_as_user.empty() && running_as_root()) {
    const passwd* pw = ::getpwnam(run.run_as_user.c_str());
    if (!pw) {
      result.output = "no system user " + run.run_as_user;
      return result;
    }
    switch_user = true;
    uid = pw->pw_uid;
    gid = pw->pw_gid;
    if (run.working_dir.empty()) process.setWorkingDirectory("/tmp");
  }
  // A tool we wait for dies with us: a program killed during a backup leaves
  // no pg_dump writing on. The signal is set after the change of user, which
  // would clear it, and a parent already gone by then ends the child at once.
  // pg_ctl start is left alone: the server it starts outlives the program.
  const bool die_with_parent = !run.detached;
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([switch_user, uid, gid, die_with_parent, parent] {
    if (switch_user && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
    if (die_with_parent && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)) ::_exit(125);
  });

  if (run.detached) {
    // pg_ctl start forks the server; its own exit tells whether it came up.
    process.setStandardInputFile(QProcess::nullDevice());
  }
  process.start();
  if (!process.waitForStarted(10000)) {
    result.output = process.errorString().toStdString();
    return result;
  }
  result.started = true;
  process.closeWriteChannel();
  if (!process.waitForFinished(static_cast<int>(run.timeout.count()))) {
    result.timed_out = true;
    process.kill();
    process.waitForFinished(2000);
  }
  result.output = process.readAll().toStdString();
  result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

}  // namespace pelm::sys
