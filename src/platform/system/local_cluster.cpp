#include "platform/system/local_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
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

void LocalCluster::init() {
  make_owned_dir(setup_.data_dir, owner());
  make_owned_dir(setup_.socket_dir, owner());

  std::vector<std::string> args{"-D", setup_.data_dir.string(), "-U", setup_.superuser, "-E", "UTF8",
                                "--locale=C.UTF-8", "-A", "trust"};  // pg_hba.conf is written below
  fs::path pwfile;
  if (!setup_.superuser_password.empty()) {
    // The password file lives inside the owner-only data folder's parent for
    // the few moments initdb reads it.
    pwfile = setup_.socket_dir / ".initdb-pw";
    {
      std::ofstream out(pwfile, std::ios::trunc);
      out << setup_.superuser_password << "\n";
    }
    fs::permissions(pwfile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    if (running_as_root())
      if (const passwd* pw = ::getpwnam(owner().c_str()); pw && ::chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot hand the password file to " + owner());
    args.push_back("--pwfile=" + pwfile.string());
  }
  auto r = run_tool({.program = find_server_tool("initdb"), .arguments = args, .run_as_user = owner(),
                     .timeout = std::chrono::minutes(5)});
  if (!pwfile.empty()) fs::remove(pwfile);
  if (!r.ok()) throw std::runtime_error("initdb failed:\n" + r.output);

  {
    std::ofstream hba(setup_.data_dir / "pg_hba.conf", std::ios::trunc);
    hba << "# Written by Pelm. Everyone signs on with a password checked by the server.\n";
    if (setup_.trust_superuser_on_socket) hba << "local all \"" << setup_.superuser << "\" trust\n";
    hba << "local all all scram-sha-256\n";
    if (setup_.listen_on_loopback) {
      hba << "host all all 127.0.0.1/32 scram-sha-256\n";
      hba << "host all all ::1/128 scram-sha-256\n";
    }
  }
  {
    std::ofstream conf(setup_.data_dir / "postgresql.conf", std::ios::app);
    conf << "\n# Pelm\n";
    conf << "port = " << setup_.port << "\n";
    conf << "unix_socket_directories = '" << setup_.socket_dir.string() << "'\n";
    conf << "listen_addresses = '" << (setup_.listen_on_loopback ? "127.0.0.1" : "") << "'\n";
    conf << "password_encryption = 'scram-sha-256'\n";
    conf << "max_connections = 200\n";
  }
}

void LocalCluster::start() {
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
