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

// The sessions a cluster of the program's own holds at the least
// (max_connections); the embedded server gives more where its users' roles
// may open more (app/embedded_server.h).
inline constexpr int kLeastConnections = 200;

struct ClusterSetup {
  std::filesystem::path data_dir;     // the cluster (pelmdata)
  std::filesystem::path socket_dir;   // where the Unix socket lives (0700; may lie inside data_dir)
  int port = 5444;
  // Empty: the Unix socket only. Otherwise the IP address the server also
  // listens on for other workstations, every one of them signing on with a
  // password (scram-sha-256).
  std::string listen_address;
  std::string superuser = "SYSTEM";
  std::string superuser_password;     // empty: the superuser may only use the socket
  // Test clusters let the bootstrap superuser in over the socket without a
  // password; everyone else (application users) always gives one.
  bool trust_superuser_on_socket = false;
  // The server's max_connections, written into pelm_server.conf by
  // configure(); the server takes it at its next start.
  int max_connections = kLeastConnections;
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

  // The max_connections that pelm_server.conf holds (the value of the
  // server's last start, or written for its next); 0 when it holds none.
  int written_max_connections() const;

  std::string log_file() const;

 private:
  std::string owner() const;  // system user the server runs as
  ClusterSetup setup_;
};

// An IPv4 or IPv6 address in its usual written form.
bool is_ip_address(const std::string& text);

// Prepares a folder so that the cluster's owner can use it.
void make_owned_dir(const std::filesystem::path& dir, const std::string& owner);

}  // namespace pelm::sys
