// What the supervisor prompt and the lock window ask of the server: whether
// a password is right (by signing on as the user's own role of the data
// file, so the server checks it and no password is compared or kept here)
// and who the users are.
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <utility>
#include <vector>

#include "platform/system/server_settings.h"

namespace pelm::core {

// True when the user `user_name` of `database` signs on to it with
// `password`, taken as he set it (password_as_set). Asked while a user is
// logged on (his connection finds the other's role).
bool password_accepted(const sys::ServerAddress& server, const QString& database, const QString& user_name,
                       const QString& password);

// users.userid and users.user1 in order of userid.
std::vector<std::pair<int, QString>> read_user_list(pqxx::connection& conn);

}  // namespace pelm::core
