// Restoring a data file from a backup: always into a NEW database, never
// over an existing one. The backup is checked first (pg_restore --list),
// the database made, the backup restored into it in one transaction as the
// role that owns data files (without the ownership and rights recorded in
// it), and the file given its rights. Any failure after the database was
// made drops that database again, so a failed restore leaves nothing.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/connection.h"

namespace pelm::maintenance {

// A new data file's name: 1 to 63 of the digits 0-9 and letters a-z.
bool valid_data_file_name(const QString& name);
inline constexpr const char* kDataFileNameRule =
    "THE NAME OF THE NEW DATA FILE MAY HOLD ONLY DIGITS AND SMALL LETTERS (a TO z).";

// The text as the name box takes it: only digits and lower-case letters are kept.
QString name_keys_only(const QString& typed);

struct RestoreRequest {
  db::Target server;  // a role that may create databases (SYSTEM); its database is ignored
  std::filesystem::path backup_file;
  QString new_name;
};

struct RestoreOutcome {
  bool ok = false;
  QString message;  // for the user
  QString details;  // the tool's or the server's own words
  // Set when a role the new file needs is taken on the server: which one,
  // in the user's words, without what that means for the restore.
  QString role_taken;
};

// step 1..kRestoreSteps with what is being done.
inline constexpr int kRestoreSteps = 4;
using RestoreProgress = std::function<void(int step, const QString& text)>;

RestoreOutcome restore_backup(const RestoreRequest& request, const RestoreProgress& progress = {});

}  // namespace pelm::maintenance
