// The users of a data file on the server. Each user signs on as a login
// role of that file alone (pelm_user_role(), user_role() below), a member of
// its group with no special attribute: users of the same name in two files
// are two roles with passwords of their own, and two names are one user's
// when they are one in small letters. The users' rows and rights change
// only through server functions (SECURITY DEFINER, owned by the role
// pelm_role_admin, NOLOGIN and CREATEROLE) that check the caller's own right
// on the server and touch only the login roles of this file's group.
#pragma once

#include <optional>
#include <pqxx/pqxx>
#include <string>

namespace pelm::schema {

// The owner of the server functions: the only role with CREATEROLE.
inline constexpr const char* kRoleAdmin = "pelm_role_admin";

// The sessions a user's role may hold at once (its CONNECTION LIMIT). One
// user's work holds about ten of them at once at the most, were everything
// that opens one to run together: the main connection, which holds the
// log-on's lock (opened again after a loss as the same connection); the
// log-on of a second instance, which connects before the lock refuses it;
// a credit note window's reader of his own file while it reads the listed
// files' history, of the own and the agent window; the year's carry, on
// his file and on its reader of the listed files; the service tools'
// reader of an old file; the check of his right before the year end or a
// duplicate; the supervisor's prompt and its check, each on a connection
// of its own. The table upkeep, the backups and the restore sign on as
// SYSTEM. Twice that, so that his work is never refused for it, and small
// enough that the users together cannot take the server's connections
// from one another: a server of 200 holds nine users' every session beside
// the program's own, so that seven clerks holding all theirs leave every
// administrator his (app/embedded_server.h sizes the program's own server
// for all its users).
inline constexpr int kUserRoleSessions = 20;

// The job role and the server functions (the same for every data file).
const std::string& server_functions_sql();

// The server role that the user `user_name` of the data file `database`
// signs on as: a role of that file alone, "pelm_<oid>.<name>" (the name in
// small letters; a digest stands for a name too long). Asked on any
// connection to the server; std::invalid_argument for no such database.
std::string user_role(pqxx::transaction_base& tx, const std::string& database, const std::string& user_name);

// The role to sign on to `database` with as `user_name`: his role of that
// file, or, while the file has not been brought to roles of its own (an
// older release's file, upgraded only by a log-on on the server's machine),
// the role named like him.
std::string login_role(pqxx::transaction_base& tx, const std::string& database, const std::string& user_name);

// What a refusal of a file's rights (SQLSTATE 42710) says is taken on the
// server by a role the program did not make for the file: the name of the
// file's group, or of one of its users' roles. Empty for any other error.
struct TakenRole {
  std::string role;
  bool group = false;
};
std::optional<TakenRole> taken_role(const pqxx::sql_error& e);

// The user's words for it: "THE NAME OF THE GROUP ROLE OF DATA FILE x IS
// TAKEN BY ANOTHER ROLE ON THE SERVER." or "THE NAME pelm_16384.sita OF THE
// ROLE OF A USER OF DATA FILE x IS TAKEN BY ANOTHER ROLE ON THE SERVER.".
std::string taken_role_text(const TakenRole& taken, const std::string& data_file);

}  // namespace pelm::schema
