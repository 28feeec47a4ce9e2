#include "platform/db/on_disk.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/db/db_error.h"
#include "platform/db/phases.h"

namespace pelm::db {
namespace {

// The log is on disk past `position`, as the server says.
void wait_for_flush(pqxx::connection& conn, const std::string& position) {
  pqxx::nontransaction tx(conn);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!tx.exec_params1("select pg_current_wal_flush_lsn() >= $1::pg_lsn", position)[0].as<bool>()) {
    if (std::chrono::steady_clock::now() > give_up)
      throw DbError(kCommitUnknownText, "the log was not written out within 30 s", kCommitUnknownState);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Without the data file's own function (a file the upgrade has not reached)
// or the right to call it: the log position is read and the server's own
// writer, which writes the log out every few hundred milliseconds at most,
// is waited for.
void wait_for_log_writer(pqxx::connection& conn) {
  const std::string written =
      pqxx::nontransaction(conn).exec1("select pg_current_wal_insert_lsn()::text")[0].as<std::string>();
  wait_for_flush(conn, written);
}

// The data file's function writes a fixed message into the log: its
// statement's own commit waits for the disk up to it, and so up to every
// commit before it, whatever the session's synchronous_commit (the function
// sets it on for its own transaction; the program's connection has it on
// besides). One round trip: no position is read and checked after it, as
// nobody but the server's superuser can put another function of that name
// in the caller's way (the file's users may create no function, only
// temporary tables, and a temporary function is never found by its name
// alone). False where the function is missing or refused.
bool log_message_waited(pqxx::connection& conn) {
  try {
    pqxx::nontransaction(conn).exec("select pelm_log_on_disk()");
    return true;
  } catch (const pqxx::insufficient_privilege&) {
  } catch (const pqxx::undefined_function&) {
  }
  return false;
}

}  // namespace

void wait_until_on_disk(pqxx::connection& conn) {
  const Phase phase("disk");
  // The save has committed: whatever ends the wait early, the user learns
  // that it may or may not be on disk, never that it failed.
  try {
    if (!log_message_waited(conn)) wait_for_log_writer(conn);
  } catch (const DbError&) {
    throw;
  } catch (const std::exception& e) {
    throw DbError(kCommitUnknownText, e.what(), kCommitUnknownState);
  }
}

}  // namespace pelm::db
