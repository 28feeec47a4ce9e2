// The server tools of the start-up window: a new data folder (a local
// cluster made with initdb and started with pg_ctl), deleting a data file,
// and compacting and re-indexing one.
#pragma once

#include <QString>
#include <filesystem>

#include "core/startup/logon.h"
#include "platform/system/server_settings.h"

namespace pelm::core {

// "Drive not suitable" for a folder that does not exist or cannot be written
// to, else "Free Space :" and the free space in whole gigabytes and "GB".
QString folder_label(const std::filesystem::path& folder);
bool folder_suitable(const std::filesystem::path& folder);

// Makes the cluster `pelmdata` in `folder` (superuser SYSTEM with its
// password from the settings, listening on `port`) and starts it. Throws
// std::runtime_error with the tools' own output on failure. Returns the
// cluster's folder.
std::filesystem::path create_data_folder(const std::filesystem::path& folder, int port, const sys::Secrets& secrets);

// Drops the data file. Refused by the server while anyone is connected to
// it; throws db::DbError then.
void delete_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets, const QString& data_file);

// Plain VACUUM, REINDEX CONCURRENTLY of every table, then ANALYZE: other
// workstations may go on saving meanwhile.
MaintenanceReport compact_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets,
                                    const QString& data_file);

}  // namespace pelm::core
