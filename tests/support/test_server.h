// The private PostgreSQL server of a test run, and a fresh data file per
// test. ./test starts one server for the whole run (pelm_test_server) and
// passes it in PELM_TEST_PGHOST / PELM_TEST_PGPORT / PELM_TEST_PGUSER; a test
// program started by hand starts its own in a temporary folder and stops it
// at exit. Data files are cloned from a template database that the creation
// scripts make once per server.
//
// Every test works as the people who use the program do: `conn()` and
// `DataFile::connect()` sign on as the file's administrator, his own server
// role in the file's group, as the program's log-on does (a clerk with
// named rights comes from support/second_user.h). The server's superuser
// (`system()`, `connect_system()`) serves only what the program itself does
// as SYSTEM (making a file, the upgrade, the year's new file) and the direct
// writes a fixture needs to build a state; `exec`, `value` and their bound
// forms write and read through it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <pqxx/pqxx>
#include <utility>
#include <string>

#include "platform/db/connection.h"

namespace pelm::test {

// The template of this build's schema: named by a digest of the rules'
// statements, so that test programs of another tree on the same server
// clone their own (a name holding "template" is no firm's file).
const char* template_database();
// The administrator made with every test file: user 1, named `admin` in
// every file, each file's own server role (user_role() of the file's rights).
inline constexpr const char* kAdminName = "admin";
inline constexpr const char* kAdminPassword = "admin-secret";

class TestServer {
 public:
  static TestServer& get();

  // The server's superuser SYSTEM on `database` (over the Unix socket).
  db::Target system_target(const std::string& database) const;
  // The administrator's own role on `database`, as he logs on.
  db::Target admin_target(const std::string& database) const;
  // The role the user `name` of `database` signs on as, as the log-on finds it.
  std::string role_of(const std::string& database, const std::string& name) const;
  std::string socket_dir() const { return host_; }
  int port() const { return port_; }

 private:
  TestServer();
  void ensure_template();

  std::string host_;
  int port_ = 0;
  std::string superuser_;
};

// One new data file, dropped again when it goes.
// A number in letters ("a" for 0 ... "j" for 9, lowest digit first): a data
// file whose next year's file is made is named by letters only, as that
// file is named from its name without its digits.
std::string letters_of(unsigned long n);
// This process in letters: its number and the moment it first named a file
// (process numbers come round again within one run of the suite, and a role
// an earlier test's file left would meet a later test of the same number).
std::string process_letters();

// A user of the data file `tx` is connected to (as SYSTEM), with his
// password, as the users window leaves him: his users row and his role of
// that file. User `userid`, or the next id when 0; a user of that name
// already there takes the password. Returns his id.
int put_user(pqxx::transaction_base& tx, const std::string& name, const std::string& password, int userid = 0);

// Drops a data file a test made through the program (a next year's file,
// say) with its group role; one already gone is no fault.
void drop_database(const std::string& name);

class DataFile {
 public:
  DataFile();
  // A file of this name (letters only, for a file whose next year's file is
  // made: that file is named from this one's name without its digits).
  explicit DataFile(std::string name);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& name() const { return name_; }
  // The file's own group role, which its users join.
  const std::string& group() const { return group_; }
  // The administrator's server role: his of this file alone.
  const std::string& admin_role() const { return admin_role_; }
  // As the administrator logs on: the target of the operations under test.
  db::Target target() const;
  std::unique_ptr<pqxx::connection> connect() const { return db::open(target()); }
  // As the server's superuser: for what the program does as SYSTEM and a
  // fixture's direct writes.
  db::Target system_target() const { return TestServer::get().system_target(name_); }
  std::unique_ptr<pqxx::connection> connect_system() const { return db::open(system_target()); }

 private:
  std::string name_;
  std::string group_;
  std::string admin_role_;
};

// Base of tests that work on a data file: `file` is fresh, `conn()` the
// administrator's log-on connection to it, `system()` the superuser's.
class DataFileTest : public ::testing::Test {
 protected:
  DataFileTest() : system_(file.connect_system()), conn_(file.connect()) {}
  // The connection the operations under test run on: the administrator's.
  pqxx::connection& conn() { return *conn_; }
  // SYSTEM's: what the program does as SYSTEM, and the fixture's own writes.
  pqxx::connection& system() { return *system_; }

  // Shorthands for setting up fixtures and reading back, as SYSTEM.
  pqxx::result exec(const std::string& sql) {
    pqxx::work tx(system());
    auto r = tx.exec(sql);
    tx.commit();
    return r;
  }
  template <typename... Args>
  pqxx::result exec_params(const std::string& sql, Args&&... args) {
    pqxx::work tx(system());
    auto r = tx.exec_params(sql, std::forward<Args>(args)...);
    tx.commit();
    return r;
  }
  template <typename T = long>
  T value(const std::string& sql) {
    pqxx::work tx(system());
    auto r = tx.exec1(sql);
    tx.commit();
    return r[0].as<T>();
  }
  // The same with bound parameters ($1, $2 ...).
  template <typename T = long, typename... Args>
  T value_of(const std::string& sql, Args&&... args) {
    pqxx::work tx(system());
    auto r = tx.exec_params1(sql, std::forward<Args>(args)...);
    tx.commit();
    return r[0].template as<T>();
  }

  // Reads on the administrator's own session: for what only his session
  // sees (a report's work tables are temporary tables of the session).
  template <typename T = long, typename... Args>
  T session_value(const std::string& sql, Args&&... args) {
    pqxx::work tx(conn());
    auto r = tx.exec_params1(sql, std::forward<Args>(args)...);
    tx.commit();
    return r[0].template as<T>();
  }

  // The server's SQLSTATE for `sql` run on `who`, a user's connection (a
  // clerk at his SQL client); empty when it went through.
  static std::string refusal(pqxx::connection& who, const std::string& sql) {
    try {
      pqxx::work tx(who);
      tx.exec(sql);
      tx.commit();
      return "";
    } catch (const pqxx::insufficient_privilege&) {
      return "42501";  // thrown without its SQLSTATE
    } catch (const pqxx::sql_error& e) {
      return e.sqlstate();
    }
  }

  // Every row of `table` (a name of the test's own), as text, in one order.
  std::string rows_of(const std::string& table) {
    return value<std::string>("select coalesce(string_agg(to_jsonb(t)::text, '|' order by to_jsonb(t)::text), '') "
                              "from " + table + " t");
  }

  // A table a test made for itself (as SYSTEM), open to the file's users as
  // the file's own tables are.
  void share_with_users(const std::string& table) {
    pqxx::work tx(system());
    const std::string group = tx.quote_name(file.group());
    tx.exec0("grant select, insert, update, delete on " + tx.quote_name(table) + " to " + group);
    for (const auto& row : tx.exec_params("select pg_get_serial_sequence($1, attname) from pg_attribute where attrelid = "
                                          "$1::regclass and attnum > 0 and not attisdropped",
                                          table))
      if (!row[0].is_null()) tx.exec0("grant usage on sequence " + row[0].as<std::string>() + " to " + group);
    tx.commit();
  }

  DataFile file;

 private:
  std::unique_ptr<pqxx::connection> system_;
  std::unique_ptr<pqxx::connection> conn_;
};

}  // namespace pelm::test
