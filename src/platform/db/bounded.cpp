// The kit's snapshot read and statements; see bounded.h.
#include "platform/db/bounded.h"

#include <string>

namespace pelm::db {

BoundedSnapshot::BoundedSnapshot(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : pqxx::internal::namedclass("BoundedSnapshot"), pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>(conn) {
  exec(detail::lock_wait_of(lock_wait));
}

detail::SessionLockWait::SessionLockWait(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait) {
  // libpqxx answers from the value it set last, without asking the server.
  const std::string wait = std::to_string(static_cast<long long>(lock_wait.count()));
  if (conn.get_variable("lock_timeout") != wait) conn.set_variable("lock_timeout", wait);
}

BoundedStatements::BoundedStatements(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : pqxx::internal::namedclass("BoundedStatements"), detail::SessionLockWait(conn, lock_wait),
      pqxx::nontransaction(conn) {}

}  // namespace pelm::db
