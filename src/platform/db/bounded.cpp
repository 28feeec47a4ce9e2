// The kit's snapshot read and statements; see bounded.h.
#include "platform/db/bounded.h"

#include <string>
#include <utility>

namespace pelm::db {

BoundedSnapshot::BoundedSnapshot(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : detail::Held<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>>(conn) {
  tx_.exec(detail::lock_wait_of(lock_wait));
}

detail::SessionLockWait::SessionLockWait(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : conn_(conn) {
  // libpqxx answers from the value it set last, without asking the server;
  // a session it set none on is asked once.
  const std::string wait = std::to_string(static_cast<long long>(lock_wait.count()));
  std::string before = conn.get_variable("lock_timeout");
  if (before == wait) return;
  conn.set_variable("lock_timeout", wait);
  before_ = std::move(before);
}

detail::SessionLockWait::~SessionLockWait() noexcept {
  if (!before_) return;
  try {
    // On a closed connection libpqxx only notes it, for the session found again.
    conn_.set_variable("lock_timeout", *before_);
  } catch (...) {
    // Lost on the way: the session, and the bound with it, are gone.
  }
}

BoundedStatements::BoundedStatements(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : detail::SessionLockWait(conn, lock_wait), detail::Held<pqxx::nontransaction>(conn) {}

}  // namespace pelm::db
