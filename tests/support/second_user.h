// A clerk of a test's data file beside its administrator: added as the
// users window adds one (the file's own routine, called on the
// administrator's connection: its `users` row, his login role of the file,
// in the file's group), given the menu items a test names as the rights window gives them,
// and connections as that role, so that the server decides by the connected
// user. The role, and whatever it owns in the file, go when the user goes,
// also when a test stops early.
//
//   test::SecondUser clerk(conn(), file);
//   auto as_clerk = clerk.connect();
//   EXPECT_FALSE(delete_something(*as_clerk, code).ok);
//   clerk.allow({"mnu_sec_op", "mnu_sale_mod"});  // and as his next log-on
//   EXPECT_TRUE(delete_something(*as_clerk, code).ok);
#pragma once

#include <initializer_list>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <string_view>

#include "support/test_server.h"

namespace pelm::test {

class SecondUser {
 public:
  // `admin` is the administrator's connection to `file`; the user is named
  // `prefix` + "_" + the file's name, his password `password` (one of eight
  // letters at most for a user the log-on window signs on).
  SecondUser(pqxx::connection& admin, const DataFile& file, const std::string& prefix = "clerk",
             const std::string& password = "second-user-pw");
  ~SecondUser();
  SecondUser(const SecondUser&) = delete;
  SecondUser& operator=(const SecondUser&) = delete;

  int id() const { return id_; }  // `users.user_id`
  const std::string& name() const { return name_; }  // `users.user1`
  const std::string& role() const { return role_; }  // his server role, of this file alone
  const std::string& password() const { return password_; }

  // Where and as whom this user logs on to the file (for operations that
  // open their own connections).
  db::Target target() const;
  // A new connection to the file as this user; close it before the user goes.
  std::unique_ptr<pqxx::connection> connect() const;

  // Allows the menu items (`protect`, permit -1), in one transaction, as
  // the administrator's rights window does. The menus above an item are
  // items of their own: name them too.
  void allow(std::initializer_list<std::string_view> items);
  // Takes every item allowed away again.
  void forbid_all();
  // What his log-on does with his rights: the server asks those he holds
  // now (allow() and forbid_all() do it; a test that changes his rights
  // through a window calls it to stand for his next log-on).
  void log_on_again();

 private:
  pqxx::connection& admin_;
  const DataFile& file_;
  std::string name_;
  std::string role_;
  std::string password_;
  int id_ = 0;
};

}  // namespace pelm::test
