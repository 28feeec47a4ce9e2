/*
 * Finds or starts the PostgreSQL server of a test run, makes one template database on it and
 * clones that for each data file. The first call of TestServer::get() settles the host, port and
 * superuser and ensures the template; everything else reaches the server through that one object.
 * A data file then takes its own group and roles, and its database is dropped with the object.
 * File names are built from the process number, a moment fixed once per process and a counter, so
 * that programs sharing a server do not collide.
 */
#include "support/test_server.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/db/role_password.h"
#include "platform/system/local_cluster.h"
#include "platform/system/tool_runner.h"
#include "schema/counter_rules.h"
#include "schema/data_file_creation.h"
#include "schema/file_rights.h"
#include "schema/firm_rows.h"
#include "schema/ledger_rules.h"
#include "schema/user_roles.h"

#ifndef PELM_SOURCE_DIR
#error "PELM_SOURCE_DIR must name the source tree"
#endif

namespace pelm::test {
namespace fs = std::filesystem;

namespace {
// A server this process started itself; stopped when the program ends.
struct OwnCluster {
  std::unique_ptr<sys::LocalCluster> cluster;
  fs::path root;
  ~OwnCluster() {
    // Empty when the environment named a server: that one is neither stopped nor removed here.
    if (cluster) {
      cluster->stop();
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  }
};
OwnCluster own_cluster;

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable set to an empty string counts as unset.
  return v && *v ? v : fallback;
}
}  // namespace

TestServer& TestServer::get() {
  // Built on the first call and kept; if the constructor throws, the next call tries again.
  static TestServer server;
  return server;
}

TestServer::TestServer() {
  if (const char* host = std::getenv("PELM_TEST_PGHOST"); host && *host) {
    host_ = host;
    port_ = std::stoi(env_or("PELM_TEST_PGPORT", "5432"));
    superuser_ = env_or("PELM_TEST_PGUSER", "SYSTEM");
  } else {
    char pattern[] = "/tmp/pelm-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    own_cluster.root = pattern;
    sys::ClusterSetup setup{.data_dir = own_cluster.root / "data",
                          .socket_dir = own_cluster.root / "socket",
                          .port = 5432,
                          .superuser = "SYSTEM",
                          .trust_superuser_on_socket = true};
    // PostgreSQL refuses to run as root, so under root the folder is made for the postgres account
    // before the cluster is set up in it.
    sys::make_owned_dir(own_cluster.root, sys::running_as_root() ? "postgres" : "");
    own_cluster.cluster = std::make_unique<sys::LocalCluster>(setup);
    own_cluster.cluster->init();
    own_cluster.cluster->start();
    // A host that is an absolute path makes libpq look for the Unix socket in that folder.
    host_ = setup.socket_dir.string();
    port_ = setup.port;
    superuser_ = setup.superuser;
  }
  ensure_template();
}

db::Target TestServer::system_target(const std::string& database) const {
  return {.host = host_, .port = port_, .database = database, .role = superuser_};
}

db::Target TestServer::admin_target(const std::string& database) const {
  return {.host = host_, .port = port_, .database = database, .role = role_of(database, kAdminName),
          .password = kAdminPassword};
}

std::string TestServer::role_of(const std::string& database, const std::string& name) const {
  // The role is looked up on the server with a superuser connection, so each call costs a new
  // connection.
  auto conn = db::open(system_target(db::kServerDatabase));
  pqxx::read_transaction tx(*conn);
  return schema::login_role(tx, database, name);
}

const char* template_database() {
  static const std::string name = [] {
    const std::string rules = schema::server_functions_sql() + schema::rule_rights_sql() + schema::ledger_rules_sql() +
                              schema::counter_rules_sql() + schema::firm_rows_functions_sql();
    // Sixteen hexadecimal digits, padded with zeros, and the closing null.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(rules));
    return "pelm_template_" + std::string(digest);
  }();
  // The static string keeps this pointer valid for the callers.
  return name.c_str();
}

void TestServer::ensure_template() {
  auto conn = db::open(system_target(db::kServerDatabase));
  // CREATE DATABASE cannot run inside a transaction block, so each statement stands alone. The
  // advisory lock belongs to the session and spans them all.
  pqxx::nontransaction tx(*conn);
  // Test programs run side by side: one makes the template, the others wait.
  tx.exec("select pg_advisory_lock(774411)");
  // Asked only once the lock is held: a program that waited finds the template made and skips the
  // work.
  if (tx.exec_params("select 1 from pg_database where datname = $1", template_database()).empty()) {
    // Built under another name and renamed last, so a database with the template's name is a
    // finished one. What a stopped run left half built is dropped first.
    const std::string building = std::string(template_database()) + "_building";
    tx.exec0("drop database if exists " + tx.quote_name(building));
    tx.exec0("create database " + tx.quote_name(building) + " template template0 encoding 'UTF8'");
    schema::NewDataFile file{.database = building,
                             .firm_name = "A B PHARMA",
                             .fy_start = "2026-04-01",
                             .fy_end = "2027-03-31",
                             .package1 = 1111,
                             .admin_name = "ADMIN",
                             .admin_password = kAdminPassword};
    try {
      schema::run_creation_scripts(system_target(building), file, fs::path(PELM_SOURCE_DIR) / "createfile");
      schema::set_up_administrator(system_target(building), file);
    } catch (...) {
      tx.exec("select pg_advisory_unlock(774411)");
      throw;
    }
    // PostgreSQL renames a database only while no session is connected to it, so the steps above
    // must have closed theirs.
    tx.exec0("alter database " + tx.quote_name(building) + " rename to " + tx.quote_name(template_database()));
  }
  tx.exec("select pg_advisory_unlock(774411)");
}

namespace {
// The moment this process first named a file, in milliseconds.
unsigned long process_moment() {
  // Keeps the last seven digits: 1700000012345 gives 12345. The value comes round again after
  // 10,000 seconds.
  static const unsigned long moment = static_cast<unsigned long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count() %
      10000000);
  return moment;
}

std::string next_file_name() {
  static std::atomic<int> counter{0};
  // Process 4321 at moment 12345 names its third file t4321x12345_3.
  return "t" + std::to_string(::getpid()) + "x" + std::to_string(process_moment()) + "_" + std::to_string(++counter);
}
}  // namespace

DataFile::DataFile() : DataFile(next_file_name()) {}

DataFile::DataFile(std::string name) : name_(std::move(name)) {
  auto conn = db::open(TestServer::get().system_target(db::kServerDatabase));
  pqxx::nontransaction tx(*conn);
  // Cloning fails while another session is connected to the template, so nothing should keep a
  // connection to it open.
  tx.exec0("create database " + tx.quote_name(name_) + " template " + tx.quote_name(template_database()));
  // A copy still names the template's group: it gets its own.
  // A copy still names the template's group and has no roles of its own
  // users: it gets its own, as a restored file does.
  auto file = db::open(TestServer::get().system_target(name_));
  schema::adopt_file_group(*file);
  pqxx::read_transaction read(*file);
  // Read after the adoption, so that the names kept are this file's and not the template's.
  group_ = schema::file_group_role(read);
  admin_role_ = schema::user_role(read, name_, kAdminName);
}

DataFile::~DataFile() { drop_database(name_); }

db::Target DataFile::target() const {
  // Host, port and database are the superuser's target; only the role and password change.
  db::Target t = TestServer::get().system_target(name_);
  t.role = admin_role_;
  t.password = kAdminPassword;
  return t;
}

std::string process_letters() {
  // Digits become a to j, so the y cannot occur in either half and keeps them apart: 1 and 23 give
  // bydc, 12 and 3 give cbyd.
  return letters_of(static_cast<unsigned long>(::getpid())) + "y" + letters_of(process_moment());
}

std::string letters_of(unsigned long n) {
  std::string out;
  // The test comes last so that 0 still gives one letter; 120 gives acb.
  do {
    out += static_cast<char>('a' + n % 10);
    n /= 10;
  } while (n > 0);
  return out;
}

int put_user(pqxx::transaction_base& tx, const std::string& name, const std::string& password, int userid) {
  const std::string verifier = db::scram_verifier(password);
  // A userid of 0 becomes null and falls through to the highest id plus one, or 1 in an empty
  // table. On a name already there only the password changes, and the id returned is the one he
  // had, whatever was passed.
  const int id = tx.exec_params1("insert into users (userid, user1, password) values "
                                 "(coalesce(nullif($3, 0), (select coalesce(max(userid), 0) + 1 from users)), $1, $2) "
                                 "on conflict (user1) do update set password = excluded.password returning userid",
                                 name, verifier, userid)[0]
                     .as<int>();
  // The role gets the same verifier as the row, so the two agree on the password.
  tx.exec_params("select public.pelm_make_user_role($1, $2)", name, verifier);
  return id;
}

void drop_database(const std::string& name) {
  try {
    auto conn = db::open(TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*conn);
    schema::drop_data_file(tx, name, true);
  } catch (const std::exception&) {
    // A file left behind goes with the test server.
  }
}

}  // namespace pelm::test
