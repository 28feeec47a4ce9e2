// The settings every transaction of with_retry begins with (retry.h).
#include "platform/db/retry.h"

#include <atomic>

namespace pelm::db {
namespace {

std::atomic<long long> g_lock_wait_ms{10000};

}  // namespace

std::chrono::milliseconds default_lock_wait() { return std::chrono::milliseconds(g_lock_wait_ms.load()); }

void set_default_lock_wait(std::chrono::milliseconds wait) { g_lock_wait_ms.store(wait.count()); }

void begin_bounded(pqxx::transaction_base& tx, const RetryPolicy& policy) {
  // SET LOCAL, not a query: the work may still choose its isolation level.
  // The bound is the program's own whole number of milliseconds, nothing
  // from outside; SET takes no bound parameters.
  const std::string wait = std::to_string(static_cast<long long>(policy.lock_wait.count()));
  tx.exec("set local lock_timeout = " + wait + "; set local synchronous_commit = " +
          (policy.commit == Commit::ThenWaitForDisk ? "off" : "on"));
}

}  // namespace pelm::db
