// Users of a data file: a row of `users` and a server login role of that
// file alone (schema::user_role(): "pelm_<file's oid>.<name>"). The role is
// an ordinary login role (no superuser, no create-database, no create-role),
// member of the data file's own group role, which holds the table rights and
// CONNECT on that file only. Names are kept in lower case, and two names are
// one user's when they are one in lower case (the fold that names the role);
// a new name is refused where it looks like another user's. users.password
// holds a SCRAM verifier, never the password, and the log-on holds a user
// to it whatever his role's own session set. A user's `protect` rows are
// removed with him, and a new user starts without any, so an id given again
// never brings old rights back.
// The rows and roles change only through the data file's server functions
// (schema/file_rights.h), which check the caller's right once more on the
// server; these operations check it first to give the user's message.
//
// Called by the windows `user` (add) and `usr_mod` (password, delete).
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "core/settings/settings_notice.h"

namespace pelm::core::settings {

struct UserEntry {
  int id = 0;
  QString name;
};

// Every user, ordered by name (user 1 included). Never any password.
std::vector<UserEntry> list_users(pqxx::connection& conn);

// Add window, before the question: the checks of the three boxes (trimmed)
// and the server's of the name (pelm_name_refusal()): a name no new user
// may be given ("NAME NOT ACCEPTED. USE ALTERNATE NAME", and the character
// it may not hold: anything but ASCII letters and digits, the blank inside
// and the marks . - _ ' & @), another user's ("THIS USER NAME EXISTS.") or
// one that looks like another user's in capitals, as the log-on shows it,
// or in small letters, as Modify does ("THIS USER NAME EXISTS.", and which
// user). No notice: the user may be added.
std::optional<Notice> check_new_user(pqxx::connection& conn, const QString& name, const QString& password,
                                     const QString& confirm);

// Add window, after "ACCEPT ?": makes the row and the role in one
// transaction. The name is stored in lower case, the password as its user
// set it (password_as_set: letter case kept), the one rule of the log-on and
// of change_password. Refused
// without the right to add users, for a name check_new_user refuses (with
// its notice), or when the server will not make the role ("NAME NOT
// ACCEPTED. USE ALTERNATE NAME"): nothing remains.
Outcome add_user(pqxx::connection& conn, int actor, const QString& name, const QString& password);

// Whether `actor` may list the users (the administrator only).
Outcome may_list_users(int actor);

// Whether the modify window asks `actor` for the old password of `user_id`:
// always, but of the administrator setting another user's password (one
// who cannot be deleted is shut out so). `user_id` 0: no entry chosen.
bool old_password_asked(int actor, int user_id);

// Modify window, before the question: the checks of the boxes (steps 1-5),
// the old password's only where it is asked. `user_id` 0 means no entry
// chosen.
std::optional<Notice> check_password_change(int actor, int user_id, const QString& name, const QString& old_password,
                                            const QString& new_password, const QString& retyped);

// Modify window, after "ACCEPT ?": checks the old password against the
// stored verifier and sets the new one on the row and the role together,
// both taken as typed (password_as_set). An old password left empty where
// it is not asked: the new one is set without it (the server lets only the
// administrator, for another user's). Another user's password set, the
// sessions that user holds on the file end, in the change and once more
// after its commit. Ends with "SUCCESSFULLY CHANGED." or "CHANGES
// INCOMPLETE. TRY AGAIN".
Outcome change_password(pqxx::connection& conn, int actor, int user_id, const QString& old_password,
                        const QString& new_password);

// Gives a user another name: his row and his role together. The windows
// offer no renaming; the right is that of the modify window. Refused for a
// name add_user refuses, judged against the other users (another user's
// name or one like it: "THIS USER NAME IS ALREADY IN USE. CHOOSE ANOTHER. "
// and whose), and for a name in use as any role on the server.
Outcome rename_user(pqxx::connection& conn, int actor, int user_id, const QString& new_name);

// Modify window, DELETE: the reference checks, then the user's open
// sessions on the file end, and the row, his `protect` rows and his role go
// together. Ends with "SUCCESSFULLY DELETED."
// or "USER NOT DELETED".
Outcome delete_user(pqxx::connection& conn, int actor, int user_id);

}  // namespace pelm::core::settings
