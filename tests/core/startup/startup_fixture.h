// Shared set-up of the start-up and log-on tests: the test server as the
// program sees it, and application users with real login roles.
#pragma once

#include <string>

#include "core/startup/logon_state.h"
#include "platform/system/server_settings.h"
#include "support/test_server.h"

namespace pelm::test {

inline sys::ServerAddress test_address() {
  return {TestServer::get().socket_dir(), TestServer::get().port()};
}

class StartupTest : public DataFileTest {
 protected:
  // A user of `where` (this data file unless named): his users row and his
  // login role of that file, in its group, as the users window leaves them.
  // Returns his name (named after the file, so that a test's names are its
  // own); role_of() tells his role.
  std::string add_user(int userid, const std::string& stem, const std::string& password,
                       const DataFile* where = nullptr) {
    if (!where) where = &file;
    const std::string name = stem + "_" + where->name();
    auto c = where->connect_system();
    pqxx::work tx(*c);
    put_user(tx, name, password, userid);
    tx.commit();
    return name;
  }
  std::string role_of(const std::string& name, const DataFile* where = nullptr) {
    return TestServer::get().role_of((where ? where : &file)->name(), name);
  }

  sys::Secrets secrets;  // defaults; SYSTEM comes in over the socket
};

}  // namespace pelm::test
