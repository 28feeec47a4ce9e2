// Duplicating the open data file into the data file "newfile" on the same
// server: the whole file, every table and column, as one snapshot, through
// the backup's dump and the restore into a new data file (which makes the
// database, restores it in one transaction and gives it its own group of
// users, and drops it again on any failure). The administrator only; refused
// while "newfile" exists. The row counts of every table are compared at the
// end.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>

#include "platform/db/connection.h"

namespace pelm::maintenance {

inline constexpr const char* kDuplicateFileName = "newfile";

struct DuplicateRequest {
  db::Target user;   // the logged-on user on the open file: the right is checked as him
  db::Target owner;  // the role that makes and owns data files (its database is ignored)
  std::string data_file;
  std::filesystem::path work_dir;  // where the dump is kept while it is restored; empty: the system's
};

struct DuplicateOutcome {
  bool ok = false;
  QString message;
  QString details;
};

// The question asked before anything is done.
QString duplicate_question(const QString& data_file);

// Each status text as the work reaches it (on the worker's thread).
using DuplicateProgress = std::function<void(const QString& text)>;

DuplicateOutcome make_duplicate_file(const DuplicateRequest& request, const DuplicateProgress& progress = {});

}  // namespace pelm::maintenance
