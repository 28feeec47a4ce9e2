#include "platform/db/on_disk.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/db/db_error.h"
#include "platform/db/phases.h"

namespace pelm::db {
namespace {

// Without the data file's own function (a file the upgrade has not reached)
// or the right to call it: the log position is read and the server's own
// writer, which writes the log out every few hundred milliseconds at most,
// is waited for.
void wait_for_flush(pqxx::connection& conn, const std::string& position);

void wait_for_log_writer(pqxx::connection& conn) {
  const std::string written =
      pqxx::nontransaction(conn).exec1("select pg_current_wal_insert_lsn()::text")[0].as<std::string>();
  wait_for_flush(conn, written);
}

// The data file's function writes a fixed message into the log: its
// statement's own commit waits for the disk up to it, and so up to every
// commit before it, whatever the session's synchronous_commit (the function
// sets it on for its own transaction). Returns the log position read just
// before it, past the save's commit; nothing where the function is missing
// or refused.
std::optional<std::string> log_message_waited(pqxx::connection& conn) {
  try {
    return pqxx::nontransaction(conn)
        .exec1("select pg_current_wal_insert_lsn()::text, pelm_log_on_disk()")[0]
        .as<std::string>();
  } catch (const pqxx::insufficient_privilege&) {
  } catch (const pqxx::undefined_function&) {
  }
  return std::nullopt;
}

// The commit's own position is on disk: checked, not taken on trust.
void wait_for_flush(pqxx::connection& conn, const std::string& position) {
  pqxx::nontransaction tx(conn);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!tx.exec_params1("select pg_current_wal_flush_lsn() >= $1::pg_lsn", position)[0].as<bool>()) {
    if (std::chrono::steady_clock::now() > give_up)
      throw DbError(kCommitUnknownText, "the log was not written out within 30 s", kCommitUnknownState);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

void wait_until_on_disk(pqxx::connection& conn) {
  const Phase phase("disk");
  // The save has committed: whatever ends the wait early, the user learns
  // that it may or may not be on disk, never that it failed.
  try {
    if (auto position = log_message_waited(conn))
      wait_for_flush(conn, *position);
    else
      wait_for_log_writer(conn);
  } catch (const DbError&) {
    throw;
  } catch (const std::exception& e) {
    throw DbError(kCommitUnknownText, e.what(), kCommitUnknownState);
  }
}

}  // namespace pelm::db
