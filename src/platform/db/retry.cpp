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
    : detail::Held<pqxx::nontransaction>(conn) {
  tx_.exec("begin; " + settings_of(policy));
}

BoundedTransaction::~BoundedTransaction() noexcept {
  if (ended_) return;
  try {
    if (tx_.conn().is_open()) tx_.exec("rollback");
  } catch (...) {
    // A connection lost on the way: the server has rolled it back.
  }
}

void BoundedTransaction::commit() {
  // As a pqxx::work commits: a commit whose answer was lost is in doubt.
  ended_ = true;
  try {
    tx_.exec("commit");
  } catch (const pqxx::statement_completion_unknown& e) {
    throw pqxx::in_doubt_error(e.what());
  } catch (const std::exception& e) {
    if (!tx_.conn().is_open()) throw pqxx::in_doubt_error(e.what());
    throw;
  }
  tx_.commit();
}

WorkThenSettings::WorkThenSettings(pqxx::connection_base& conn, const RetryPolicy& policy)
    : detail::Held<pqxx::work>(conn) {
  tx_.exec(settings_of(policy));
}

BoundedRead::BoundedRead(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait)
    : detail::Held<pqxx::read_transaction>(conn) {
  tx_.exec(detail::lock_wait_of(lock_wait));
}

}  // namespace pelm::db
