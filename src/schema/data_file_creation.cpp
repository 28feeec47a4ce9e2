/*
 * Makes a data file in two stages: the database is created from a connection to the server's own
 * database, then filled and given its rights through connections to the new one.
 * create_data_file() drives it and calls validate() before it touches the server. CREATE DATABASE
 * cannot be rolled back, so any failure after it is answered by dropping the database.
 * run_creation_scripts() must come before set_up_administrator(), which reads the administrator's
 * name from the users row the scripts store.
 */
#include "schema/data_file_creation.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

#include "platform/db/db_error.h"
#include "platform/db/bounded.h"
#include "platform/db/retry.h"
#include "platform/db/role_password.h"
#include "schema/counter_rules.h"
#include "schema/file_rights.h"
#include "schema/firm_rows.h"
#include "schema/name_order.h"
#include "platform/system/tool_runner.h"

namespace pelm::schema {
namespace fs = std::filesystem;

namespace {
std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// rfind() with position 0 can match only at the start, so it is a prefix test: "PG_Admin" becomes
// "pg_admin" and is reserved, "pgadmin" is not.
bool reserved_role_name(const std::string& name) {
  const std::string l = lower(name);
  return l.rfind("pelm_", 0) == 0 || l.rfind("pg_", 0) == 0 || l == "system" || l == "brask" || l == "brask1";
}

std::string admin_role_name(const NewDataFile& file) {
  // As the creation scripts store it in users row 1.
  const auto first = file.admin_name.find_first_not_of(' ');
  // "  ADMIN " has its first letter at 2 and its last at 6, so 5 characters are taken and the
  // result is "admin". A name of blanks alone gives an empty string.
  const auto last = file.admin_name.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : lower(file.admin_name.substr(first, last - first + 1));
}

std::vector<fs::path> creation_scripts(const fs::path& dir) {
  std::vector<std::pair<int, fs::path>> numbered;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const auto stem = entry.path().stem().string();
    // all_of() is true for an empty stem, on which stoi() would throw, so that case is tested
    // apart.
    if (entry.path().extension() != ".sql" || stem.empty() ||
        !std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    numbered.emplace_back(std::stoi(stem), entry.path());
  }
  // Sorted by number, not by text: 2.sql runs before 10.sql.
  std::sort(numbered.begin(), numbered.end());
  std::vector<fs::path> out;
  for (auto& [n, p] : numbered) out.push_back(p);
  return out;
}

void validate(const NewDataFile& file) {
  static const std::regex name_pattern("[A-Za-z_][A-Za-z0-9_]{0,62}");
  static const std::regex date_pattern("[0-9]{4}-[0-9]{2}-[0-9]{2}");
  if (!std::regex_match(file.database, name_pattern))
    throw std::invalid_argument("A DATA FILE NAME MAY HOLD LETTERS, DIGITS AND _ ONLY, UP TO 63 CHARACTERS.");
  if (file.firm_name.empty() || file.firm_name.size() > 50)
    throw std::invalid_argument("THE FIRM NAME MUST HOLD 1 TO 50 CHARACTERS.");
  // Dates of this zero-padded form sort as text in calendar order, so a plain string comparison
  // finds an end on or before the start.
  if (!std::regex_match(file.fy_start, date_pattern) || !std::regex_match(file.fy_end, date_pattern) ||
      file.fy_end <= file.fy_start)
    throw std::invalid_argument("INVALID FINANCIAL YEAR.");
  if (file.package1 != 1 && file.package1 != 11 && file.package1 != 111 && file.package1 != 1111)
    throw std::invalid_argument("NOT A WHOLESALE DATABASE");
  if (file.admin_name.empty() || file.admin_name.size() > 50)
    throw std::invalid_argument("INVALID USER NAME");
  // Tested in the trimmed, small-letter form, so " PG_x" is refused like "pg_x".
  if (reserved_role_name(admin_role_name(file)))
    throw std::invalid_argument("THE NAME " + file.admin_name + " IS KEPT FOR THE PROGRAM'S OWN ROLES. CHOOSE ANOTHER NAME.");
}

void run_creation_scripts(const db::Target& target, const NewDataFile& file, const fs::path& scripts_dir) {
  const auto scripts = creation_scripts(scripts_dir);
  if (scripts.empty()) throw std::runtime_error("No creation scripts in " + scripts_dir.string());
  // Without ON_ERROR_STOP psql would read on after a failed statement and could still report
  // success. -X keeps a user's own psqlrc from changing the run.
  std::vector<std::string> args{"-X", "-q", "--single-transaction", "-v", "ON_ERROR_STOP=1",
                                "-v", "firm_name=" + file.firm_name,
                                "-v", "fy_start=" + file.fy_start,
                                "-v", "fy_end=" + file.fy_end,
                                "-v", "package1=" + std::to_string(file.package1),
                                "-v", "admin_name=" + file.admin_name};
  for (const auto& s : scripts) {
    args.push_back("-f");
    args.push_back(s.string());
  }
  std::map<std::string, std::string> env{{"PGHOST", target.host},
                                         {"PGPORT", std::to_string(target.port)},
                                         {"PGUSER", target.role},
                                         {"PGDATABASE", target.database},
                                         {"PGAPPNAME", "pelm-create"}};
  if (!target.password.empty()) env["PGPASSWORD"] = target.password;
  auto r = sys::run_tool({.program = sys::find_server_tool("psql"), .arguments = args, .environment = env,
                          .timeout = std::chrono::minutes(5)});
  if (!r.ok())
    throw db::DbError("THE DATA FILE COULD NOT BE MADE.", r.started ? r.output : "psql could not be started: " + r.output);
  auto conn = db::open(target);
  // Names sort case-blind from the first list on.
  {
    // The scripts are committed by now, and each step from here commits by itself. A failure
    // leaves the earlier ones in place, and the caller has to discard the database.
    db::WorkThenSettings tx(*conn, {});
    tx.exec(case_blind_names_sql());
    tx.commit();
  }
  install_counter_rules(*conn);
  install_firm_rows(*conn);
}

void set_up_administrator(const db::Target& target, const NewDataFile& file) {
  auto conn = db::open(target);
  // One transaction: a refusal (the group's name taken) leaves no role behind.
  db::WorkThenSettings tx(*conn, {});
  const std::string name = tx.exec1("select user1 from users where userid = 1")[0].as<std::string>();
  if (reserved_role_name(name))
    throw db::DbError("THE NAME " + name + " IS KEPT FOR THE PROGRAM'S OWN ROLES. CHOOSE ANOTHER NAME.", "");
  // The verifier goes into the row first because file_group_sql() makes the role from what the row
  // holds. With no password given, the row must already hold a verifier; a null there reads as
  // false and is refused.
  if (!file.admin_password.empty())
    tx.exec_params0("update users set password = $1 where userid = 1", db::scram_verifier(file.admin_password));
  else if (!tx.exec1("select password like 'SCRAM-SHA-256$%' from users where userid = 1")[0].as<bool>(false))
    throw db::DbError("THE ADMINISTRATOR NEEDS A PASSWORD.", "users row 1 holds no password");
  // The group of the file, the role of each of its users (the
  // administrator's made here, a role of this file alone) and the functions
  // that keep users and rights.
  tx.exec(server_functions_sql());
  // Needs the functions made just before: its block calls pelm_file_group() and
  // pelm_make_user_role().
  tx.exec(file_group_sql());
  tx.commit();
}

void create_data_file(const db::Target& superuser, const NewDataFile& file, const fs::path& scripts_dir) {
  validate(file);
  db::Target server = superuser;
  server.database = db::kServerDatabase;
  {
    auto conn = db::open(server);
    db::BoundedStatements tx(*conn);
    // This check stands outside the try below, so a database that was already there is never
    // dropped by the clean-up.
    if (!tx.exec_params("select 1 from pg_database where datname = $1", file.database).empty())
      throw db::DbError("DATA FILE " + file.database + " ALREADY EXISTS.", "");
    tx.exec0("create database " + tx.quote_name(file.database) + " template template0 encoding 'UTF8'");
  }
  db::Target target = superuser;
  target.database = file.database;
  try {
    run_creation_scripts(target, file, scripts_dir);
    set_up_administrator(target, file);
  } catch (...) {
    // PostgreSQL will not drop the database a session is connected to, so the clean-up goes
    // through the server's own database.
    auto conn = db::open(server);
    db::BoundedStatements tx(*conn);
    tx.exec0("drop database if exists " + tx.quote_name(file.database));
    throw;
  }
}

}  // namespace pelm::schema
