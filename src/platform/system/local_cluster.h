// A PostgreSQL cluster of the program's own in a data folder: made with
// initdb and started and stopped with pg_ctl. The embedded server of a
// single workstation, the "Create Data Folder" tool and the test fixture all
// use it. When we run as root the cluster belongs to the `postgres` system
// user. Server settings are written into the cluster's configuration, never
// passed through pg_ctl's shell-interpreted option string.
#pragma once

#include <filesystem>
#include <string>

namespace pelm::sys {

struct ClusterSetup {
  std::filesystem::path data_dir;     // the cluster (pelmdata)
  std::filesystem::path socket_dir;   // where the Unix socket lives (0700; may lie inside data_dir)
  int port = 5444;
  bool listen_on_loopback = false;    // also accept TCP on 127.0.0.1
  std::string superuser = "SYSTEM";
  std::string superuser_password;     // empty: the superuser may only use the socket
  // Test clusters let the bootstrap superuser in over the socket without a
  // password; everyone else (application users) always gives one.
  bool trust_superuser_on_socket = false;
};

class LocalCluster {
 public:
  explicit LocalCluster(ClusterSetup setup) : setup_(std::move(setup)) {}

  const ClusterSetup& setup() const { return setup_; }
  bool initialised() const;
  bool running() const;

  // initdb, then configure(). Throws with the tool's own output on failure.
  void init();
  // Our pg_hba.conf, the socket folder and the server settings (the file
  // pelm_server.conf, included from postgresql.conf).
  void configure();
  void start();  // configure(), then pg_ctl start
  void stop();

  std::string log_file() const;

 private:
  std::string owner() const;  // system user the server runs as
  ClusterSetup setup_;
};

// Prepares a folder so that the cluster's owner can use it.
void make_owned_dir(const std::filesystem::path& dir, const std::string& owner);

}  // namespace pelm::sys
