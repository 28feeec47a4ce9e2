// The embedded default of a single workstation: with no server address
// configured (no 8.3txt/adrs.txt beside the program) the program runs its own
// PostgreSQL cluster in the data folder `pelmdata`, and makes a first data
// file with a sample firm when the server holds none.
//
// The cluster listens on its Unix socket only, in the folder `socket` inside
// the data folder (0700). Its superuser SYSTEM gets a random password when
// the cluster is made, kept in pelm.conf beside the data folder (0600), which
// the program reads over the settings of 8.3txt while it runs on this
// cluster; backups with no folder chosen go to `backups` beside it too,
// made (0700) with the data folder.
//
// The folder above the data folder is Pelm's settings folder. Pelm changes
// the owner and mode only of the folders it makes itself: a settings folder
// that exists is used as it is, and one that is not fit to hold the password
// file (others may write into it, it belongs to another user, or the
// server's user cannot pass through it) is refused before anything is made.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/system/local_cluster.h"
#include "platform/system/server_settings.h"

namespace pelm::app {

// The server's connections (max_connections): room for every session the
// users' roles of all its data files may open at once (each role's
// connection limit; one that has none counts as schema::kUserRoleSessions,
// what the file's log-on upgrade gives it), the superuser's reserved
// connections, the program's own sessions as SYSTEM and `spare_roles`
// users added before the next start; never fewer than `least`. However
// many users are added between two starts, up to `spare_roles`, none of
// them can take an administrator's connections.
struct ConnectionRoom {
  int least = sys::kLeastConnections;
  int spare_roles = 10;
};

// The program's own sessions as SYSTEM counted in the server's connections
// (the listing, the log-on and its upgrade, a backup, of a few runs at once).
inline constexpr int kProgramSessions = 10;

struct EmbeddedServer {
  std::filesystem::path data_dir;
  sys::ClusterSetup cluster;
  sys::EmbeddedServerSettings settings;  // registered with sys::set_embedded_server
  bool started_here = false;             // this program started the server
  std::string first_data_file;           // set when this start made the sample file
};

// Where the data folder lives: $PELM_DATA_DIR, else /var/lib/pelm/pelmdata
// for root (the server's owner, postgres, cannot enter root's home), else
// $XDG_DATA_HOME/pelm/pelmdata (~/.local/share/pelm/pelmdata).
std::filesystem::path default_data_dir();

// Why the server may not be kept in `data_dir` (and its settings beside
// it); empty when it may. Looks only, changes nothing.
std::string data_folder_refusal(const std::filesystem::path& data_dir);

// True when no server address is configured beside the program.
bool embedded_mode(const std::filesystem::path& settings_dir);

// Makes (first time) and starts the cluster and registers it as the
// program's server. A cluster made by an older version, whose superuser
// still has the built-in password, gets a random one here.
//
// Once it runs, the server's roles are read: where its connections are
// fewer than `room` asks, the larger number is written into its settings,
// and the server is restarted with it at once when this start started it
// and nobody else is connected (else it takes it at its next start). A
// server that does not start with the larger number is started again with
// the number it had.
EmbeddedServer start_embedded_cluster(const std::filesystem::path& settings_dir,
                                      const std::function<void(const std::string&)>& progress,
                                      const ConnectionRoom& room = {});

// start_embedded_cluster, then the sample data file when the server has none.
EmbeddedServer start_embedded_server(const std::filesystem::path& settings_dir,
                                     const std::function<void(const std::string&)>& progress,
                                     const ConnectionRoom& room = {});

// Number of sessions on the server other than the caller's own.
int other_sessions(const EmbeddedServer& server);

// At the end of the program: stops the server when this program started it
// and nobody else is connected. Returns true when it stopped it.
bool stop_embedded_server_if_idle(const EmbeddedServer& server);

}  // namespace pelm::app
