#include "platform/system/local_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/system/tool_runner.h"

namespace pelm::sys {
namespace fs = std::filesystem;

void make_owned_dir(const fs::path& dir, const std::string& owner) {
  fs::create_directories(dir);
  if (!owner.empty() && running_as_root()) {
    if (const passwd* pw = ::getpwnam(owner.c_str())) {
      if (::chown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot hand " + dir.string() + " to " + owner);
    }
  }
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

std::string LocalCluster::owner() const { return running_as_root() ? "postgres" : std::string(); }

bool LocalCluster::initialised() const { return fs::exists(setup_.data_dir / "PG_VERSION"); }

std::string LocalCluster::log_file() const { return (setup_.data_dir / "server.log").string(); }

bool LocalCluster::running() const {
  if (!initialised()) return false;
  auto r = run_tool({.program = find_server_tool("pg_ctl"),
                     .arguments = {"status", "-D", setup_.data_dir.string()},
                     .run_as_user = owner(),
                     .timeout = std::chrono::seconds(20)});
  return r.ok();
}

namespace {
void hand_to(const fs::path& path, const std::string& owner) {
  if (owner.empty() || !running_as_root()) return;
  if (const passwd* pw = ::getpwnam(owner.c_str()); pw && ::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
    throw std::runtime_error("cannot hand " + path.string() + " to " + owner);
}
}  // namespace

void LocalCluster::init() {
  make_owned_dir(setup_.data_dir, owner());

  std::vector<std::string> args{"-D", setup_.data_dir.string(), "-U", setup_.superuser, "-E", "UTF8",
                                "--locale=C.UTF-8", "-A", "trust"};  // pg_hba.conf is written below
  fs::path pw_dir;
  if (!setup_.superuser_password.empty()) {
    // initdb reads the password from a file in a private temporary folder
    // that lives only while it runs.
    char pattern[] = "/tmp/pelm-initdb-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    pw_dir = pattern;
    hand_to(pw_dir, owner());
    const fs::path pwfile = pw_dir / "pw";
    {
      const int fd = ::open(pwfile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
      if (fd < 0) throw std::runtime_error("cannot write the password file");
      const std::string text = setup_.superuser_password + "\n";
      const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      if (!ok) throw std::runtime_error("cannot write the password file");
    }
    hand_to(pwfile, owner());
    args.push_back("--pwfile=" + pwfile.string());
  }
  auto r = run_tool({.program = find_server_tool("initdb"), .arguments = args, .run_as_user = owner(),
                     .timeout = std::chrono::minutes(5)});
  if (!pw_dir.empty()) {
    std::error_code ec;
    fs::remove_all(pw_dir, ec);
  }
  if (!r.ok()) throw std::runtime_error("initdb failed:\n" + r.output);
  configure();
}

bool is_ip_address(const std::string& text) {
  in6_addr buffer;
  return ::inet_pton(AF_INET, text.c_str(), &buffer) == 1 || ::inet_pton(AF_INET6, text.c_str(), &buffer) == 1;
}

void LocalCluster::configure() {
  // Written into the server's settings: only an address, nothing of a setting's syntax.
  if (!setup_.listen_address.empty() && !is_ip_address(setup_.listen_address))
    throw std::runtime_error("not an IP address: " + setup_.listen_address);
  // After initdb, which wants an empty data folder: the socket folder may be inside it.
  make_owned_dir(setup_.socket_dir, owner());
  {
    std::ofstream hba(setup_.data_dir / "pg_hba.conf", std::ios::trunc);
    hba << "# Written by Pelm. Everyone signs on with a password checked by the server.\n";
    if (setup_.trust_superuser_on_socket) hba << "local all \"" << setup_.superuser << "\" trust\n";
    // A data file's user signs on to his own file alone: not to the
    // server's own databases, where whatever his role made or was given
    // would keep it from being dropped with him (the files themselves let
    // only their own group connect).
    hba << "local postgres,template0,template1 +pelm_file_users reject\n";
    hba << "local all all scram-sha-256\n";
    if (!setup_.listen_address.empty()) {
      hba << "host postgres,template0,template1 +pelm_file_users all reject\n";
      hba << "host all all all scram-sha-256\n";
    }
    if (!hba) throw std::runtime_error("cannot write " + (setup_.data_dir / "pg_hba.conf").string());
  }
  {
    std::ofstream conf(setup_.data_dir / "pelm_server.conf", std::ios::trunc);
    conf << "# Written by Pelm at every start.\n";
    conf << "port = " << setup_.port << "\n";
    conf << "unix_socket_directories = '" << setup_.socket_dir.string() << "'\n";
    conf << "unix_socket_permissions = 0700\n";
    conf << "listen_addresses = '" << setup_.listen_address << "'\n";
    conf << "password_encryption = 'scram-sha-256'\n";
    conf << "max_connections = " << setup_.max_connections << "\n";
    // A workstation gone from the network leaves its sessions counted
    // against its user's connection limit until the server learns it: the
    // server asks after a quiet connection as the workstations do, so that
    // it knows within about two minutes (the socket's are ended at once).
    conf << "tcp_keepalives_idle = 60\n";
    conf << "tcp_keepalives_interval = 10\n";
    conf << "tcp_keepalives_count = 6\n";
    if (!conf) throw std::runtime_error("cannot write the server settings");
  }
  hand_to(setup_.data_dir / "pg_hba.conf", owner());
  hand_to(setup_.data_dir / "pelm_server.conf", owner());

  const fs::path main_conf = setup_.data_dir / "postgresql.conf";
  const std::string include = "include_if_exists = 'pelm_server.conf'";
  std::ifstream in(main_conf);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Our settings come last, so they hold over anything written before them.
  if (text.size() < include.size() + 1 || text.compare(text.size() - include.size() - 1, include.size(), include) != 0) {
    std::ofstream out(main_conf, std::ios::app);
    out << "\n" << include << "\n";
  }
}

int LocalCluster::written_max_connections() const {
  std::ifstream in(setup_.data_dir / "pelm_server.conf");
  const std::string key = "max_connections = ";
  int value = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    try {
      std::size_t used = 0;
      const int read = std::stoi(line.substr(key.size()), &used);
      if (used == line.size() - key.size() && read > 0) value = read;
    } catch (const std::exception&) {
    }
  }
  return value;
}

void LocalCluster::start() {
  configure();
  auto r = run_tool({.program = find_server_tool("pg_ctl"),
                     .arguments = {"start", "-w", "-t", "120", "-D", setup_.data_dir.string(), "-l", log_file()},
                     .run_as_user = owner(),
                     .timeout = std::chrono::minutes(3),
                     .detached = true});
  if (!r.ok()) {
    std::string log;
    std::ifstream in(log_file());
    for (std::string line; std::getline(in, line);) log += line + "\n";
    throw std::runtime_error("The database server did not start:\n" + r.output + log);
  }
}

void LocalCluster::stop() {
  run_tool({.program = find_server_tool("pg_ctl"),
            .arguments = {"stop", "-w", "-m", "fast", "-D", setup_.data_dir.string()},
            .run_as_user = owner(),
            .timeout = std::chrono::minutes(2)});
}

}  // namespace pelm::sys
