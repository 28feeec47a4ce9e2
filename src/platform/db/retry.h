// The retry pattern of a transaction that takes shared counters or stock.
// The work runs in a fresh transaction; when another workstation got in the
// way (serialization failure, deadlock, a lock that could not be had, a key
// taken at the same moment) the transaction is rolled back and run again, up
// to the caller's limit. No wait for a lock lasts longer than the policy's
// lock_wait: a row or lock that another session holds longer (an open
// transaction at another desk, a user's own SQL client) ends the work with
// kLockHeldText, nothing written. Whatever synchronous_commit the session,
// its role or the server holds, the work returns only once its commit is on
// disk. A connection lost before the commit (a server restarted, a
// network gone for a while) is found again (find_again, connection.h) and
// the work runs again: nothing of the lost transaction was written. A
// connection found closed is found again before the work starts. Lost
// during the commit or while waiting for the disk, the work is never run
// again: the user is told that it may or may not have been saved. Any
// other failure, and running out of attempts, ends in a DbError carrying
// the caller's message and the server's details; a server that cannot be
// reached and a value the column cannot take end at once with their own
// texts (see to_db_error). The work must do nothing but database work: it
// may run more than once.
#pragma once

#include <chrono>
#include <pqxx/pqxx>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/held.h"
#include "platform/db/on_disk.h"
#include "platform/db/phases.h"

namespace pelm::db {

// When a commit lets go of the rows it locked (see on_disk.h).
enum class Commit {
  OnDisk,          // the server's default: once the commit is on disk
  ThenWaitForDisk  // at once; the call still returns only once it is on disk
};

// The longest a transaction of with_retry waits for one lock: far beyond the
// queue of a series at its busiest (a quarter of a second at fifty desks),
// short enough that a clerk is told rather than left waiting. Tests shorten it.
std::chrono::milliseconds default_lock_wait();
void set_default_lock_wait(std::chrono::milliseconds wait);

struct RetryPolicy {
  int attempts = 5;          // 75 for purchase lines, 250 for sale lines ...
  std::string failure_text;  // shown when the work cannot be done
  Commit commit = Commit::OnDisk;
  std::chrono::milliseconds lock_wait = default_lock_wait();
};

// The transaction of with_retry begins with its settings: the bound of a
// lock wait, and when its commit lets go of its locks (an OnDisk commit
// waits for the disk even where the session's setting is off). A work that
// takes any transaction (pqxx::transaction_base&) is given a
// BoundedTransaction, whose BEGIN carries them in the same round trip; one
// that takes a pqxx::work (every window's, through core::run) is given a
// WorkThenSettings, which sends them just after its BEGIN.
//
// A BoundedTransaction is a transaction block the kit begins and ends
// itself on a libpqxx nontransaction (libpqxx's own BEGIN cannot carry
// statements): its commit is in doubt where a pqxx::work's would be, and
// one left without a commit is rolled back.
class BoundedTransaction final : public detail::Held<pqxx::nontransaction> {
 public:
  BoundedTransaction(pqxx::connection_base& conn, const RetryPolicy& policy);
  ~BoundedTransaction() noexcept;
  pqxx::transaction_base& transaction() noexcept { return tx_; }
  void commit();

 private:
  bool ended_ = false;
};

class WorkThenSettings final : public detail::Held<pqxx::work> {
 public:
  WorkThenSettings(pqxx::connection_base& conn, const RetryPolicy& policy);
};

// A read-only transaction whose lock waits are bounded as a save's are: a
// table or row another workstation holds (an open transaction at an SQL
// client) is waited for `lock_wait` at most, then the read fails with
// kLockHeldState (is_lock_held). core::read and the report windows' reads
// run in one of these.
class BoundedRead final : public detail::Held<pqxx::read_transaction> {
 public:
  explicit BoundedRead(pqxx::connection_base& conn, std::chrono::milliseconds lock_wait = default_lock_wait());
};

namespace detail {
// The statement that bounds the lock waits of the transaction it runs in
// (SET LOCAL lock_timeout): BoundedRead's, BoundedSnapshot's.
std::string lock_wait_of(std::chrono::milliseconds lock_wait);
}  // namespace detail

template <typename Work>
using TransactionFor = std::conditional_t<std::is_invocable_v<Work&, pqxx::transaction_base&>, BoundedTransaction,
                                          WorkThenSettings>;

template <typename Work>
auto with_retry(pqxx::connection& conn, const RetryPolicy& policy, Work&& work) {
  std::string details;
  std::string state;
  for (int attempt = 1; attempt <= policy.attempts; ++attempt) {
    if (!conn.is_open()) find_again(conn);
    try {
      Phase begin("begin");
      TransactionFor<Work> tx(conn, policy);
      begin.end();
      const auto commit = [&] {
        const Phase phase("commit");
        tx.commit();
      };
      const bool wait_for_disk = policy.commit == Commit::ThenWaitForDisk;
      auto& held = tx.transaction();
      if constexpr (std::is_void_v<decltype(work(held))>) {
        work(held);
        commit();
        if (wait_for_disk) wait_until_on_disk(conn);
        return;
      } else {
        auto result = work(held);
        commit();
        if (wait_for_disk) wait_until_on_disk(conn);
        return result;
      }
    } catch (const DbError&) {
      throw;  // the work's own refusal (a check before writing) is final
    } catch (const pqxx::failure& e) {
      // pqxx::failure, not sql_error: libpqxx 6 throws deadlocks and
      // serialization failures as transaction_rollback, beside sql_error.
      details = e.what();
      state = sqlstate_of(e);
      if (state == kCommitUnknownState) throw to_db_error(e, policy.failure_text);
      if (!conn.is_open() || is_connection_lost(state)) {
        // Nothing of this attempt was written: the next one finds the
        // connection again (or says that the server cannot be reached).
        state = kConnectionLostState;
        continue;
      }
      if (!is_transient(state)) throw to_db_error(e, policy.failure_text);
    }
  }
  if (state == kConnectionLostState) throw DbError(kConnectionLostText, details, state);
  throw DbError(policy.failure_text, details, state);
}

// A read on `conn` that finds a lost connection again: found closed, it is
// found again first (find_again); lost during the read, it is found again
// and the read runs once more (a read writes nothing). Other failures pass.
template <typename Read>
auto read_again_once_lost(pqxx::connection& conn, Read&& read) {
  if (!conn.is_open()) find_again(conn);
  try {
    return read();
  } catch (const pqxx::failure& e) {
    if (conn.is_open() && !is_connection_lost(sqlstate_of(e))) throw;
  }
  find_again(conn);
  return read();
}

}  // namespace pelm::db
