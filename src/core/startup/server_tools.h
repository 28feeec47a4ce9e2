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

struct DataFolderRequest {
  std::filesystem::path folder;  // the cluster is made in folder/pelmdata
  int port = 5444;
  // Empty: this workstation only, over the Unix socket. Otherwise the IP
  // address on which other workstations reach the server.
  std::string listen_address;
};

struct DataFolder {
  std::filesystem::path data_dir;
  sys::ServerAddress address;  // how this workstation reaches it: the socket folder
  std::string password;        // SYSTEM's, for the other workstations' settings
};

// Makes the cluster `pelmdata` in the folder and starts it, as the embedded
// server is made: SYSTEM gets a random password, saved owner-only (0600) in
// folder/pelm.conf before initdb runs; the server listens on its Unix socket
// in pelmdata/socket (0700), and on the request's address too when one is
// given, where everyone signs on with scram-sha-256. Once it runs, this
// workstation's settings in `settings_dir` point at it: the socket folder
// and port in adrs.txt and port.txt, the password in pelm.conf (0600).
// Throws std::runtime_error (the tools' own output) when it cannot be made.
DataFolder create_data_folder(const DataFolderRequest& request, const std::filesystem::path& settings_dir);

// Drops the data file. Refused by the server while anyone is connected to
// it; throws db::DbError then.
void delete_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets, const QString& data_file);

// Plain VACUUM, REINDEX CONCURRENTLY of every table, then ANALYZE: other
// workstations may go on saving meanwhile.
MaintenanceReport compact_data_file(const sys::ServerAddress& server, const sys::Secrets& secrets,
                                    const QString& data_file);

}  // namespace pelm::core
