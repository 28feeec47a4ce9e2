// The embedded default of a single workstation: with no server address
// configured (no 8.3txt/adrs.txt beside the program) the program runs its own
// PostgreSQL cluster in the data folder `pelmdata`, and makes a first data
// file with a sample firm when the server holds none.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/system/server_settings.h"

namespace pelm::app {

struct EmbeddedServer {
  std::filesystem::path data_dir;
  sys::ServerAddress address;
  std::string first_data_file;  // set when this start made the sample file
};

// Where the data folder lives: $PELM_DATA_DIR, else /var/lib/pelm/pelmdata
// for root (the server's owner, postgres, cannot enter root's home), else
// $XDG_DATA_HOME/pelm/pelmdata (~/.local/share/pelm/pelmdata).
std::filesystem::path default_data_dir();

// True when no server address is configured beside the program.
bool embedded_mode(const std::filesystem::path& settings_dir);

// Makes (first time) and starts the cluster, then the sample data file when
// the server has none. `progress` receives one line per step.
EmbeddedServer start_embedded_server(const std::filesystem::path& settings_dir,
                                     const std::function<void(const std::string&)>& progress);

}  // namespace pelm::app
