// Backup on demand: a custom-format dump of a data file into a folder the
// user chooses, under a name the window suggests, after the folder and its
// free space have been checked. The dump runs as the role that owns the data
// file, its password in the tool's environment; only a whole dump carries
// the file's name (platform/system/dump_file.h). A table another
// workstation holds is waited for as long as a save waits, then the backup
// fails and says that another workstation holds the data file. Also lists
// the backup files of a folder, which the restore window shows.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "platform/system/dump_file.h"

namespace pelm::maintenance {

// The data file's name followed at once by the moment as "yyyy-MM-dd hh-mm-ss".
QString suggested_backup_name(const QString& data_file, const QDateTime& now);

// <folder>/<name>.backup, the name used as typed (".backup" is always added).
QString backup_file_path(const QString& folder, const QString& name);

// At least 0.01 GB free (the byte count divided by 1024 three times).
bool space_sufficient(qint64 bytes_available);

// What stops a backup into `folder` named `name`, as the text to show:
// "SELECT PROPER DRIVE" for a folder that is missing or not writable,
// "INSUFFICIENT SPACE " for too little room, a refusal of a name that is
// empty or names another folder; nothing when the backup may go ahead.
// `bytes_available` replaces the folder's free space (tests).
std::optional<QString> check_backup_target(const QString& folder, const QString& name,
                                           std::optional<qint64> bytes_available = std::nullopt);

struct BackupOutcome {
  bool ok = false;
  QString file;
  // Why it failed: the tool's own message, or db::kDumpHeldText when
  // another workstation held a table past a save's bound (`held`).
  QString message;
  QString details;  // the tool's own message when it failed
  bool held = false;
};

// Writes the dump, waiting for the tool; the tables' locks are waited for
// no longer than a save waits (db::default_lock_wait, whatever the
// source's lock_wait).
BackupOutcome take_backup(sys::DumpSource source, const QString& file);

struct BackupFile {
  QString name;
  QDateTime modified;
  qint64 size = 0;
};

// Every "*.backup" file of the folder, by name.
std::vector<BackupFile> list_backup_files(const QString& folder);

// A size in kilobytes with four decimals: 2048 bytes -> "2.0000".
QString size_in_kb(qint64 bytes);

}  // namespace pelm::maintenance
