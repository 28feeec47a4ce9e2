// Errors of database work. The original suppressed errors and tested a flag
// after a group of statements; here a failed step throws, and the error
// carries two things: the exact text the user is shown, and the server's own
// details for the "details" part of the message and the log.
#pragma once

#include <stdexcept>
#include <string>

namespace pelm::db {

class DbError : public std::runtime_error {
 public:
  DbError(std::string user_text, std::string details, std::string sqlstate = {});

  const std::string& user_text() const { return user_text_; }
  const std::string& details() const { return details_; }
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string user_text_;
  std::string details_;
  std::string sqlstate_;
};

// SQLSTATE classes the retry pattern treats as "another workstation got in
// the way": serialization failure, deadlock, lock not available, and the
// unique-key clash of two savers taking the same new key.
bool is_transient(const std::string& sqlstate);

}  // namespace pelm::db
