// Shared set-up of the start-up and log-on tests: the test server as the
// program sees it, and application users with real login roles.
#pragma once

#include <string>

#include "core/startup/logon_state.h"
#include "platform/db/role_password.h"
#include "platform/system/server_settings.h"
#include "support/test_server.h"

namespace pelm::test {

inline sys::ServerAddress test_address() {
  return {TestServer::get().socket_dir(), TestServer::get().port()};
}

class StartupTest : public DataFileTest {
 protected:
  // Roles live as long as the test server, which is private to the run.
  // A user of this data file: a login role (server-wide, so named after
  // the data file) in the file's group, and its users row. Returns the role name.
  std::string add_user(int userid, const std::string& stem, const std::string& password) {
    const std::string role = stem + "_" + file.name();
    pqxx::work tx(system());
    db::create_login_role(tx, role, password);
    tx.exec0("grant " + tx.quote_name(file.group()) + " to " + tx.quote_name(role));
    tx.exec_params0("insert into users (userid, user1, password) values ($1, $2, $3)", userid, role,
                    db::scram_verifier(password));
    tx.commit();
    return role;
  }

  sys::Secrets secrets;  // defaults; SYSTEM comes in over the socket
};

}  // namespace pelm::test
