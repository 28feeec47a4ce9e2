// The table maintenance of a data file: VACUUM of every table of all_tables
// and a rebuild (REINDEX INDEX CONCURRENTLY) of the indexes that have grown
// sparse. None of it blocks the inserts and updates of other workstations.
// Only one workstation at a time does it (an advisory lock); one that finds
// it running skips it. Runs as SYSTEM, on a connection of its own: the main
// window starts it on a worker thread once it is shown; the server tools'
// "Compact and Reindex Datafile" runs it with every index rebuilt.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::core {

// Advisory-lock class id (first key of pg_advisory_lock(int, int)); second key 0.
inline constexpr int kMaintenanceLock = 0x50454c02;

// A B-tree index is sparse, and worth rebuilding, when its leaf pages are
// on average less than half full (pgstatindex's avg_leaf_density). Indexes
// of fewer leaf pages than kMinLeafPages are never rebuilt: there is nothing
// to gain, and a fresh index of a handful of rows is always "sparse".
inline constexpr double kSparseLeafDensity = 50.0;
inline constexpr long kMinLeafPages = 8;

enum class Reindex {
  Sparse,  // only the sparse indexes (the maintenance after a log-on)
  Every,   // every index (the explicit compacting of a data file)
};

struct IndexDensity {
  std::string index;
  double leaf_density = 0;  // per cent
  long leaf_pages = 0;
  bool sparse() const { return leaf_pages >= kMinLeafPages && leaf_density < kSparseLeafDensity; }
};

struct MaintenanceReport {
  bool skipped = false;  // another workstation holds the maintenance
  bool stopped = false;  // stopped on request before the end
  int tables = 0;
  std::vector<std::string> reindexed;  // index names
  std::vector<QString> failures;       // "table: server message"
  bool ok() const { return failures.empty(); }
};

struct MaintenanceOptions {
  Reindex reindex = Reindex::Sparse;
  // Told the name of each table before its turn (from the worker thread).
  std::function<void(const std::string& table, int number, int count)> progress;
  // Checked between statements; set to end the run early.
  const std::atomic<bool>* stop = nullptr;
};

// The B-tree indexes of `table` (valid ones) with their leaf density.
// Needs the pgstattuple extension; throws when it is missing.
std::vector<IndexDensity> index_densities(pqxx::connection& conn, const std::string& table);

MaintenanceReport maintain_tables(pqxx::connection& system_conn, const MaintenanceOptions& options = {});

// "DATABASE FAILURE CONTACT BRASK" with the failures as details.
QString maintenance_failure_text();
QString maintenance_failure_details(const MaintenanceReport& report);

}  // namespace pelm::core
