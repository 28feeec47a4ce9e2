// The kit's transactions beside with_retry's and db::BoundedRead
// (retry.h): a read of one snapshot, and statements outside any
// transaction block, each waiting for a lock no longer than a save does
// (default_lock_wait); past it the statement fails with kLockHeldState
// (is_lock_held).
#pragma once

#include <chrono>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "platform/db/held.h"
#include "platform/db/retry.h"

namespace pelm::db {

// A read-only transaction of one snapshot (repeatable read): every
// statement sees the file as the first one did (the books check, the year
// end's and the carry's reads of a whole year).
class BoundedSnapshot final : public detail::Held<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>> {
 public:
  explicit BoundedSnapshot(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait = default_lock_wait());
};

namespace detail {
// Gives the connection's session the lock wait `lock_wait` while a
// BoundedStatements lives, and gives it back the one it had (see below).
class SessionLockWait {
 public:
  SessionLockWait(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait);
  ~SessionLockWait() noexcept;
  SessionLockWait(const SessionLockWait&) = delete;
  SessionLockWait& operator=(const SessionLockWait&) = delete;

 private:
  pqxx::connection_base& conn_;
  std::optional<std::string> before_;  // the session's own, when it differed
};
}  // namespace detail

// Statements outside any transaction block: what cannot run inside one
// (CREATE and DROP DATABASE, ANALYZE of a whole file), the server's
// catalogue, the one-statement reads of another year's file. Each waits
// for a lock no longer than `lock_wait`: the bound is the session's own
// (SET lock_timeout through libpqxx's variables, so that a connection that
// has it already is not asked again, and one found again gets it back)
// while this lives; once it is gone the session's lock wait is what it was
// before (a connection used after it by a session of its own, the sample's
// fill, a benchmark's vacuum, waits as it did).
class BoundedStatements final : private detail::SessionLockWait, public detail::Held<pqxx::nontransaction> {
 public:
  explicit BoundedStatements(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait = default_lock_wait());
};

}  // namespace pelm::db
