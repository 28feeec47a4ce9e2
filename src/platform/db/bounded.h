// The kit's transactions beside with_retry's and db::BoundedRead
// (retry.h): a read of one snapshot, and statements outside any
// transaction block, each waiting for a lock no longer than a save does
// (default_lock_wait); past it the statement fails with kLockHeldState
// (is_lock_held).
#pragma once

#include <chrono>
#include <pqxx/pqxx>

#include "platform/db/retry.h"

namespace pelm::db {

// A read-only transaction of one snapshot (repeatable read): every
// statement sees the file as the first one did (the books check, the year
// end's and the carry's reads of a whole year).
class BoundedSnapshot : public pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> {
 public:
  explicit BoundedSnapshot(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait = default_lock_wait());
};

namespace detail {
// Gives the connection's session the lock wait `lock_wait` before a
// BoundedStatements begins (see below).
struct SessionLockWait {
  SessionLockWait(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait);
};
}  // namespace detail

// Statements outside any transaction block: what cannot run inside one
// (CREATE and DROP DATABASE, ANALYZE of a whole file), the server's
// catalogue, the one-statement reads of another year's file. Each waits
// for a lock no longer than `lock_wait`: the bound is the session's own
// (SET lock_timeout through libpqxx's variables, so that a connection that
// has it already is not asked again, and one found again gets it back),
// and stays on the connection after this is gone.
class BoundedStatements : private detail::SessionLockWait, public pqxx::nontransaction {
 public:
  explicit BoundedStatements(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait = default_lock_wait());
};

}  // namespace pelm::db
