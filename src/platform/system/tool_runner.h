// Runs the server's tools (initdb, pg_ctl, psql, pg_dump ...) as child
// processes with an argument list: never through a shell, never from a
// generated batch file. A password goes to the child in its environment
// (PGPASSWORD), never on its command line.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pelm::sys {

struct ToolResult {
  int exit_code = -1;
  bool started = false;
  bool timed_out = false;
  std::string output;  // standard output and standard error, merged
  bool ok() const { return started && !timed_out && exit_code == 0; }
};

struct ToolRun {
  std::string program;                 // a path, or a name looked up by find_server_tool
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // added to the inherited one
  std::filesystem::path working_dir;
  std::string run_as_user;             // only honoured when we are root
  std::chrono::milliseconds timeout{std::chrono::minutes(10)};
  bool detached = false;               // pg_ctl start leaves the server running
};

ToolResult run_tool(const ToolRun& run);

// The folder holding the PostgreSQL server's tools: PELM_PG_BIN when set,
// else the newest /usr/lib/postgresql/<n>/bin, else empty (use PATH).
std::filesystem::path server_tool_dir();
std::string find_server_tool(const std::string& name);

// True when the program runs as root, in which case the server and its tools
// run as the `postgres` system user (the server refuses to run as root).
bool running_as_root();

}  // namespace pelm::sys
