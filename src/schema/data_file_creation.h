// Making a new data file: a database on the server filled by the numbered
// creation scripts beside the program (createfile/1.sql, 2.sql, ...), run
// in order by psql in one transaction with the firm's values as psql
// variables, then the administrator's login role. The program, ./run and
// the test fixture all make data files this way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace pelm::schema {

struct NewDataFile {
  std::string database;    // letters, digits and '_' only
  std::string firm_name;   // super.co_name
  std::string fy_start;    // "yyyy-MM-dd", super.dt1
  std::string fy_end;      // "yyyy-MM-dd", super.dt2
  int package1 = 1111;     // VAT regime marker: 1, 11, 111 or 1111
  std::string admin_name = "ADMIN";
  // Password of the administrator's login role of this file, which
  // creation makes.
  std::string admin_password;
};

// Names kept for the program's own roles, compared without regard to case:
// the pelm_ and pg_ prefixes, SYSTEM, brask and BRASK1. The server functions
// that add and rename users keep the same list (file_rights.h).
bool reserved_role_name(const std::string& name);

// The administrator's role name as the creation scripts store it (trimmed,
// in small letters).
std::string admin_role_name(const NewDataFile& file);

// The scripts of `dir` named <n>.sql, in numeric order.
std::vector<std::filesystem::path> creation_scripts(const std::filesystem::path& dir);

// Checks the values before anything is made; throws std::invalid_argument
// with a message for the user.
void validate(const NewDataFile& file);

// Creates the database and runs the scripts into it. `superuser` names a
// role that may create databases and roles (its database is ignored). On
// failure the half-made database is dropped again and the error thrown.
void create_data_file(const db::Target& superuser, const NewDataFile& file, const std::filesystem::path& scripts_dir);

// Runs the scripts into an existing empty database (used by the above and by
// the test fixture's template).
void run_creation_scripts(const db::Target& database, const NewDataFile& file,
                          const std::filesystem::path& scripts_dir);

// Stores the administrator's password hash in users row 1 and gives the
// file its rights (file_rights.h): its own group, the administrator's role
// of this file alone in it, and the functions that keep users. A group name
// taken by a role the program did not make for this file is refused
// (pqxx::sql_error), and nothing is made.
void set_up_administrator(const db::Target& database, const NewDataFile& file);

}  // namespace pelm::schema
