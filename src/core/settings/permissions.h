// The rights editor's work on `protect`: the users it offers (all but the
// administrator), the rows of one user made complete and listed in menu
// order, switching one row between allow and deny, and removing every row
// of a user. Called by the window `permissions`; every change needs the
// acting user to hold "Security Center" (user 1 always does). The rows are
// written only by the data file's server functions, which check the right
// of the connected role once more.
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "core/settings/settings_notice.h"
#include "core/settings/users.h"

namespace pelm::core::settings {

struct PermissionLine {
  int code = 0;         // protect.code
  QString mnu_name;
  QString caption;
  int level = 0;        // the grid column of the caption: the row's level
  bool allowed = false; // permit -1
};

// Every user but user 1, ordered by name.
std::vector<UserEntry> users_for_permissions(pqxx::connection& conn);

// Makes the user's rows complete (a new item gets a denied row; existing rows
// get the current caption, position and level, never a new permit) and
// lists them by control number. Refused for user 1 and without the right.
Outcome permission_lines(pqxx::connection& conn, int actor, int user_id, std::vector<PermissionLine>& lines);

// Sets one row of the user; ok when the row was changed. Not ok without a
// notice when there is no such row of that user or no right; with one
// when the change failed (a lock another workstation holds is waited for
// no longer than a save waits, then refused in a save's words).
Outcome set_permission(pqxx::connection& conn, int actor, int user_id, int code, bool allowed);

// Deletes every row of the user. Refused without the right.
Outcome remove_all_permissions(pqxx::connection& conn, int actor, int user_id);

}  // namespace pelm::core::settings
