// Errors of database work. A failed step throws, and the error carries two
// things: the exact text the user is shown, and the server's own details
// for the "details" part of the message and the log.
//
// libpqxx 6 throws three families for a failed statement: sql_error (with
// the SQLSTATE), transaction_rollback and its subclasses (deadlock,
// serialization failure; not sql_errors, and without a SQLSTATE of their
// own) and broken_connection. sqlstate_of() gives each its SQLSTATE, so one
// test decides what a failure means whichever family it came in.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace pelm::db {

// The user texts of the failures every operation shares.
inline constexpr const char* kConnectionLostText = "THE CONNECTION TO THE SERVER WAS LOST.";
inline constexpr const char* kCommitUnknownText =
    "THE CONNECTION TO THE SERVER WAS LOST WHILE SAVING. CHECK WHETHER THE DATA WAS SAVED.";
inline constexpr const char* kInvalidDataText = "INVALID DATA";
// The server refused the user's right (SQLSTATE 42501): the data file asks
// the rights he logged on with, whichever statement reaches it.
inline constexpr const char* kNotAllowedText = "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.";
inline constexpr const char* kNotAllowedState = "42501";
// The books' rule refused a document of a locked month (SQLSTATE PM001):
// the window whose operation wrote it tests the month lock.
inline constexpr const char* kMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";
inline constexpr const char* kMonthLockedState = "PM001";
// A save that waited its bounded time for rows or a lock another
// workstation holds (an open transaction elsewhere) and wrote nothing.
inline constexpr const char* kLockHeldText =
    "ANOTHER WORKSTATION IS HOLDING WHAT THIS SAVE NEEDS. NOTHING WAS SAVED. TRY AGAIN.";
// The same wait run out for a read (a list, a report) and for a copy of the
// file (a backup, the duplicate), which save nothing.
inline constexpr const char* kReadHeldText =
    "ANOTHER WORKSTATION IS HOLDING THE DATA FILE. NOTHING WAS READ. TRY AGAIN.";
inline constexpr const char* kDumpHeldText =
    "ANOTHER WORKSTATION IS HOLDING THE DATA FILE. NOTHING WAS WRITTEN. TRY AGAIN.";

// The SQLSTATE of a lost connection (08006) and of a commit whose outcome
// could not be learned because the connection went during it (08007).
inline constexpr const char* kConnectionLostState = "08006";
// A lock not had within the wait's bound (lock_timeout).
inline constexpr const char* kLockHeldState = "55P03";
inline constexpr const char* kCommitUnknownState = "08007";

class DbError : public std::runtime_error {
 public:
  DbError(std::string user_text, std::string details, std::string sqlstate = {});

  const std::string& user_text() const { return user_text_; }
  const std::string& details() const { return details_; }
  const std::string& sqlstate() const { return sqlstate_; }
  // The connection to the server went away (not: could not be opened).
  bool connection_lost() const;

 private:
  std::string user_text_;
  std::string details_;
  std::string sqlstate_;
};

// SQLSTATE classes the retry pattern treats as "another workstation got in
// the way": serialization failure, deadlock, and the unique-key clash of two
// savers taking the same new key. A lock not had within the wait's bound
// (55P03) is not among them: another try would wait as long again.
bool is_transient(const std::string& sqlstate);

// The connection is gone: class 08, or the server ending the session
// (terminated, shut down, crashed: 57P01..57P03).
bool is_connection_lost(const std::string& sqlstate);

// A lock not had within the wait's bound: the failure's own SQLSTATE, or a
// DbError's.
bool is_lock_held(const std::exception& e);

// A value the column cannot take (class 22: out of range, not a number,
// a byte the encoding does not have ...).
bool is_invalid_data(const std::string& sqlstate);

// The SQLSTATE of a libpqxx failure: an sql_error's own; 40P01, 40001,
// 40003 or 40000 for the transaction_rollback family; 08006 for a broken
// connection; 08007 for a commit in doubt; empty for anything else.
std::string sqlstate_of(const std::exception& e);

// A failure as the user is told of it: a lost connection and a value the
// column cannot take have texts of their own ("INVALID DATA"; refused at
// the commit, by a rule holding what other commits left, the rule's own
// words naming what it refused), anything else `failure_text`.
// A DbError passes unchanged.
DbError to_db_error(const std::exception& e, const std::string& failure_text);

}  // namespace pelm::db
