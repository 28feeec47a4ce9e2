/*
 * Restores a backup into a database made for it, using pg_restore for the data and database
 * connections for the rest. restore_backup checks the name, reads the archive's list, creates the
 * database, fills it and sets its rights, reporting each numbered step before it begins. Up to the
 * create, a failure simply returns; after it, the failure paths call drop_database first. Results
 * come back as a RestoreOutcome built by failed() or by the last line.
 */
#include "maintenance/restore_ops.h"

#include <QRegularExpression>

#include "schema/file_rights.h"
#include "platform/db/db_error.h"
#include "platform/system/dump_file.h"
#include "platform/system/tool_runner.h"
#include "platform/db/bounded.h"

namespace pelm::maintenance {
namespace {

std::map<std::string, std::string> tool_environment(const db::Target& t) {
  std::map<std::string, std::string> env{{"PGAPPNAME", "pelm-restore"}};
  // The password travels in the environment because command-line arguments can show in the
  // system's process list.
  if (!t.password.empty()) env["PGPASSWORD"] = t.password;
  return env;
}

RestoreOutcome failed(const QString& message, const std::string& details = {}) {
  return {.ok = false, .message = message, .details = QString::fromStdString(details)};
}

bool database_exists(pqxx::connection& server, const std::string& name) {
  db::BoundedStatements tx(server);
  return !tx.exec_params("select 1 from pg_database where datname = $1", name).empty();
}

// Errors are swallowed so that a failed drop does not replace the restore's own error, which the
// caller is about to report.
void drop_database(pqxx::connection& server, const std::string& name) {
  try {
    db::BoundedStatements tx(server);
    schema::drop_data_file(tx, name, true);
  } catch (const std::exception&) {
    // Left for the user to delete; the restore is reported as failed all the same.
  }
}

}  // namespace

bool valid_data_file_name(const QString& name) {
  // 63 is PostgreSQL's usual limit for a name in bytes; a longer one would be cut short by the
  // server.
  static const QRegularExpression pattern("^[a-z0-9]{1,63}$");
  return pattern.match(name).hasMatch();
}

QString name_keys_only(const QString& typed) {
  QString out;
  // Capitals are dropped, not lowered: "New File-25" becomes "ewile25".
  for (QChar c : typed)
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  return out;
}

RestoreOutcome restore_backup(const RestoreRequest& request, const RestoreProgress& progress) {
  auto step = [&](int n, const QString& text) {
    if (progress) progress(n, text);
  };
  const std::string name = request.new_name.trimmed().toStdString();
  if (!valid_data_file_name(request.new_name.trimmed()))
    return failed(kDataFileNameRule);

  step(1, "Reading the backup file");
  db::Target server = request.server;
  server.database = db::kServerDatabase;
  // --list reads only the archive's table of contents and needs no server, so an unreadable file
  // is refused before a database exists.
  const auto listing = sys::run_tool({.program = sys::find_server_tool("pg_restore"),
                                      .arguments = {"--list", request.backup_file.string()},
                                      .timeout = std::chrono::minutes(5)});
  if (!listing.ok())
    return failed("THE BACKUP FILE COULD NOT BE READ.", sys::tool_message(listing, "pg_restore"));

  step(2, "Making the data file " + QString::fromStdString(name));
  // Declared outside the try because the later steps need it for the drop. It stays on the server
  // database, as a session cannot drop the database it is connected to.
  std::unique_ptr<pqxx::connection> conn;
  try {
    conn = db::open(server);
    if (database_exists(*conn, name))
      return failed("DATA FILE " + QString::fromStdString(name) +
                    " ALREADY EXISTS. A BACKUP IS RESTORED INTO A NEW DATA FILE ONLY.");
    db::BoundedStatements tx(*conn);
    // PostgreSQL does not allow create database inside a transaction block, so it cannot be rolled
    // back with the restore and needs explicit drops later. template0 holds no local additions
    // that could clash with the dump's objects.
    tx.exec0("create database " + tx.quote_name(name) + " template template0 encoding 'UTF8'");
  } catch (const pqxx::sql_error& e) {
    // Made by someone else between our look and our create: still not ours to restore into.
    if (e.sqlstate() == "42P04")
      return failed("DATA FILE " + QString::fromStdString(name) +
                    " ALREADY EXISTS. A BACKUP IS RESTORED INTO A NEW DATA FILE ONLY.");
    return failed("THE DATA FILE COULD NOT BE MADE.", e.what());
  } catch (const db::DbError& e) {
    return failed(QString::fromStdString(e.user_text()), e.details());
  }

  // From here the database is ours: any failure drops it again.
  step(3, "Restoring the backup into " + QString::fromStdString(name));
  // One transaction means that a failure partway leaves no half-filled tables. -w stops pg_restore
  // from asking for a password, which nobody could answer here.
  const auto restore = sys::run_tool(
      {.program = sys::find_server_tool("pg_restore"),
       .arguments = {"--no-owner", "--no-acl", "--exit-on-error", "--single-transaction", "-h", server.host, "-p",
                     std::to_string(server.port), "-U", server.role, "-w", "-d", name,
                     request.backup_file.string()},
       .environment = tool_environment(server),
       .timeout = std::chrono::hours(6)});
  if (!restore.ok()) {
    drop_database(*conn, name);
    return failed("THE BACKUP COULD NOT BE RESTORED.", sys::tool_message(restore, "pg_restore"));
  }

  step(4, "Giving the data file its rights");
  try {
    // file_conn lives inside the try, so it is already closed when a catch block drops the
    // database; an open session could make PostgreSQL refuse the drop.
    db::Target file = server;
    file.database = name;
    auto file_conn = db::open(file);
    // The dump was restored without its owners and rights (they name the
    // roles of the file it was taken from): the new file gets its own group.
    schema::set_file_rights(*file_conn);
  } catch (const pqxx::sql_error& e) {
    drop_database(*conn, name);
    // The bare text is kept in role_taken so that make_duplicate_file can add its own ending in
    // place of "NOTHING WAS RESTORED."
    if (const auto taken = schema::taken_role(e)) {
      const QString role_taken = QString::fromStdString(schema::taken_role_text(*taken, name));
      RestoreOutcome out = failed(role_taken + " NOTHING WAS RESTORED.", e.what());
      out.role_taken = role_taken;
      return out;
    }
    return failed("THE BACKUP COULD NOT BE RESTORED.", e.what());
  } catch (const std::exception& e) {
    drop_database(*conn, name);
    return failed("THE BACKUP COULD NOT BE RESTORED.", e.what());
  }
  return {.ok = true, .message = "DATA FILE " + QString::fromStdString(name) + " RESTORED."};
}

}  // namespace pelm::maintenance
