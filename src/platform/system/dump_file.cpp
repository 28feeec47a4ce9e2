/*
 * Runs pg_dump into a temporary name and gives the dump its final name only after a good end.
 * write_dump chains the steps: prepare_dump sweeps leftovers and creates and locks the temporary
 * file, the tool fills it, and finish_dump renames or removes it. The locked descriptors sit in
 * one process-wide map keyed by the temporary path's text, so both ends of a dump must be given
 * the same spelling of the final name.
 */
#include "platform/system/dump_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace pelm::sys {
namespace fs = std::filesystem;

fs::path partial_dump_path(const fs::path& final_file) {
  fs::path p = final_file;
  // Appends to the name itself, where /= would add a path component: "a.backup" becomes
  // "a.backup.part", the ending that is_partial_dump looks for.
  p += ".part";
  return p;
}

ToolRun dump_run(const DumpSource& source, const fs::path& partial) {
  ToolRun run;
  run.program = find_server_tool("pg_dump");
  run.arguments = {"-f", partial.string(), "-F", "c", "--use-set-session-authorization"};
  if (source.lock_wait.count() > 0)
    run.arguments.push_back("--lock-wait-timeout=" + std::to_string(source.lock_wait.count()));
  // With -w pg_dump never prompts for a password, so a missing one ends the run instead of leaving
  // it waiting for input.
  run.arguments.insert(run.arguments.end(), {"-h", source.server.host, "-p", std::to_string(source.server.port),
                                             "-U", source.role, "-w", source.database});
  if (!source.password.empty()) run.environment["PGPASSWORD"] = source.password;
  run.timeout = std::chrono::hours(6);
  return run;
}

bool dump_lock_held(const ToolResult& result) {
  // pg_dump bounds its LOCK TABLE statements by a statement timeout and
  // names the statement that failed.
  if (result.ok() || !result.started || result.timed_out) return false;
  // Both parts must appear: a timeout message without LOCK TABLE comes from some other statement
  // and is not a held table.
  const std::string& out = result.output;
  return out.find("LOCK TABLE") != std::string::npos &&
         (out.find("statement timeout") != std::string::npos || out.find("lock timeout") != std::string::npos);
}

namespace {
// The temporary files of the dumps this program is writing, each open and
// locked (flock) while its dump runs: a lock that nobody holds marks a file
// left by a program that ended during its dump.
std::mutex& held_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, int>& held() {
  static std::map<std::string, int> files;
  return files;
}

// Closing the descriptor is what drops the flock. A path that is not in the map is left alone, so
// a second call does no harm.
void release(const fs::path& partial) {
  std::lock_guard lock(held_mutex());
  if (auto it = held().find(partial.string()); it != held().end()) {
    ::close(it->second);
    held().erase(it);
  }
}

bool is_partial_dump(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string tail = ".backup.part";
  // The strict > refuses a file named just ".backup.part", with nothing before the ending.
  return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

int remove_stale_dumps(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty range, and the
  // result is 0.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!is_partial_dump(entry.path()) || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    // O_NOFOLLOW refuses a link put there since the check above, and O_NONBLOCK keeps the open
    // from hanging should the name now be a pipe.
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    // A dump still being written, here or at another workstation, holds its lock.
    struct stat opened {}, named {};
    // Between the open and the lock the name may have passed to another file. Device and inode
    // must match, so that only the file locked here is unlinked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::stat(entry.path().c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && ::unlink(entry.path().c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

std::string prepare_dump(const fs::path& final_file) {
  // A bare file name has an empty parent path, which stands for the current folder.
  remove_stale_dumps(final_file.parent_path().empty() ? fs::path(".") : final_file.parent_path());
  const fs::path partial = partial_dump_path(final_file);
  // An earlier prepare_dump of this name without its finish_dump still holds its lock, so the
  // sweep passed over that file. Its descriptor is closed here, before the map entry is
  // overwritten below.
  release(partial);
  ::unlink(partial.c_str());  // a leftover of a dump that was cut off
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return "cannot write " + partial.string() + ": " + std::strerror(errno);
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  // A sweep elsewhere may take the new file between our create and our
  // lock, and remove it: then this dump does not go ahead.
  struct stat opened {}, named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::stat(partial.c_str(), &named) != 0 ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    ::close(fd);
    return "cannot lock " + partial.string();
  }
  std::lock_guard lock(held_mutex());
  // The descriptor stays open only for its lock. pg_dump opens the file by name, and flock, being
  // advisory, does not stop it from writing.
  held()[partial.string()] = fd;
  return {};
}

ToolResult finish_dump(ToolResult result, const fs::path& final_file) {
  const fs::path partial = partial_dump_path(final_file);
  std::error_code ec;
  if (!result.ok()) {
    // Removed while still locked, so that no sweep competes for the file.
    fs::remove(partial, ec);
    release(partial);
    return result;
  }
  // The lock is kept across the rename: let go earlier, a sweep could delete the finished dump
  // while it still has its temporary name. An existing file of the final name is replaced.
  fs::rename(partial, final_file, ec);
  release(partial);
  if (ec) {
    fs::remove(partial, ec);
    result.exit_code = 1;
    result.output = "cannot rename the dump to " + final_file.string() + ": " + ec.message();
  }
  return result;
}

ToolResult write_dump(const DumpSource& source, const fs::path& final_file) {
  // On an error the tool is not run, and finish_dump has nothing to undo.
  if (auto error = prepare_dump(final_file); !error.empty()) {
    ToolResult r;
    r.output = error;
    return r;
  }
  return finish_dump(run_tool(dump_run(source, partial_dump_path(final_file))), final_file);
}

// A timeout is reported first, then a failed start, each followed by the output if there is any.
// Otherwise the output stands alone, and a silent tool is described by its exit code.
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
  // Sets exactly 0700 whatever the umask left. Parent folders created on the way are not changed.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace pelm::sys
