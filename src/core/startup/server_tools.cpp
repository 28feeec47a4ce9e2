/*
 * Tells whether a folder can take a data folder and how much room it has, makes and starts a new
 * database cluster there, and deletes or compacts a single data file. Creating runs in a fixed
 * order: checks, the password saved beside the cluster, the cluster made and started, and only
 * then this workstation's settings pointed at it. Deleting and compacting each open a connection
 * of their own as the program, and compacting leaves the table work to maintain_tables and adds
 * the statistics.
 */
#include "core/startup/server_tools.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/system/local_cluster.h"
#include "platform/system/tool_runner.h"
#include "schema/file_rights.h"
#include "platform/db/bounded.h"

namespace pelm::core {
namespace fs = std::filesystem;

bool folder_suitable(const fs::path& folder) {
  const QFileInfo info(QString::fromStdString(folder.string()));
  return info.isDir() && info.isWritable();
}

QString folder_label(const fs::path& folder) {
  if (!folder_suitable(folder)) return "Drive not suitable";
  const QStorageInfo storage(QString::fromStdString(folder.string()));
  // Rounded twice to the nearest, first to kilobytes and then to gigabytes of 1024 x 1024 of them:
  // 1610612736 free bytes give 1572864 kB, which is 1.5 and shows as 2GB.
  const double kb = std::round(static_cast<double>(storage.bytesAvailable()) / 1024.0);
  const long long gb = std::llround(kb / (1024.0 * 1024.0));
  return "Free Space :" + QString::number(gb) + "GB";
}

DataFolder create_data_folder(const DataFolderRequest& request, const fs::path& settings_dir) {
  if (!folder_suitable(request.folder)) throw std::runtime_error("Drive not suitable");
  if (!request.listen_address.empty() && !sys::is_ip_address(request.listen_address))
    throw std::runtime_error("INVALID ADDRESS: " + request.listen_address);
  // The settings written below are this workstation's, not those of a
  // server the program runs itself.
  if (sys::embedded_server()) throw std::runtime_error("This workstation runs its own data folder already.");
  DataFolder made{.data_dir = request.folder / "pelmdata", .password = sys::random_password()};
  const fs::path socket_dir = made.data_dir / "socket";
  sys::LocalCluster cluster({.data_dir = made.data_dir,
                             .socket_dir = socket_dir,
                             .port = request.port,
                             .listen_address = request.listen_address,
                             .superuser = "SYSTEM",
                             .superuser_password = made.password});
  // Tested before the password is saved, so that a second try in the same folder cannot replace
  // the password of the cluster already there.
  if (cluster.initialised()) throw std::runtime_error("A data folder exists already in " + made.data_dir.string());

  // Kept before the cluster exists, so that it is never lost.
  sys::Secrets own = sys::Secrets::load(request.folder);
  own.set("role.SYSTEM", made.password);
  own.save(request.folder);
  cluster.init();
  cluster.start();

  // The address on file is read first and only host and port are replaced; libpq takes a host that
  // begins with a slash as a socket folder.
  made.address = sys::read_server_address(settings_dir);
  made.address.host = socket_dir.string();
  made.address.port = request.port;
  sys::Secrets settings = sys::Secrets::load(settings_dir);
  settings.set("role.SYSTEM", made.password);
  settings.save(settings_dir);
  sys::write_server_address(settings_dir, made.address);
  return made;
}

void delete_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets, const QString& data_file) {
  auto conn = db::open_as_program(db::ConnectionKind::Listing, server, db::kServerDatabase, secrets);
  const std::string name = data_file.toStdString();
  db::BoundedStatements tx(*conn);
  // Its users' roles and its group go with it, so that no later file of the
  // same name finds them.
  bool dropped = false;
  try {
    dropped = schema::drop_data_file(tx, name, false);
  } catch (const pqxx::sql_error& e) {
    throw db::DbError("THE DATA FILE " + name + " COULD NOT BE DELETED", e.what(), e.sqlstate());
  }
  if (!dropped) throw db::DbError("THE DATA FILE " + name + " COULD NOT BE DELETED", "no such data file");
}

MaintenanceReport compact_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets,
                                    const QString& data_file) {
  auto conn = db::open_as_program(db::ConnectionKind::ListedFile, server, data_file.toStdString(), secrets);
  auto report = maintain_tables(*conn, {.reindex = Reindex::Every});
  // A skipped run has done nothing, so the statistics are left too. A failing analyze joins the
  // report's failures instead of throwing, which keeps what the table work reported.
  if (!report.skipped) {
    try {
      db::BoundedStatements tx(*conn);
      tx.exec0("analyze");
    } catch (const std::exception& e) {
      report.failures.push_back(QString("analyze: ") + e.what());
    }
  }
  return report;
}

}  // namespace pelm::core
