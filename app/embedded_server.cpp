#include "embedded_server.h"

#include <QDate>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/role_password.h"
#include "platform/system/app_paths.h"
#include "platform/system/dump_file.h"
#include "platform/system/tool_runner.h"
#include "core/startup/sample_data.h"
#include "schema/data_file_creation.h"
#include "schema/user_roles.h"

namespace pelm::app {
namespace fs = std::filesystem;

fs::path default_data_dir() {
  if (const char* d = std::getenv("PELM_DATA_DIR"); d && *d) return d;
  if (sys::running_as_root()) return "/var/lib/pelm/pelmdata";
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "pelm" / "pelmdata";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/tmp") / ".local" / "share" / "pelm" / "pelmdata";
}

namespace {

// The server's system user when we run as root (postgres), else ourselves.
struct ServerUser {
  std::string name;
  uid_t uid;
  std::vector<gid_t> groups;
};

std::optional<ServerUser> server_user() {
  if (!sys::running_as_root()) return ServerUser{"", ::geteuid(), {}};
  const passwd* pw = ::getpwnam("postgres");
  if (!pw) return std::nullopt;
  ServerUser user{"postgres", pw->pw_uid, {}};
  int count = 32;
  user.groups.resize(count);
  if (::getgrouplist(pw->pw_name, pw->pw_gid, user.groups.data(), &count) < 0) {
    user.groups.resize(count);
    ::getgrouplist(pw->pw_name, pw->pw_gid, user.groups.data(), &count);
  }
  user.groups.resize(std::max(count, 0));
  return user;
}

bool passes_through(const struct stat& st, const ServerUser& user) {
  if (st.st_uid == user.uid) return st.st_mode & S_IXUSR;
  if (std::find(user.groups.begin(), user.groups.end(), st.st_gid) != user.groups.end()) return st.st_mode & S_IXGRP;
  return st.st_mode & S_IXOTH;
}

fs::path whole_path(const fs::path& dir) {
  fs::path p = fs::absolute(dir).lexically_normal();
  return p.has_filename() ? p : p.parent_path();
}

}  // namespace

std::string data_folder_refusal(const fs::path& named) {
  const fs::path data_dir = whole_path(named);
  const fs::path home = data_dir.parent_path();
  const auto user = server_user();
  if (!user) return "There is no system user postgres to run the database server as.";
  struct stat st{};
  if (::lstat(data_dir.c_str(), &st) == 0 && !(S_ISDIR(st.st_mode) && fs::exists(data_dir / "PG_VERSION")))
    return data_dir.string() +
           " exists and is not a data folder of Pelm. Name a folder that does not exist yet (PELM_DATA_DIR): "
           "Pelm makes it.";
  if (::stat(home.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return home.string() + " is not a folder.";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
      return "Other users may write into " + home.string() +
             ", where Pelm keeps its password file and backups beside the data folder. Name a data folder "
             "(PELM_DATA_DIR) inside a folder of your own.";
    if (st.st_uid != ::geteuid() && st.st_uid != user->uid)
      return home.string() + " belongs to another user. Name a data folder (PELM_DATA_DIR) inside a folder of your own.";
  }
  if (sys::running_as_root()) {
    for (fs::path p = home;; p = p.parent_path()) {
      if (::stat(p.c_str(), &st) == 0 && !passes_through(st, *user))
        return "The database server's user postgres cannot pass through " + p.string() + " to reach " +
               data_dir.string() + ". Name a data folder (PELM_DATA_DIR) it can reach.";
      if (p == p.parent_path()) break;
    }
  }
  return {};
}

bool embedded_mode(const fs::path& settings_dir) { return !fs::exists(settings_dir / "adrs.txt"); }

namespace {
constexpr const char* kSuperuser = "SYSTEM";
const std::string kPasswordKey = std::string("role.") + kSuperuser;

db::Target superuser_target(const EmbeddedServer& server, const sys::Secrets& secrets) {
  return {.host = server.settings.address.host, .port = server.settings.address.port,
          .database = db::kServerDatabase, .role = kSuperuser, .password = secrets.get(kPasswordKey)};
}

// The sample firm's masters and stock, so that a first run can bill at once.
// Written in one transaction: a file that cannot be filled stays as the
// start-up window would have made it, and the start goes on.
void fill_sample_file(const EmbeddedServer& server, const sys::Secrets& secrets, const std::string& database,
                      const std::function<void(const std::string&)>& progress) {
  db::Target target = superuser_target(server, secrets);
  target.database = database;
  try {
    auto conn = db::open(target);
    core::fill_sample_data(*conn);
  } catch (const std::exception& e) {
    progress(std::string("The sample data file was made without its sample firm: ") + e.what());
  }
}

// A cluster made before the passwords were random: its superuser still has
// the built-in one. It gets a random password, saved only once the server took it.
void replace_built_in_password(const EmbeddedServer& server, sys::Secrets& own) {
  const std::string fresh = sys::random_password();
  auto conn = db::open(superuser_target(server, own));  // the built-in default
  {
    pqxx::work tx(*conn);
    db::set_role_password(tx, kSuperuser, fresh);
    tx.commit();
  }
  own.set(kPasswordKey, fresh);
  try {
    own.save(server.settings.settings_dir);
  } catch (...) {
    pqxx::work tx(*conn);
    db::set_role_password(tx, kSuperuser, sys::Secrets::defaults().at(kPasswordKey));
    tx.commit();
    throw;
  }
}

// Data files are the databases that hold a firm header.
bool server_has_data_file(pqxx::connection& server, const sys::ServerAddress& address, const sys::Secrets& secrets) {
  pqxx::nontransaction tx(server);
  auto dbs = tx.exec("select datname from pg_database where not datistemplate and datname <> 'postgres'");
  for (const auto& row : dbs) {
    try {
      auto conn = db::open_as_program(db::ConnectionKind::ListedFile, address, row[0].as<std::string>(), secrets);
      pqxx::nontransaction t(*conn);
      if (!t.exec("select 1 from pg_tables where tablename = 'super'").empty()) return true;
    } catch (const std::exception&) {
    }
  }
  return false;
}

// Every session the server's roles may open at once but the superusers'
// (they take the reserved connections; SYSTEM's are counted apart). On the
// program's own server every other role that logs on is a user's role of
// a data file, each with its connection limit; one with none (made by an
// older release, until its file's log-on upgrade gives it its bound)
// counts as what that upgrade gives it. With the server's reserved
// connections, its connections now and the sessions other than the
// caller's.
constexpr const char* kRolesSessions =
    "select coalesce(sum(case when rolconnlimit < 0 then $1 else rolconnlimit end), 0)::bigint, "
    "current_setting('superuser_reserved_connections')::int, current_setting('max_connections')::int, "
    "(select count(*) from pg_stat_activity where backend_type = 'client backend' "
    "and pid <> pg_backend_pid())::int "
    "from pg_roles where rolcanlogin and not rolsuper";

// The server's own bound on max_connections.
constexpr long long kMostConnections = 262143;

// Gives the running server the connections `room` asks for its roles: see
// start_embedded_cluster().
void fit_connections(EmbeddedServer& out, const sys::Secrets& own, const ConnectionRoom& room,
                     const std::function<void(const std::string&)>& progress) {
  long long needed = 0;
  int running = 0;
  int others = 0;
  try {
    auto conn = db::open(superuser_target(out, own));
    pqxx::nontransaction tx(*conn);
    const pqxx::row row = tx.exec_params1(kRolesSessions, schema::kUserRoleSessions);
    needed = row[0].as<long long>() + row[1].as<int>() + kProgramSessions +
             static_cast<long long>(room.spare_roles) * schema::kUserRoleSessions;
    running = row[2].as<int>();
    others = row[3].as<int>();
  } catch (const std::exception& e) {
    progress(std::string("The database server's connections could not be counted: ") + e.what());
    return;
  }
  const int wanted = static_cast<int>(std::clamp<long long>(needed, room.least, kMostConnections));
  if (running >= wanted) return;
  out.cluster.max_connections = std::max(out.cluster.max_connections, wanted);
  const std::string count = std::to_string(out.cluster.max_connections);
  sys::LocalCluster cluster(out.cluster);
  if (!out.started_here || others > 0) {
    cluster.configure();
    progress("The database server has " + std::to_string(running) + " connections; its users' roles need " + count +
             ", which it takes at its next start");
    return;
  }
  progress("Restarting the database server with " + count + " connections for its users' roles");
  cluster.stop();
  try {
    cluster.start();
  } catch (const std::exception& e) {
    progress("The database server did not start with " + count + " connections; it runs with " +
             std::to_string(running) + ":\n" + e.what());
    out.cluster.max_connections = running;
    sys::LocalCluster(out.cluster).start();
  }
}
}  // namespace

EmbeddedServer start_embedded_cluster(const fs::path& settings_dir,
                                      const std::function<void(const std::string&)>& progress,
                                      const ConnectionRoom& room) {
  EmbeddedServer out;
  out.data_dir = whole_path(default_data_dir());
  const fs::path home = out.data_dir.parent_path();
  if (const std::string refusal = data_folder_refusal(out.data_dir); !refusal.empty())
    throw std::runtime_error(refusal);
  const fs::path socket_dir = out.data_dir / "socket";
  const int port = sys::read_server_address(settings_dir).port;
  out.settings = {.address = {.host = socket_dir.string(), .port = port},
                  .settings_dir = home,
                  .backup_dir = home / "backups"};
  progress("Data folder " + out.data_dir.string() + " (PELM_DATA_DIR); pelm.conf and backups/ in " + home.string());
  // Only a settings folder made here is handed to the server's user.
  if (!fs::exists(home)) {
    fs::create_directories(home);
    sys::make_owned_dir(home, sys::running_as_root() ? "postgres" : "");
  }

  // Only the cluster's own settings file: the 8.3txt defaults are for configured servers.
  sys::clear_embedded_server();
  sys::Secrets own = sys::Secrets::load(home);
  out.cluster = {.data_dir = out.data_dir, .socket_dir = socket_dir, .port = port,
                 .superuser = kSuperuser};
  // The connections of the server's last start, or written for its next.
  out.cluster.max_connections = std::max(room.least, sys::LocalCluster(out.cluster).written_max_connections());
  sys::LocalCluster cluster(out.cluster);
  const bool made_before = cluster.initialised();
  if (!made_before) {
    progress("Making the data folder " + out.data_dir.string());
    // The password is kept before the cluster exists, so it is never lost.
    own.set(kPasswordKey, sys::random_password());
    own.save(home);
    out.cluster.superuser_password = own.get(kPasswordKey);
    sys::LocalCluster(out.cluster).init();
  }
  // backups/ is there from the first start, so that the first backup taken
  // by hand goes where the periodic ones go; the dumps are written as the
  // program's user. One that is there is used as it is.
  sys::make_private_dir(out.settings.backup_dir);
  // A server started by an older version listens elsewhere: it restarts with today's settings.
  const fs::path socket_file = socket_dir / (".s.PGSQL." + std::to_string(port));
  if (made_before && cluster.running() && !fs::exists(socket_file)) {
    progress("Restarting the database server on its socket");
    cluster.stop();
  }
  if (!cluster.running()) {
    progress("Starting the database server on its socket in " + socket_dir.string());
    cluster.start();
    out.started_here = true;
  }
  if (made_before && !own.has(kPasswordKey)) replace_built_in_password(out, own);
  fit_connections(out, own, room, progress);
  sys::set_embedded_server(out.settings);
  return out;
}

EmbeddedServer start_embedded_server(const fs::path& settings_dir,
                                     const std::function<void(const std::string&)>& progress,
                                     const ConnectionRoom& room) {
  EmbeddedServer out = start_embedded_cluster(settings_dir, progress, room);
  const auto secrets = sys::Secrets::load(settings_dir);
  const auto& address = out.settings.address;
  auto server = db::open_as_program(db::ConnectionKind::ListedFile, address, db::kServerDatabase, secrets);
  if (!server_has_data_file(*server, address, secrets)) {
    const int year = QDate::currentDate().month() >= 4 ? QDate::currentDate().year() : QDate::currentDate().year() - 1;
    schema::NewDataFile file{.database = "sample" + std::to_string(year % 100) + std::to_string((year + 1) % 100),
                             .firm_name = "SAMPLE PHARMA DISTRIBUTORS",
                             .fy_start = std::to_string(year) + "-04-01",
                             .fy_end = std::to_string(year + 1) + "-03-31",
                             .package1 = 1111,
                             .admin_name = "admin",
                             .admin_password = secrets.get("sample.admin_password").empty()
                                                   ? "admin"
                                                   : secrets.get("sample.admin_password")};
    progress("Making the sample data file " + file.database + " (user admin)");
    schema::create_data_file(superuser_target(out, secrets), file, sys::beside_program("createfile"));
    fill_sample_file(out, secrets, file.database, progress);
    out.first_data_file = file.database;
  }
  return out;
}

int other_sessions(const EmbeddedServer& server) {
  auto conn = db::open(superuser_target(server, sys::Secrets::load(server.settings.settings_dir)));
  pqxx::nontransaction tx(*conn);
  return tx.exec1("select count(*) from pg_stat_activity "
                  "where backend_type = 'client backend' and pid <> pg_backend_pid()")[0]
      .as<int>();
}

bool stop_embedded_server_if_idle(const EmbeddedServer& server) {
  if (!server.started_here) return false;
  try {
    if (other_sessions(server) > 0) return false;
  } catch (const std::exception&) {
    return false;  // we cannot tell who else is there: leave it running
  }
  sys::LocalCluster(server.cluster).stop();
  return true;
}

}  // namespace pelm::app
