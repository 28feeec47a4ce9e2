// Another workstation holding what an operation needs, for the tests of the
// bounded lock waits: the bound shortened while a test runs, and a lock
// held by a statement in an open transaction or by a session.
#pragma once

#include <chrono>
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "platform/db/retry.h"

namespace pelm::test {

// Every retried transaction waits 300 ms for a lock while this lives, then
// the program's own ten seconds again.
struct ShortLockWait {
  ShortLockWait() { db::set_default_lock_wait(std::chrono::milliseconds(300)); }
  ~ShortLockWait() { db::set_default_lock_wait(std::chrono::seconds(10)); }
  ShortLockWait(const ShortLockWait&) = delete;
  ShortLockWait& operator=(const ShortLockWait&) = delete;
};

// One holder of a table of them: what it stands for, whether a clerk holds
// it (else the superuser, as a save that stopped would), and how.
struct LockHolder {
  const char* what;
  bool clerk;
  bool in_transaction;
  const char* sql;
};

// Runs `sql` on `conn`: in a transaction left open (returned; the lock goes
// with it) or as a statement of its own, whose session-level lock goes with
// the connection (nothing returned).
inline std::unique_ptr<pqxx::work> hold(pqxx::connection& conn, const char* sql, bool in_transaction) {
  if (!in_transaction) {
    pqxx::nontransaction(conn).exec(sql);
    return nullptr;
  }
  auto held = std::make_unique<pqxx::work>(conn);
  held->exec(sql);
  return held;
}

// A lock held in a transaction left open that the server ends after
// `most` idle in it (the holder's session goes, and the lock with it): a
// wait that should have ended at its bound ends then, and the test fails
// instead of hanging.
inline std::unique_ptr<pqxx::work> hold_at_most(pqxx::connection& conn, const char* sql, std::chrono::seconds most) {
  pqxx::nontransaction(conn).exec("set idle_in_transaction_session_timeout = " + std::to_string(most.count() * 1000));
  return hold(conn, sql, true);
}

}  // namespace pelm::test
