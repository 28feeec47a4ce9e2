// A tool the program waits for dies with the program: killed during a
// backup, it leaves no pg_dump writing on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system/tool_runner.h"

namespace pelm::sys {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gone, or a zombie nobody has reaped yet.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(ToolRunner, AToolDiesWithTheProgramThatRunsIt) {
  char pattern[] = "/tmp/pelm-tool-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path pid_file = dir / "pid";

  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // The program: runs a long tool and waits for it, as a backup does.
    run_tool({.program = "/bin/sh",
              .arguments = {"-c", "echo $$ > '" + (dir / "pid.new").string() + "' && mv '" +
                                      (dir / "pid.new").string() + "' '" + pid_file.string() + "' && exec sleep 300"},
              .timeout = std::chrono::minutes(10)});
    ::_exit(0);
  }
  pid_t tool = 0;
  for (int i = 0; i < 200 && tool == 0; ++i) {
    std::ifstream in(pid_file);
    if (!(in >> tool)) tool = 0;
    if (tool == 0) std::this_thread::sleep_for(50ms);
  }
  ASSERT_GT(tool, 0) << "the tool did not start";
  EXPECT_FALSE(process_gone(tool));

  ::kill(program, SIGKILL);  // killed during its backup
  ::waitpid(program, nullptr, 0);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = process_gone(tool);
    if (!gone) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(gone) << "the tool runs on after the program was killed";
  if (!gone) ::kill(tool, SIGKILL);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(ToolRunner, AToolEndsNormallyWithItsOutput) {
  const auto r = run_tool({.program = "/bin/sh", .arguments = {"-c", "echo made; exit 3"}});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.output, "made\n");
}

}  // namespace
}  // namespace pelm::sys
