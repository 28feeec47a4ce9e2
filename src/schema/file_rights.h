// Who may do what on a data file. Each data file has its own group role
// (named after the database by pelm_file_group()); only that group may
// connect, and it holds the table rights. Each user of a data file signs on
// as a login role of that file alone (pelm_user_role(), user_role() below),
// a member of its group with no special attribute: users of the same name
// in two files are two roles with passwords of their own. The rights data (`users`,
// `protect`) and the password columns (`users.password`, `reps.pas_wd`) are
// closed to the group: they change only through server functions (SECURITY
// DEFINER, owned by the role pelm_role_admin, NOLOGIN and CREATEROLE) that
// check the caller's own right on the server and touch only the login roles
// of this file's group. Run by the role that makes or upgrades a data file
// (SYSTEM, a superuser); the schema upgrade applies it to older files.
#pragma once

#include <optional>
#include <pqxx/pqxx>
#include <string>

namespace pelm::schema {

// The owner of the server functions: the only role with CREATEROLE.
inline constexpr const char* kRoleAdmin = "pelm_role_admin";

// The job role and the server functions (the same for every data file).
const std::string& server_functions_sql();

// The group of the data file the statements run in: made when missing (a
// NOLOGIN role, its comment marking it as this file's), given CONNECT and
// the table rights. An existing role of the group's name is used only when
// it is such a role the program made for this file; a group left by a
// dropped file of the same name is taken over without its members; any
// other role of that name is refused with an error (SQLSTATE 42710) and
// nothing changes. pgstattuple's functions are left to the superuser that
// runs the table maintenance. Every other role's rights on the file are
// revoked (the shared group of older files, the group of the file this one
// was copied from); every user of `users` gets his role of this file, with
// the password of his row, and no other role stays in the group (the roles
// older releases shared between files leave it, and go once no group holds
// them). Last come the rights of the counter and posting rules
// (rule_rights_sql() in counter_rules.h): what the group may only read of
// them, and their functions' owner.
const std::string& file_group_sql();

// A query answering whether the two above still have work to do; its $1 is
// file_rights_version(), the mark the functions' script leaves in the file.
const std::string& file_rights_needed_sql();
const std::string& file_rights_version();

// Both, in one transaction.
void set_file_rights(pqxx::connection& conn);

// The group part alone: for a data file copied from another one.
void adopt_file_group(pqxx::connection& conn);

// The name of the group role of the data file `tx` is in.
std::string file_group_role(pqxx::transaction_base& tx);

// What a refusal of the rights above (SQLSTATE 42710) says is taken on the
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

// Drops the data file `name` (`force`: its sessions closed first), then its
// users' roles and the group the program made for it (one of them that
// cannot go stays, a member of nothing; a group left is taken over by the
// next file of the name). False: no such file. A failure of the drop of the
// database itself is thrown (`tx` is outside any transaction block).
bool drop_data_file(pqxx::nontransaction& tx, const std::string& name, bool force);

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

}  // namespace pelm::schema
