// The transactions of with_retry and the settings they begin with (retry.h).
#include "platform/db/retry.h"

#include <atomic>

namespace pelm::db {
namespace {

std::atomic<long long> g_lock_wait_ms{10000};

std::string settings_of(const RetryPolicy& policy) {
  return detail::lock_wait_of(policy.lock_wait) + "; set local synchronous_commit = " +
         (policy.commit == Commit::ThenWaitForDisk ? "off" : "on");
}

}  // namespace

// SET LOCAL, not a query: the work may still choose its isolation level.
// The bound is the program's own whole number of milliseconds, nothing
// from outside; SET takes no bound parameters.
std::string detail::lock_wait_of(std::chrono::milliseconds lock_wait) {
  return "set local lock_timeout = " + std::to_string(static_cast<long long>(lock_wait.count()));
}

std::chrono::milliseconds default_lock_wait() { return std::chrono::milliseconds(g_lock_wait_ms.load()); }

void set_default_lock_wait(std::chrono::milliseconds wait) { g_lock_wait_ms.store(wait.count()); }

BoundedTransaction::BoundedTransaction(pqxx::connection_base& conn, const RetryPolicy& policy)
    : pqxx::internal::namedclass("BoundedTransaction"),
      pqxx::dbtransaction(conn, pqxx::isolation_traits<pqxx::read_committed>::name()),
      begin_("begin; " + settings_of(policy)) {
  Begin();
}

BoundedTransaction::~BoundedTransaction() noexcept { End(); }

void BoundedTransaction::do_begin() {
  // As a pqxx::work begins (libpqxx's own tries at BEGIN).
  direct_exec(begin_.c_str(), 2);
}

void BoundedTransaction::do_commit() {
  // As a pqxx::work commits: a commit whose answer was lost is in doubt.
  try {
    direct_exec("commit");
  } catch (const pqxx::statement_completion_unknown& e) {
    throw pqxx::in_doubt_error(e.what());
  } catch (const std::exception& e) {
    if (!conn().is_open()) throw pqxx::in_doubt_error(e.what());
    throw;
  }
}

WorkThenSettings::WorkThenSettings(pqxx::connection_base& conn, const RetryPolicy& policy)
    : pqxx::internal::namedclass("WorkThenSettings"), pqxx::work(conn) {
  exec(settings_of(policy));
}

BoundedRead::BoundedRead(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : pqxx::internal::namedclass("BoundedRead"), pqxx::read_transaction(conn) {
  exec(detail::lock_wait_of(lock_wait));
}

}  // namespace pelm::db
