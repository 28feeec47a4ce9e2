// A data file with the administrator signed on as his own role (not as the
// test server's superuser), so role statements meet the server's own checks.
// Each user's role is his data file's alone, and goes with the file.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "schema/file_rights.h"
#include "support/test_server.h"

namespace pelm::core::settings {

class SettingsTest : public test::DataFileTest {
 protected:
  SettingsTest() {
    admin_ = file.connect();
    logon_state() = LogOnState{};
    logon_state().cur_user_id = 1;
  }
  ~SettingsTest() override {
    admin_.reset();
    logon_state() = LogOnState{};
  }

  pqxx::connection& admin() { return *admin_; }

  // A user name of this test's own, in small letters.
  QString unique_name(const std::string& base) {
    std::string name = base + "_" + file.name();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return QString::fromStdString(name);
  }

  // The server role of the user `name` of `where` (this file unless named).
  std::string role_of(const QString& name, const test::DataFile* where = nullptr) {
    return schema_role((where ? where : &file)->name(), name.toStdString());
  }

  // Signs on to `where` (this file unless named) as the user `name` does at
  // the log-on: as his role of that file, with `password`; throws when the
  // server refuses.
  std::unique_ptr<pqxx::connection> sign_on(const QString& name, const QString& password,
                                             const test::DataFile* where = nullptr) {
    db::Target t = (where ? where : &file)->target();
    t.role = test::TestServer::get().role_of(t.database, name.toStdString());
    t.password = password.toStdString();
    return db::open(t);
  }

  int user_id_of(const QString& name) {
    pqxx::work tx(conn());
    auto r = tx.exec_params("select userid from users where user1 = $1", name.toStdString());
    return r.empty() ? 0 : r[0][0].as<int>();
  }

 private:
  static std::string schema_role(const std::string& database, const std::string& name) {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::read_transaction tx(*c);
    return schema::user_role(tx, database, name);
  }

  std::unique_ptr<pqxx::connection> admin_;
};

}  // namespace pelm::core::settings
