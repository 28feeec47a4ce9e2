#include "platform/db/connection.h"

#include <mutex>

#include "platform/db/db_error.h"

namespace pelm::db {

std::string quote_conninfo_value(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += "'";
  return out;
}

std::string connection_string(const Target& t) {
  auto value = [](const std::string& v) { return quote_conninfo_value(v); };
  auto number = [](int n) { return quote_conninfo_value(std::to_string(n)); };
  std::string s;
  s += "host=" + value(t.host);
  s += " port=" + number(t.port);
  s += " dbname=" + value(t.database);
  s += " user=" + value(t.role);
  if (!t.password.empty()) s += " password=" + value(t.password);
  s += " connect_timeout=" + number(t.connect_timeout_s);
  s += " keepalives=" + number(1);
  s += " keepalives_idle=" + number(kKeepalivesIdle);
  s += " keepalives_interval=" + number(kKeepalivesInterval);
  s += " keepalives_count=" + number(kKeepalivesCount);
  s += " sslmode=" + value(t.sslmode);
  s += " application_name=" + value("pelm");
  // A commit is on disk before the server answers it, whatever a role or
  // the server's configuration sets: a user may set synchronous_commit off
  // for his own role, and the program's saves say SAVED only of what is on
  // disk. A setting sent at the start outranks the role's and the server's.
  s += " options=" + value("-c synchronous_commit=on");
  return s;
}

std::unique_ptr<pqxx::connection> open(const Target& target) {
  try {
    return std::make_unique<pqxx::connection>(connection_string(target));
  } catch (const pqxx::broken_connection& e) {
    throw DbError("UNABLE TO CONNECT TO " + target.database + " ON " + target.host + ":" +
                      std::to_string(target.port) + " AS " + target.role,
                  e.what(), "08000");
  }
}

std::vector<std::pair<std::string, std::string>> roles_for(ConnectionKind kind, const sys::Secrets& secrets) {
  switch (kind) {
    case ConnectionKind::Listing:
      return {{"brask", secrets.role_password("brask")},
              {"BRASK", secrets.role_password("BRASK")},
              {"SYSTEM", secrets.role_password("SYSTEM")}};
    case ConnectionKind::ListingRemote:
    case ConnectionKind::ListedFile:
    case ConnectionKind::LogOn:
      return {{"SYSTEM", secrets.role_password("SYSTEM")}};
    case ConnectionKind::User:
    case ConnectionKind::Second:
      break;
  }
  return {};
}

std::unique_ptr<pqxx::connection> open_as_program(ConnectionKind kind, const sys::ServerAddress& address,
                                                  const std::string& database, const sys::Secrets& secrets) {
  auto roles = roles_for(kind, secrets);
  if (roles.empty()) throw DbError("INTERNAL ERROR", "connection kind needs the user's own role");
  std::unique_ptr<DbError> last;
  for (const auto& [role, password] : roles) {
    try {
      return open({.host = address.host, .port = address.port, .database = database, .role = role,
                   .password = password, .sslmode = address.sslmode});
    } catch (const DbError& e) {
      last = std::make_unique<DbError>(e);
    }
  }
  throw *last;
}

std::unique_ptr<pqxx::connection> open_as_user(const sys::ServerAddress& address, const std::string& database,
                                               const std::string& user, const std::string& password) {
  return open({.host = address.host, .port = address.port, .database = database, .role = user,
               .password = password, .sslmode = address.sslmode});
}

// inhibit_reactivation() and activate() are marked deprecated in libpqxx 6
// (they go in 7, where connections never reconnect by themselves); until
// then they are the only way to keep libpqxx from reconnecting silently.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

void hold_session_state(pqxx::connection& conn) { conn.inhibit_reactivation(true); }

namespace {
// Whether the server still answers: a connection whose backend has gone
// looks open until its next statement.
bool answers(pqxx::connection& conn) {
  if (!conn.is_open()) return false;
  try {
    pqxx::nontransaction tx(conn);
    tx.exec("select 1");
  } catch (const std::exception&) {
  }
  return conn.is_open();
}
}  // namespace

void reconnect(pqxx::connection& conn, const std::function<void(pqxx::connection&)>& setup) {
  if (!answers(conn)) {
    conn.disconnect();  // the dead handle; activate() then opens a new one with the same options
    conn.inhibit_reactivation(false);
    try {
      conn.activate();
    } catch (const std::exception& e) {
      conn.disconnect();
      conn.inhibit_reactivation(true);
      throw DbError(kConnectionLostText, e.what(), kConnectionLostState);
    }
    conn.inhibit_reactivation(true);
  }
  try {
    setup(conn);
  } catch (...) {
    conn.disconnect();
    throw;
  }
}

namespace {
std::mutex g_finder_mutex;
SessionFinder g_finder;
}  // namespace

void set_session_finder(SessionFinder finder) {
  std::lock_guard lock(g_finder_mutex);
  g_finder = std::move(finder);
}

void find_again(pqxx::connection& conn) {
  SessionFinder finder;
  {
    std::lock_guard lock(g_finder_mutex);
    finder = g_finder;
  }
  if (finder && finder(conn)) return;
  if (answers(conn)) return;
  try {
    conn.disconnect();
    conn.activate();
  } catch (const std::exception& e) {
    throw DbError(kConnectionLostText, e.what(), kConnectionLostState);
  }
}

#pragma GCC diagnostic pop

}  // namespace pelm::db
