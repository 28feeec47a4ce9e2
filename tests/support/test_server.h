// The private PostgreSQL server of a test run, and a fresh data file per
// test. ./test starts one server for the whole run (pelm_test_server) and
// passes it in PELM_TEST_PGHOST / PELM_TEST_PGPORT / PELM_TEST_PGUSER; a test
// program started by hand starts its own in a temporary folder and stops it
// at exit. Data files are cloned from a template database that the creation
// scripts make once per server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <pqxx/pqxx>
#include <utility>
#include <string>

#include "platform/db/connection.h"

namespace pelm::test {

inline constexpr const char* kTemplateDatabase = "pelm_template";
inline constexpr const char* kAdminPassword = "admin-secret";

class TestServer {
 public:
  static TestServer& get();

  // A superuser connection target for `database` (over the Unix socket).
  db::Target target(const std::string& database) const;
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
class DataFile {
 public:
  DataFile();
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& name() const { return name_; }
  // The file's own group role, which its users join.
  const std::string& group() const { return group_; }
  db::Target target() const { return TestServer::get().target(name_); }
  std::unique_ptr<pqxx::connection> connect() const { return db::open(target()); }

 private:
  std::string name_;
  std::string group_;
};

// Base of tests that work on a data file: `file` is fresh, `conn` a
// superuser connection to it.
class DataFileTest : public ::testing::Test {
 protected:
  DataFileTest() : conn_(file.connect()) {}
  pqxx::connection& conn() { return *conn_; }

  // Shorthands for setting up fixtures.
  pqxx::result exec(const std::string& sql) {
    pqxx::work tx(conn());
    auto r = tx.exec(sql);
    tx.commit();
    return r;
  }
  template <typename... Args>
  pqxx::result exec_params(const std::string& sql, Args&&... args) {
    pqxx::work tx(conn());
    auto r = tx.exec_params(sql, std::forward<Args>(args)...);
    tx.commit();
    return r;
  }
  template <typename T = long>
  T value(const std::string& sql) {
    pqxx::work tx(conn());
    auto r = tx.exec1(sql);
    tx.commit();
    return r[0].as<T>();
  }
  // The same with bound parameters ($1, $2 ...).
  template <typename T = long, typename... Args>
  T value_of(const std::string& sql, Args&&... args) {
    pqxx::work tx(conn());
    auto r = tx.exec_params1(sql, std::forward<Args>(args)...);
    tx.commit();
    return r[0].template as<T>();
  }

  DataFile file;

 private:
  std::unique_ptr<pqxx::connection> conn_;
};

}  // namespace pelm::test
