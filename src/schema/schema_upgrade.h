// Brings a data file made by an older release up to today's shape. Called by
// the log-on at every GO, connected as SYSTEM, before the user is checked.
// Every step is idempotent (if not exists, or a test before the change), so
// running the list on a current file changes nothing, and each runs on its
// own: a step that fails is recorded and the next one runs (but see the
// bound of its waits, below). Unlike the old
// list, the stock checks on inventory are never dropped: they are added
// only where missing, so stock is never unguarded while others are saving.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::schema {

struct UpgradeStep {
  std::string name;
  std::string sql;
  // A query answering whether the step still has work to do. Testing first
  // keeps a current file from taking the table locks that ALTER TABLE takes
  // even when it ends up changing nothing. Empty: always run `sql`.
  std::string needed;
  // The values of `needed` ($1, $2 ...), bound as parameters.
  std::vector<std::string> needed_params = {};
  // A lock another session holds makes the step give way (recorded as a
  // failure, tried again at the next log-on) instead of ending the upgrade.
  bool gives_way = false;
  // The values of `sql` ($1, $2 ...), bound as parameters: `sql` is then
  // one statement.
  std::vector<std::string> sql_params = {};
};

struct UpgradeReport {
  int steps_run = 0;
  std::vector<std::string> failures;  // "step: server message"
  bool ok() const { return failures.empty(); }
};

const std::vector<UpgradeStep>& upgrade_steps();

// Each step waits for a lock another session holds (an open transaction
// at another workstation, `lock table ...` at a user's SQL client) no
// longer than a save does (db::default_lock_wait). Past that the upgrade
// ends, the steps after it not run, with DbError kLockHeldText (SQLSTATE
// 55P03); a step that gives way is recorded and the next one runs.
UpgradeReport upgrade_schema(pqxx::connection& conn);

}  // namespace pelm::schema
