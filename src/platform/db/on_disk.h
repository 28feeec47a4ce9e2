// Waiting for a commit to reach the disk after it has let go of its locks.
//
// A save that holds rows every workstation takes (a series' counter row,
// the balances of the sales accounts) keeps them, with the server's default
// commit, until its commit is on disk: on a busy disk every other saver of
// the series waits that long too. Committed with synchronous_commit off, it
// lets go of them as soon as the commit is written, and wait_until_on_disk
// then waits for the disk without holding anything. The write-ahead log is
// written in order, so a commit that is on disk has every commit before it
// on disk too; a later commit lost in a crash takes only numbers after it.
// Whatever synchronous_commit the session, its role or the server holds,
// the wait ends only once the log is flushed past the commit.
#pragma once

#include <pqxx/pqxx>

namespace pelm::db {

// Returns once every commit of this connection so far is on disk. Any
// failure on the way (a lost connection above all) throws DbError with
// kCommitUnknownText and kCommitUnknownState: the save may or may not have
// reached the disk. Through the data file's pelm_log_on_disk(); where it is
// missing or refused, by watching the server write its log out.
void wait_until_on_disk(pqxx::connection& conn);

}  // namespace pelm::db
