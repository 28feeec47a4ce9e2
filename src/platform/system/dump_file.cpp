#include "platform/system/dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelm::sys {
namespace fs = std::filesystem;

fs::path partial_dump_path(const fs::path& final_file) {
  fs::path p = final_file;
  p += ".part";
  return p;
}

ToolRun dump_run(const DumpSource& source, const fs::path& partial) {
  ToolRun run;
  run.program = find_server_tool("pg_dump");
  run.arguments = {"-f", partial.string(), "-F", "c", "--use-set-session-authorization",
                   "-h", source.server.host, "-p", std::to_string(source.server.port),
                   "-U", source.role, "-w", source.database};
  if (!source.password.empty()) run.environment["PGPASSWORD"] = source.password;
  run.timeout = std::chrono::hours(6);
  return run;
}

std::string prepare_dump(const fs::path& final_file) {
  const fs::path partial = partial_dump_path(final_file);
  ::unlink(partial.c_str());  // a leftover of a dump that was cut off
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return "cannot write " + partial.string() + ": " + std::strerror(errno);
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  ::close(fd);
  return {};
}

ToolResult finish_dump(ToolResult result, const fs::path& final_file) {
  const fs::path partial = partial_dump_path(final_file);
  std::error_code ec;
  if (!result.ok()) {
    fs::remove(partial, ec);
    return result;
  }
  fs::rename(partial, final_file, ec);
  if (ec) {
    fs::remove(partial, ec);
    result.exit_code = 1;
    result.output = "cannot rename the dump to " + final_file.string() + ": " + ec.message();
  }
  return result;
}

ToolResult write_dump(const DumpSource& source, const fs::path& final_file) {
  if (auto error = prepare_dump(final_file); !error.empty()) {
    ToolResult r;
    r.output = error;
    return r;
  }
  return finish_dump(run_tool(dump_run(source, partial_dump_path(final_file))), final_file);
}

std::string tool_message(const ToolResult& result, const std::string& tool) {
  std::string text = result.output;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (result.timed_out) return tool + " did not finish in time" + (text.empty() ? "" : ": " + text);
  if (!result.started) return tool + " could not be started" + (text.empty() ? "" : ": " + text);
  if (text.empty()) return tool + " ended with code " + std::to_string(result.exit_code);
  return text;
}

void make_private_dir(const fs::path& dir) {
  if (fs::exists(dir)) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw fs::filesystem_error("cannot make the folder", dir, ec);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace pelm::sys
