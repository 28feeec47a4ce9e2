// A data file with the administrator signed on as his own role (not as the
// test server's superuser), so role statements meet the server's own checks.
// Server roles are shared by every data file of the test server: each test
// makes its names unique and drops its roles again.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "support/test_server.h"

namespace pelm::core::settings {

class SettingsTest : public test::DataFileTest {
 protected:
  SettingsTest() {
    db::Target t = file.target();
    t.role = "admin";
    t.password = test::kAdminPassword;
    admin_ = db::open(t);
    logon_state() = LogOnState{};
    logon_state().cur_user_id = 1;
  }
  ~SettingsTest() override {
    admin_.reset();
    logon_state() = LogOnState{};
    for (const auto& role : roles_) {
      try {
        pqxx::nontransaction tx(system());
        tx.exec0("drop role if exists " + tx.quote_name(role));
      } catch (const std::exception&) {
      }
    }
  }

  pqxx::connection& admin() { return *admin_; }

  // A user name no other test of this server run uses; its role is dropped at the end.
  QString unique_name(const std::string& base) {
    std::string name = base + "_" + file.name();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    roles_.push_back(name);
    return QString::fromStdString(name);
  }

  // Opens a connection as `role` with `password`; throws when the server refuses.
  std::unique_ptr<pqxx::connection> sign_on(const QString& role, const QString& password) {
    db::Target t = file.target();
    t.role = role.toStdString();
    t.password = password.toStdString();
    return db::open(t);
  }

  int user_id_of(const QString& name) {
    pqxx::work tx(conn());
    auto r = tx.exec_params("select userid from users where user1 = $1", name.toStdString());
    return r.empty() ? 0 : r[0][0].as<int>();
  }

 private:
  std::unique_ptr<pqxx::connection> admin_;
  std::vector<std::string> roles_;
};

}  // namespace pelm::core::settings
