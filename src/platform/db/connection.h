// Opening connections to the server. A data source of the original becomes
// a (host, port, database) triple from the program's settings; the role and
// password travel in a libpq connection string whose values are quoted, so
// no name or password can add options of its own. Connection kinds:
//   1 listing the data files        brask, then BRASK, then SYSTEM  server database
//   2 listing over the network      SYSTEM                          server database
//   3 reading one listed data file  SYSTEM                          that data file
//   4 log-on window, schema upgrade SYSTEM                          the chosen file
//   5 the logged-on user            the user's own role             the chosen file
//   6 second connection             the user's own role             another data file
#pragma once

#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/system/server_settings.h"

namespace pelm::db {

struct Target {
  std::string host;  // a name, an address, or a socket folder (starts with '/')
  int port = 5444;
  std::string database;
  std::string role;
  std::string password;
  int connect_timeout_s = 10;
};

enum class ConnectionKind { Listing = 1, ListingRemote = 2, ListedFile = 3, LogOn = 4, User = 5, Second = 6 };

// The server's own database, which the original reached through `edb`.
inline constexpr const char* kServerDatabase = "postgres";

// A libpq connection string with every value quoted.
std::string connection_string(const Target& target);

// Quotes one value for a libpq connection string: in single quotes, with
// backslash and quote escaped by a backslash.
std::string quote_conninfo_value(const std::string& value);

// Opens a connection. A failure throws DbError whose user text names the
// server and database (never the password) and whose details are libpq's.
std::unique_ptr<pqxx::connection> open(const Target& target);

// The roles a kind signs on with, in the order they are tried, each with
// its password from the settings. Kinds 5 and 6 use the user's own role.
std::vector<std::pair<std::string, std::string>> roles_for(ConnectionKind kind, const sys::Secrets& secrets);

// Opens a connection of kind 1 to 4, trying the kind's roles in order; the
// error of the last attempt is thrown when none of them gets in.
std::unique_ptr<pqxx::connection> open_as_program(ConnectionKind kind, const sys::ServerAddress& address,
                                                  const std::string& database, const sys::Secrets& secrets);

// Opens a connection of kind 5 or 6 as the user's own role.
std::unique_ptr<pqxx::connection> open_as_user(const sys::ServerAddress& address, const std::string& database,
                                               const std::string& user, const std::string& password);

}  // namespace pelm::db
