// Where the database server is and which passwords the program's own server
// roles use. The address and port come from 8.3txt/adrs.txt and
// 8.3txt/port.txt beside the program; the role passwords and access codes
// from 8.3txt/pelm.conf, a key=value file that only its owner may read.
// Every value has a built-in default, used while the file does not set it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pelm::sys {

struct ServerAddress {
  std::string host = "127.0.0.1";
  int port = 5444;
  std::string sslmode = "prefer";  // libpq's sslmode; a Unix socket never uses SSL
};

// The embedded server of this workstation, when the program runs one (no
// server configured in 8.3txt): where to reach it (its socket folder) and the
// folder holding its own settings file, whose role passwords were made at
// random with the cluster. Registered once at start-up.
struct EmbeddedServerSettings {
  ServerAddress address;
  std::filesystem::path settings_dir;  // holds pelm.conf (0600) with the cluster's passwords
  std::filesystem::path backup_dir;    // where backups go when no folder is chosen
};
void set_embedded_server(const EmbeddedServerSettings& settings);
void clear_embedded_server();
const EmbeddedServerSettings* embedded_server();

// A password of `length` letters and digits from the system's random source.
std::string random_password(int length = 32);

// Reads 8.3txt/adrs.txt and 8.3txt/port.txt (first line of each, trimmed)
// and the key server.sslmode of 8.3txt/pelm.conf. A missing or empty address
// file leaves the embedded server's address when one is registered, else the
// default; a port that is not a number in 1..65535, or an sslmode libpq does
// not know, is an error, since connecting elsewhere or otherwise silently
// would be worse.
ServerAddress read_server_address(const std::filesystem::path& settings_dir);
void write_server_address(const std::filesystem::path& settings_dir, const ServerAddress& address);

// Secrets and access codes. Known keys and their defaults:
//   role.brask, role.BRASK, role.BRASK1   "torp"   (data-file listing, backups)
//   role.SYSTEM                           "kur580" (log-on, schema upgrade)
//   role.new_user                         "torp"   (roles the listing makes for users)
//   code.makers_menu                      "vurat"  (the maker's menu of the main window)
//   code.tax_change                       "kelp"   (the change of the 4 % tax class to 5 %)
//   code.rate_change                      "tolam"  (the rate and tax change window)
//   code.taxation_options                 "gubrel" (saving the taxation options)
//   code.service_tools                    "pobelux" (the service tools window)
// An access code set blank opens nothing.
//   server.sslmode                        "prefer" (not a secret; kept here with the other settings)
class Secrets {
 public:
  // Loads settings_dir/pelm.conf when present, then, when the embedded server
  // is registered, its own settings file over it. A file that group or others
  // can read is narrowed to the owner first (secrets never stay world-readable).
  static Secrets load(const std::filesystem::path& settings_dir);

  std::string get(const std::string& key) const;
  bool has(const std::string& key) const { return values_.count(key) > 0; }
  std::string role_password(const std::string& role) const { return get("role." + role); }
  void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

  // Writes the file with owner-only permissions (0600).
  void save(const std::filesystem::path& settings_dir) const;

  static const std::map<std::string, std::string>& defaults();

 private:
  void read_file(const std::filesystem::path& file);
  std::map<std::string, std::string> values_;
};

// Compares a typed access code with the stored one in time that does not
// depend on where they first differ.
bool codes_equal(const std::string& typed, const std::string& stored);

}  // namespace pelm::sys
