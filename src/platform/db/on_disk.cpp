#include "platform/db/on_disk.h"

#include <chrono>
#include <thread>

#include "platform/db/db_error.h"

namespace pelm::db {
namespace {

// Without the right to write a message into the log: the log position is
// read and the server's own writer, which writes the log out every few
// hundred milliseconds at most, is waited for.
void wait_for_log_writer(pqxx::connection& conn) {
  pqxx::nontransaction tx(conn);
  const std::string written = tx.exec1("select pg_current_wal_insert_lsn()::text")[0].as<std::string>();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!tx.exec_params1("select pg_current_wal_flush_lsn() >= $1::pg_lsn", written)[0].as<bool>()) {
    if (std::chrono::steady_clock::now() > give_up)
      throw DbError(kCommitUnknownText, "the log was not written out within 30 s", kCommitUnknownState);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

void wait_until_on_disk(pqxx::connection& conn) {
  try {
    // A message in the log makes this statement's own commit wait for the
    // disk up to it, and so up to every commit before it.
    pqxx::nontransaction(conn).exec("select pg_logical_emit_message(true, 'pelm', 'on disk')");
  } catch (const pqxx::insufficient_privilege&) {
    wait_for_log_writer(conn);
  } catch (const std::exception& e) {
    const std::string state = sqlstate_of(e);
    if (is_connection_lost(state)) throw DbError(kCommitUnknownText, e.what(), kCommitUnknownState);
    throw to_db_error(e, kCommitUnknownText);
  }
}

}  // namespace pelm::db
