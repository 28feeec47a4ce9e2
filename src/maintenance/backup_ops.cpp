/*
 * Names, checks and writes a backup dump, and lists the dumps already in a folder. The target
 * check comes before the dump and answers with the text to show, while the dump's outcome carries
 * both the text for the user and the tool's own message.
 */
#include "maintenance/backup_ops.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/db/retry.h"

namespace pelm::maintenance {

QString suggested_backup_name(const QString& data_file, const QDateTime& now) {
  return data_file + now.toString("yyyy-MM-dd hh-mm-ss");
}

QString backup_file_path(const QString& folder, const QString& name) { return QDir(folder).filePath(name + ".backup"); }

bool space_sufficient(qint64 bytes_available) {
  // The bound is 10,737,418.24 bytes, so 10,737,418 is refused and 10,737,419 passes. The -1 that
  // QStorageInfo gives for an invalid volume is refused too.
  return static_cast<double>(bytes_available) / 1024.0 / 1024.0 / 1024.0 >= 0.01;
}

std::optional<QString> check_backup_target(const QString& folder, const QString& name,
                                           std::optional<qint64> bytes_available) {
  const QFileInfo dir(folder);
  // The folder is tested first because the free space below is asked of it.
  if (folder.trimmed().isEmpty() || !dir.isDir() || !dir.isWritable()) return QString("SELECT PROPER DRIVE");
  const qint64 free = bytes_available ? *bytes_available : QStorageInfo(folder).bytesAvailable();
  if (!space_sufficient(free)) return QString("INSUFFICIENT SPACE ");
  if (name.trimmed().isEmpty()) return QString("ENTER THE NAME OF THE BACKUP FILE.");
  if (name.contains('/') || name == "." || name == "..")
    return QString("A BACKUP FILE NAME CANNOT NAME A FOLDER.");
  return std::nullopt;
}

BackupOutcome take_backup(sys::DumpSource source, const QString& file) {
  // The source is a by-value copy, so the caller's own lock_wait stays as it was.
  source.lock_wait = db::default_lock_wait();
  const auto result = sys::write_dump(source, file.toStdString());
  BackupOutcome out{.ok = result.ok(), .file = file};
  if (out.ok) return out;
  out.details = QString::fromStdString(sys::tool_message(result, "pg_dump"));
  out.held = sys::dump_lock_held(result);
  // When a lock was the cause, the tool's message is still kept in details.
  out.message = out.held ? QString(db::kDumpHeldText) : out.details;
  return out;
}

std::vector<BackupFile> list_backup_files(const QString& folder) {
  std::vector<BackupFile> out;
  const auto entries = QDir(folder).entryInfoList({"*.backup"}, QDir::Files, QDir::Name);
  for (const auto& info : entries) out.push_back({info.fileName(), info.lastModified(), info.size()});
  return out;
}

QString size_in_kb(qint64 bytes) { return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 4); }

}  // namespace pelm::maintenance
