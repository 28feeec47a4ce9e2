#include "embedded_server.h"

#include <QDate>
#include <cstdlib>

#include "platform/db/connection.h"
#include "platform/db/role_password.h"
#include "platform/system/app_paths.h"
#include "platform/system/tool_runner.h"
#include "schema/data_file_creation.h"

namespace pelm::app {
namespace fs = std::filesystem;

fs::path default_data_dir() {
  if (const char* d = std::getenv("PELM_DATA_DIR"); d && *d) return d;
  if (sys::running_as_root()) return "/var/lib/pelm/pelmdata";
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "pelm" / "pelmdata";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/tmp") / ".local" / "share" / "pelm" / "pelmdata";
}

bool embedded_mode(const fs::path& settings_dir) { return !fs::exists(settings_dir / "adrs.txt"); }

namespace {
constexpr const char* kSuperuser = "SYSTEM";
const std::string kPasswordKey = std::string("role.") + kSuperuser;

db::Target superuser_target(const EmbeddedServer& server, const sys::Secrets& secrets) {
  return {.host = server.settings.address.host, .port = server.settings.address.port,
          .database = db::kServerDatabase, .role = kSuperuser, .password = secrets.get(kPasswordKey)};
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
}  // namespace

EmbeddedServer start_embedded_cluster(const fs::path& settings_dir,
                                      const std::function<void(const std::string&)>& progress) {
  EmbeddedServer out;
  out.data_dir = default_data_dir();
  const fs::path home = out.data_dir.parent_path();
  const fs::path socket_dir = out.data_dir / "socket";
  const int port = sys::read_server_address(settings_dir).port;
  out.settings = {.address = {.host = socket_dir.string(), .port = port},
                  .settings_dir = home,
                  .backup_dir = home / "backups"};
  sys::make_owned_dir(home, sys::running_as_root() ? "postgres" : "");

  // Only the cluster's own settings file: the 8.3txt defaults are for configured servers.
  sys::clear_embedded_server();
  sys::Secrets own = sys::Secrets::load(home);
  out.cluster = {.data_dir = out.data_dir, .socket_dir = socket_dir, .port = port,
                 .superuser = kSuperuser};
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
  sys::set_embedded_server(out.settings);
  return out;
}

EmbeddedServer start_embedded_server(const fs::path& settings_dir,
                                     const std::function<void(const std::string&)>& progress) {
  EmbeddedServer out = start_embedded_cluster(settings_dir, progress);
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
    // A role admin left by a deleted data file would be refused as the new
    // file's administrator: the server runs without a sample then, and a
    // backup can be restored into it.
    bool admin_taken = false;
    {
      pqxx::nontransaction tx(*server);
      admin_taken = db::role_exists(tx, schema::admin_role_name(file));
    }
    if (admin_taken) {
      progress("No sample data file made: the user name admin is taken on the server");
    } else {
      progress("Making the sample data file " + file.database + " (user admin)");
      schema::create_data_file(superuser_target(out, secrets), file, sys::beside_program("createfile"));
      out.first_data_file = file.database;
    }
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
