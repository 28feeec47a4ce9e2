// Opening connections to the server. A data source is a (host, port,
// database) triple from the program's settings; the role and
// password travel in a libpq connection string whose values are quoted, so
// no name or password can add options of its own. Connection kinds:
//   1 listing the data files        brask, then BRASK, then SYSTEM  server database
//   2 listing over the network      SYSTEM                          server database
//   3 reading one listed data file  SYSTEM                          that data file
//   4 log-on window, schema upgrade SYSTEM                          the chosen file
//   5 the logged-on user            the user's own role             the chosen file
//   6 second connection             the user's own role             another data file
#pragma once

#include <functional>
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
  std::string sslmode = "prefer";
};

// TCP keepalives of every connection: a workstation learns within about two
// minutes that the server or the network has gone, instead of waiting on a
// dead socket. libpq ignores them on a Unix socket.
inline constexpr int kKeepalivesIdle = 60;      // seconds of quiet before the first probe
inline constexpr int kKeepalivesInterval = 10;  // seconds between probes
inline constexpr int kKeepalivesCount = 6;      // probes lost before the connection is dead

enum class ConnectionKind { Listing = 1, ListingRemote = 2, ListedFile = 3, LogOn = 4, User = 5, Second = 6 };

// The server's own database, where the data files are listed (the data
// source `edb`).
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

// Connections that hold state of their server session (the second-log-on
// lock). libpqxx by itself reconnects a lost connection at the next
// transaction, and the state would silently be gone. hold_session_state()
// turns that off: once lost, every use of the connection fails as lost (see
// to_db_error) until reconnect() opens it again, as the same object, so the
// windows that hold it go on with it. reconnect() then runs `setup`, which
// takes the session's state again and throws when it cannot; the connection
// is closed again in that case, and a failure to reach the server throws
// DbError with the lost-connection text.
void hold_session_state(pqxx::connection& conn);
void reconnect(pqxx::connection& conn, const std::function<void(pqxx::connection&)>& setup);

// Finding a lost connection again, whatever operation met the loss: the
// retry pattern (retry.h) and the windows' reads call find_again() before
// work on a connection that is no longer open, and after a loss that left
// nothing written. A connection that holds session state is opened again
// only by the one who knows that state: the program names it once
// (set_session_finder; the log-on's session, which takes its lock again)
// and the finder answers true for the connections it opened again. Any
// other connection is opened again as it was. A server that cannot be
// reached, or state that cannot be had again, throws DbError (the
// lost-connection text, or the finder's own).
using SessionFinder = std::function<bool(pqxx::connection&)>;
void set_session_finder(SessionFinder finder);
void find_again(pqxx::connection& conn);

}  // namespace pelm::db
