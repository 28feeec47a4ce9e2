#include "core/startup/server_tools.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/system/local_cluster.h"
#include "platform/system/tool_runner.h"

namespace pelm::core {
namespace fs = std::filesystem;

bool folder_suitable(const fs::path& folder) {
  const QFileInfo info(QString::fromStdString(folder.string()));
  return info.isDir() && info.isWritable();
}

QString folder_label(const fs::path& folder) {
  if (!folder_suitable(folder)) return "Drive not suitable";
  const QStorageInfo storage(QString::fromStdString(folder.string()));
  const double kb = std::round(static_cast<double>(storage.bytesAvailable()) / 1024.0);
  const long long gb = std::llround(kb / (1024.0 * 1024.0));
  return "Free Space :" + QString::number(gb) + "GB";
}

fs::path create_data_folder(const fs::path& folder, int port, const sys::Secrets& secrets) {
  if (!folder_suitable(folder)) throw std::runtime_error("Drive not suitable");
  sys::ClusterSetup setup{.data_dir = folder / "pelmdata",
                        .socket_dir = folder / "run",
                        .port = port,
                        .listen_on_loopback = true,
                        .superuser = "SYSTEM",
                        .superuser_password = secrets.role_password("SYSTEM")};
  sys::LocalCluster cluster(setup);
  if (cluster.initialised()) throw std::runtime_error("A data folder exists already in " + setup.data_dir.string());
  cluster.init();
  cluster.start();
  return setup.data_dir;
}

void delete_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets, const QString& data_file) {
  auto conn = db::open_as_program(db::ConnectionKind::Listing, server, db::kServerDatabase, secrets);
  try {
    pqxx::nontransaction tx(*conn);
    tx.exec0("drop database " + conn->quote_name(data_file.toStdString()));
  } catch (const pqxx::sql_error& e) {
    throw db::DbError("THE DATA FILE " + data_file.toStdString() + " COULD NOT BE DELETED", e.what(), e.sqlstate());
  }
}

MaintenanceReport compact_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets,
                                    const QString& data_file) {
  auto conn = db::open_as_program(db::ConnectionKind::ListedFile, server, data_file.toStdString(), secrets);
  auto report = maintain_tables(*conn, {.reindex = Reindex::Every});
  if (!report.skipped) {
    try {
      pqxx::nontransaction tx(*conn);
      tx.exec0("analyze");
    } catch (const std::exception& e) {
      report.failures.push_back(QString("analyze: ") + e.what());
    }
  }
  return report;
}

}  // namespace pelm::core
