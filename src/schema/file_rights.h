// Who may do what on a data file. Each data file has its own group role
// (named after the database by pelm_file_group()); only that group may
// connect, and it holds the table rights. Each user of a data file signs on
// as a login role of that file alone (user_roles.h). The rights data
// (`users`, `protect`) and the password columns (`users.password`,
// `reps.pas_wd`) are closed to the group: they change only through the
// users' server functions. Run by the role that makes or upgrades a data
// file (SYSTEM, a superuser); the schema upgrade applies it to older files.
#pragma once

#include <pqxx/pqxx>
#include <string>

#include "schema/user_roles.h"

namespace pelm::schema {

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

// A query answering whether the users' functions and the group's rights
// still have work to do; its $1 is
// file_rights_version(), the mark the functions' script leaves in the file.
const std::string& file_rights_needed_sql();
const std::string& file_rights_version();

// The users' functions (server_functions_sql()) and the group's rights,
// in one transaction.
void set_file_rights(pqxx::connection& conn);

// The group part alone: for a data file copied from another one.
void adopt_file_group(pqxx::connection& conn);

// The name of the group role of the data file `tx` is in.
std::string file_group_role(pqxx::transaction_base& tx);

// Drops the data file `name` (`force`: its sessions closed first), then its
// users' roles and the group the program made for it (a user's role that
// something elsewhere still names stays without a log-on or a password, a
// member of nothing; a group left is taken over by the next file of the
// name). False: no such file. A failure of the drop of the
// database itself is thrown (`tx` is outside any transaction block).
bool drop_data_file(pqxx::nontransaction& tx, const std::string& name, bool force);

}  // namespace pelm::schema
