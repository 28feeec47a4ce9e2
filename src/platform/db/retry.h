// The retry pattern of a transaction that takes shared counters or stock.
// The work runs in a fresh transaction; when another workstation got in the
// way (serialization failure, deadlock, a lock that could not be had, a key
// taken at the same moment) the transaction is rolled back and run again, up
// to the caller's limit. Any other failure, and running out of attempts,
// ends in a DbError carrying the caller's message and the server's details;
// a lost connection and a value the column cannot take end at once with
// their own texts (see to_db_error). The work must do nothing but database
// work: it may run more than once.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/db/db_error.h"
#include "platform/db/on_disk.h"

namespace pelm::db {

// When a commit lets go of the rows it locked (see on_disk.h).
enum class Commit {
  OnDisk,          // the server's default: once the commit is on disk
  ThenWaitForDisk  // at once; the call still returns only once it is on disk
};

struct RetryPolicy {
  int attempts = 5;          // 75 for purchase lines, 250 for sale lines ...
  std::string failure_text;  // shown when the work cannot be done
  Commit commit = Commit::OnDisk;
};

template <typename Work>
auto with_retry(pqxx::connection& conn, const RetryPolicy& policy, Work&& work) {
  std::string details;
  std::string state;
  for (int attempt = 1; attempt <= policy.attempts; ++attempt) {
    try {
      pqxx::work tx(conn);
      const bool wait_for_disk = policy.commit == Commit::ThenWaitForDisk;
      if (wait_for_disk) tx.exec0("set local synchronous_commit = off");
      if constexpr (std::is_void_v<decltype(work(tx))>) {
        work(tx);
        tx.commit();
        if (wait_for_disk) wait_until_on_disk(conn);
        return;
      } else {
        auto result = work(tx);
        tx.commit();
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
      if (!conn.is_open() && !is_connection_lost(state)) throw DbError(kConnectionLostText, details, kConnectionLostState);
      if (!is_transient(state)) throw to_db_error(e, policy.failure_text);
    }
  }
  throw DbError(policy.failure_text, details, state);
}

}  // namespace pelm::db
