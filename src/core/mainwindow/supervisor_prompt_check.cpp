/*
 * Tests a password by signing on with it: the logged-on user's connection finds the other user's
 * role, and a second connection is then opened as that role. An exception on the way gives false,
 * so an unreachable server looks the same as a wrong password.
 */
#include "core/mainwindow/supervisor_prompt_check.h"

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "schema/file_rights.h"
#include "platform/db/retry.h"

namespace pelm::core {

bool password_accepted(const sys::ServerAddress& server, const QString& database, const QString& user_name,
                       const QString& password) {
  const QString as_set = password_as_set(password);
  // Refused before any connection is made.
  if (user_name.isEmpty() || as_set.isEmpty()) return false;
  try {
    // Declared outside the block, so the role outlives the lookup; the transaction and then its
    // connection end before the sign-on.
    std::string role;
    {
      // His role of the file, asked as the logged-on user.
      auto asking = db::open(user_target(logon_state().data_file));
      db::BoundedRead tx(*asking);
      role = schema::login_role(tx, database.toStdString(), user_name.toStdString());
    }
    auto conn = db::open_as_user(server, database.toStdString(), role, as_set.toStdString());
    return conn && conn->is_open();
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::pair<int, QString>> read_user_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<std::pair<int, QString>> users;
  for (const auto& row : tx.exec("select userid, user1 from users order by userid"))
    users.emplace_back(row[0].as<int>(), QString::fromStdString(row[1].as<std::string>()));
  return users;
}

}  // namespace pelm::core
