// The logged-on user on the other data files of the server: the year's
// carry, the credit note's history and the service tools read older files
// as the user of the same name there, his role of that file. A user's
// password may differ from one file to another (each file's users are its
// own): a refused sign-on is told as such, naming the file and the user, so
// that the window asks for his password of that file, and never passed
// over as a file that is not there. A user with no log-on there (no user of
// his name in that file) is told apart: no password opens it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>

#include "platform/db/connection.h"

namespace pelm::core {

// libpq's words when the server refused a role's password (or none was
// given). The server gives the same answer for a role that does not exist.
bool is_password_refusal(const std::string& details);

// Passwords the user gave for other data files, by file; kept in memory
// for as long as the window that asked for them.
using FilePasswords = std::map<std::string, std::string>;

// A sign-on to another data file refused.
struct SignOnRefused {
  std::string database;
  std::string user;             // his name, as in the users of his own file
  bool no_log_on = false;       // no user of his name in that file
  bool password_given = false;  // refused with the password given for that file
};

class SignOnRefusedError : public std::runtime_error {
 public:
  explicit SignOnRefusedError(SignOnRefused refused);
  const SignOnRefused& refused() const { return refused_; }

 private:
  SignOnRefused refused_;
};

// What the user is told of a refusal, ending `tail` (as "NOTHING WAS
// CHANGED."): the file and the user named.
std::string refusal_text(const SignOnRefused& refused, const std::string& tail);

// A user logged on to a data file (`user`), on the other data files of the
// server: the user of the same name in each, his role of that file, with
// the password given for that file, else his password of his own file. His
// name is asked once, on a connection of his own to his file opened at the
// first other file and kept; not for two threads at once.
class UserOnFiles {
 public:
  explicit UserOnFiles(db::Target user, FilePasswords passwords = {})
      : user_(std::move(user)), passwords_(std::move(passwords)) {}
  db::Target on(const std::string& database);
  // `database` opened as him; a refused sign-on throws SignOnRefusedError.
  // A file that is not on the server, or that the server cannot reach,
  // throws as db::open does.
  std::unique_ptr<pqxx::connection> open(const std::string& database);
  // His name (users.user1); empty for the program's superuser.
  const std::string& name();

 private:
  pqxx::connection& own();

  db::Target user_;
  FilePasswords passwords_;
  std::unique_ptr<pqxx::connection> conn_;
  std::optional<std::string> name_;
};

}  // namespace pelm::core
