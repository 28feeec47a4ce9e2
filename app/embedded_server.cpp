#include "embedded_server.h"

#include <QDate>
#include <cstdlib>

#include "platform/db/connection.h"
#include "platform/system/app_paths.h"
#include "platform/system/local_cluster.h"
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

EmbeddedServer start_embedded_server(const fs::path& settings_dir,
                                     const std::function<void(const std::string&)>& progress) {
  const auto secrets = sys::Secrets::load(settings_dir);
  EmbeddedServer out;
  out.data_dir = default_data_dir();
  out.address = sys::read_server_address(settings_dir);
  out.address.host = "127.0.0.1";

  sys::ClusterSetup setup{.data_dir = out.data_dir,
                        .socket_dir = out.data_dir.parent_path() / "run",
                        .port = out.address.port,
                        .listen_on_loopback = true,
                        .superuser = "SYSTEM",
                        .superuser_password = secrets.role_password("SYSTEM")};
  sys::LocalCluster cluster(setup);
  if (!cluster.initialised()) {
    progress("Making the data folder " + out.data_dir.string());
    sys::make_owned_dir(out.data_dir.parent_path(), sys::running_as_root() ? "postgres" : "");
    cluster.init();
  }
  if (!cluster.running()) {
    progress("Starting the database server on port " + std::to_string(setup.port));
    cluster.start();
  }

  auto server = db::open_as_program(db::ConnectionKind::ListedFile, out.address, db::kServerDatabase, secrets);
  if (!server_has_data_file(*server, out.address, secrets)) {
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
    db::Target super{.host = out.address.host, .port = out.address.port, .database = db::kServerDatabase,
                     .role = "SYSTEM", .password = secrets.role_password("SYSTEM")};
    schema::create_data_file(super, file, sys::beside_program("createfile"));
    out.first_data_file = file.database;
  }
  return out;
}

}  // namespace pelm::app
