// Writing a custom-format dump of a data file (pg_dump -F c) so that only a
// whole dump ever carries the final name: the tool writes into a temporary
// name beside it, made owner-only (0600) before the tool opens it; a dump
// that ends well is renamed into place, any other is removed. The periodic
// backup and the backup on demand both write their files this way. The tool
// waits for the tables' locks no longer than its caller says (a save's
// bound): a table another workstation holds ends the dump, and
// dump_lock_held() tells that failure from the others.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/system/server_settings.h"
#include "platform/system/tool_runner.h"

namespace pelm::sys {

struct DumpSource {
  ServerAddress server;
  std::string database;
  std::string role;
  std::string password;  // handed to pg_dump in its environment only
  // The longest wait for a table's lock (pg_dump --lock-wait-timeout); the
  // callers pass a save's bound, db::default_lock_wait. Zero: no bound.
  std::chrono::milliseconds lock_wait{0};
};

// "<final>.part": never matches "*.backup", so no list shows a dump in progress.
std::filesystem::path partial_dump_path(const std::filesystem::path& final_file);

// The pg_dump run writing `partial` (argument list, password in PGPASSWORD).
ToolRun dump_run(const DumpSource& source, const std::filesystem::path& partial);

// Removes the temporary files ("*.backup.part") of the folder that no dump
// is writing: those left by a program that ended during its dump. A dump in
// progress, of this program or another workstation's, holds a lock on its
// file and keeps it. Returns the number removed.
int remove_stale_dumps(const std::filesystem::path& folder);

// Removes the folder's stale temporary files, then makes this dump's, empty
// and owner-only, and holds its lock until finish_dump; returns an error
// text, empty on success.
std::string prepare_dump(const std::filesystem::path& final_file);

// After the run: renames the temporary file into place when the tool ended
// well, removes it otherwise, and lets its lock go. A rename that fails
// turns the result into a failure.
ToolResult finish_dump(ToolResult result, const std::filesystem::path& final_file);

// The three steps above, waiting for the tool.
ToolResult write_dump(const DumpSource& source, const std::filesystem::path& final_file);

// The dump ended because a table's lock was not had within the source's
// lock_wait (another workstation holds the table).
bool dump_lock_held(const ToolResult& result);

// The tool's own message for a failed run (its output, trimmed), or why it
// could not be started.
std::string tool_message(const ToolResult& result, const std::string& tool);

// Makes a folder for dumps that only its owner can enter (0700); an existing
// folder keeps its permissions.
void make_private_dir(const std::filesystem::path& dir);

}  // namespace pelm::sys
