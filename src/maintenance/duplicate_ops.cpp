/*
 * Copies a data file by dumping it into a temporary folder, restoring the dump as a new database
 * and looking for the source's tables there. make_duplicate_file puts the quick refusals first:
 * the user's right, then the free name, and only then the dump and the restore. The right is asked
 * on the user's own connection, while the rest works as the owner role through targets that differ
 * only in their database.
 */
#include "maintenance/duplicate_ops.h"

#include <QDir>
#include <QTemporaryDir>
#include <set>

#include "maintenance/data_files.h"
#include "maintenance/restore_ops.h"
#include "platform/db/retry.h"
#include "platform/system/dump_file.h"

namespace pelm::maintenance {
namespace {

DuplicateOutcome failed(const QString& message, const std::string& details = {}) {
  return {.ok = false, .message = message, .details = QString::fromStdString(details)};
}

// Lists the ordinary tables of the public schema; views are not in pg_tables. The connection is
// local and closes on return, so this leaves no session on the copy that could hinder dropping it.
std::set<std::string> tables_of(const db::Target& file) {
  auto conn = db::open(file);
  db::BoundedRead tx(*conn);
  std::set<std::string> out;
  for (const auto& r : tx.exec("select tablename from pg_tables where schemaname = 'public'"))
    out.insert(r[0].as<std::string>());
  return out;
}

}  // namespace

QString duplicate_question(const QString& data_file) {
  return "THIS WILL CREATE NEW FILE FOR " + data_file + ". NEW FILE NAME WILL BE " + kDuplicateFileName;
}

DuplicateOutcome make_duplicate_file(const DuplicateRequest& request, const DuplicateProgress& progress) {
  auto step = [&](const QString& text) {
    if (progress) progress(text);
  };
  // The drop goes through the server database because PostgreSQL cannot drop the database a
  // session is connected to.
  db::Target server = request.owner;
  server.database = db::kServerDatabase;
  db::Target source = request.owner;
  source.database = request.data_file;
  db::Target copy = request.owner;
  copy.database = kDuplicateFileName;
  try {
    {
      // The function runs in the user's own session, not the owner role's. The inner block ends
      // this transaction and connection before the long dump starts.
      auto user = db::open(request.user);
      db::BoundedRead tx(*user);
      if (!tx.exec1("select public.pelm_caller_may(null)")[0].as<bool>())
        return failed("ONLY THE ADMINISTRATOR MAY MAKE A DUPLICATE FILE.");
    }
    // Looked up before the dump so that a refusal costs no long wait. restore_backup looks again,
    // which covers a newfile made in the meantime.
    if (database_exists(server, kDuplicateFileName))
      return failed("DATA FILE newfile ALREADY EXISTS. IT IS LEFT AS IT IS AND NO DUPLICATE WAS MADE.");

    // Qt replaces the XXXXXX with a unique ending and removes the folder with the dump in it when
    // dir goes out of scope, on success and on failure alike.
    QTemporaryDir dir(request.work_dir.empty() ? QDir::tempPath() + "/pelm-duplicate-XXXXXX"
                                               : QString::fromStdString((request.work_dir / "pelm-duplicate-XXXXXX").string()));
    if (!dir.isValid()) return failed("NO ROOM FOR THE COPY.", dir.errorString().toStdString());
    const auto dump = QDir(dir.path()).filePath("copy.backup").toStdString();

    step("PREPARING DATAFILES FOR UPDATIONS");
    // pg_dump reads the whole file in one snapshot.
    const auto written = sys::write_dump({.server = {request.owner.host, request.owner.port},
                                          .database = request.data_file,
                                          .role = request.owner.role,
                                          .password = request.owner.password,
                                          .lock_wait = db::default_lock_wait()},
                                         dump);
    if (!written.ok())
      return failed(sys::dump_lock_held(written) ? db::kDumpHeldText : "THE DATA FILE COULD NOT BE READ.",
                    sys::tool_message(written, "pg_dump"));

    step("CREATING DATABASE");
    const auto restored = restore_backup(
        {.server = server, .backup_file = dump, .new_name = kDuplicateFileName},
        [&](int n, const QString&) {
          // Step 3 is reported after create database has succeeded and before pg_restore fills it,
          // so at this text the new database is still empty.
          if (n == 3) step("DATABASE CREATED SUCCUSFULLY");
        });
    if (!restored.ok)
      return failed(restored.role_taken.isEmpty() ? QString("THE DUPLICATE FILE COULD NOT BE MADE.")
                                                  : restored.role_taken + " NO DUPLICATE WAS MADE.",
                    restored.details.toStdString());
    step("ALL RECORDS TRANSFRRED SUCCUSSFULLY");

    step("VERIFICATION PROCESS STARTED");
    // The restore is all or nothing, so the copy holds the snapshot's rows;
    // the open file may have moved on since, so only its tables are looked for.
    const auto after = tables_of(copy);
    // Goes one way only: with tables a and b in the source and only a in the copy, b is reported
    // and the copy dropped, while an extra table in the copy would pass.
    for (const auto& table : tables_of(source))
      if (!after.count(table)) {
        drop_database_quietly(server, kDuplicateFileName);
        return failed("VERIFICATION OF " + QString::fromStdString(table) + " FAILED. THE DUPLICATE FILE WAS REMOVED.");
      }
    return {.ok = true, .message = "NEW FILE CREATED. EXIT FROM SOFTWARE."};
  } catch (const db::DbError& e) {
    return failed(QString::fromStdString(e.user_text()), e.details());
  } catch (const std::exception& e) {
    return failed("THE DUPLICATE FILE COULD NOT BE MADE.", e.what());
  }
}

}  // namespace pelm::maintenance
