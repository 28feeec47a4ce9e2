#include "platform/db/connection.h"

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
  std::string s;
  s += "host=" + quote_conninfo_value(t.host);
  s += " port=" + std::to_string(t.port);
  s += " dbname=" + quote_conninfo_value(t.database);
  s += " user=" + quote_conninfo_value(t.role);
  if (!t.password.empty()) s += " password=" + quote_conninfo_value(t.password);
  s += " connect_timeout=" + std::to_string(t.connect_timeout_s);
  s += " application_name='pelm'";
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
                   .password = password});
    } catch (const DbError& e) {
      last = std::make_unique<DbError>(e);
    }
  }
  throw *last;
}

std::unique_ptr<pqxx::connection> open_as_user(const sys::ServerAddress& address, const std::string& database,
                                               const std::string& user, const std::string& password) {
  return open({.host = address.host, .port = address.port, .database = database, .role = user,
               .password = password});
}

}  // namespace pelm::db
