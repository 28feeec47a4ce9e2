// The log-on to a data file. Opening the log-on window checks that the file
// is a firm of this program and lists its users; GO then connects as SYSTEM,
// brings the schema up to date, checks the user name, proves the password
// against the verifier the file records for him (his role's own session
// may have set his role another), gives the roles of the file's users their
// recorded passwords back, lets the server check the password by
// connecting as the user's own role, refuses a second log-on of the same
// user to the same data file, and loads the firm header into the log-on
// state. The table maintenance is not part of it: the main window starts it
// on the SYSTEM connection once it is shown.
//
// Second log-on: the user's connection (the session connection, kept for as
// long as the user works) holds a session-level advisory lock keyed by the
// user's id in the data file. Another log-on of the same user to the same
// data file cannot take it and is refused; the lock goes with the connection,
// so a workstation that ended abnormally frees it as soon as the server drops
// its connection. Unlike a look into pg_stat_activity, two log-ons at the
// same instant cannot both get through. The connection is never reconnected
// silently (the lock would be gone): once kept (keep_session), whatever
// operation meets it lost opens it again with its lock (restore_session()).
//
// Every read and change of the log-on, its schema upgrade included, waits
// for a lock another workstation holds no longer than a save does; then
// the log-on says that the file is held (FileHeld) and may be tried again.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/system/server_settings.h"
#include "core/shared/notice.h"
#include "core/startup/user_on_files.h"
#include "core/startup/table_maintenance.h"
#include "schema/counter_rules.h"
#include "schema/schema_upgrade.h"

namespace pelm::core {

inline constexpr const char* kAppTitle = "Brask Pelm";

// Advisory-lock class ids (first key of pg_advisory_lock(int, int)).
// (kMaintenanceLock, the second class, is in table_maintenance.h.)
// Taken through the data file's pelm_take_log_on, which takes only the
// caller's own: a user's own SQL client cannot take it for another user.
inline constexpr int kUserSessionLock = schema::kLogOnLockClass;  // second key: users.userid


struct LogOnUser {
  QString name;  // upper case, as the list shows it
  int userid = 0;
};

// Another workstation holds what the log-on reads or changes (a user's
// open transaction, `lock table super` at an SQL client): the log-on waited
// as long as a save waits, says so, and may be tried again.
inline constexpr const char* kFileHeldTitle = "Pelm : DATA FILE IN USE";
inline constexpr const char* kFileHeldText =
    "ANOTHER WORKSTATION IS HOLDING THIS DATA FILE. ASK THE OTHER USERS TO FINISH OR CLOSE WHAT THEY HAVE OPEN, "
    "THEN TRY AGAIN.";

struct LogOnWindowData {
  bool ok = false;
  bool held = false;      // the file was held (kFileHeldText): the start-up window stays
  Notice notice;          // when !ok: the message, after which the program ends unless held
  int package1 = 0;
  int vat_regime = 0;     // 0..3
  std::vector<LogOnUser> users;  // ordered by name
};

// Opening the log-on window: super.package1 and the user list, as SYSTEM.
LogOnWindowData load_log_on(const sys::ServerAddress& server, const sys::Secrets& secrets,
                            const QString& data_file);

enum class LogOnOutcome {
  Ok,
  InvalidUserName,   // window stays, focus on the user list
  InvalidPassword,   // window stays, password emptied
  SecondLogIn,       // window stays, focus on the user list
  FileHeld,          // window stays (kFileHeldText): GO may be pressed again
  Failed,            // any other failure: shown, then the program ends
};

// A password as its user set it: as typed, letter case and all, without the
// blanks around it. Adding a user, changing a password and every check of
// one (the log-on, the lock, the supervisor's prompt) take it so, so that a
// password is typed at the log-on as it was set. Users' names are kept in
// small letters (their server roles' names); their passwords never were
// anything but what the verifier was made of.
QString password_as_set(const QString& typed);

struct LogOnRequest {
  sys::ServerAddress server;
  sys::Secrets secrets;
  QString data_file;
  QString user_name;  // as selected in the list (any case); empty: none selected
  QString password;
  bool remote_mode = false;  // listed over the network: no schema upgrade
};

struct LogOnResult {
  LogOnOutcome outcome = LogOnOutcome::Failed;
  Notice notice;                        // for every outcome but Ok
  schema::UpgradeReport upgrade;        // steps of the upgrade that failed
  std::unique_ptr<pqxx::connection> session;  // Ok: the user's connection, holding the session lock
  std::unique_ptr<pqxx::connection> system;   // Ok: the SYSTEM connection, for the table maintenance
};

// GO. On Ok the log-on state holds the user and the firm header
// (cur_user_id, cur_user_name, cur_user_password, firm_name, data_file,
// fy_start, fy_end, vat_regime, server).
LogOnResult log_on(const LogOnRequest& request);

// Where the logged-on user signs on to the data file `database`: this
// file, or another one (the previous year's, another listed file) as the
// user of the same name there (UserOnFiles).
db::Target user_target(const QString& database);

// The session of the logged-on user: the connection that holds the
// session lock, kept until the program ends or the user logs off.
void keep_session(std::unique_ptr<pqxx::connection> conn);
pqxx::connection* session_connection();
void end_session();

// After the session connection was lost: opens it again (the same
// connection object, so open windows go on with it) and takes the
// second-log-on lock again. Nullopt when the session goes on. Otherwise the
// notice to show: kSessionTakenText when the lock went to another log-on of
// the user in the meantime (the session is over: the connection stays
// closed), or the lost-connection text when the server cannot be reached
// (the next database step tries again).
inline constexpr const char* kSessionTakenText =
    "THE CONNECTION TO THE SERVER WAS LOST AND THIS USER HAS LOGGED ON AGAIN ELSEWHERE. THIS SESSION ENDS.";
std::optional<Notice> restore_session();
// The session ended because its lock went to another log-on of the user,
// found by whatever operation met the lost connection: `handler` closes
// the main window (set by it; called after the operation's own message).
void on_session_taken(std::function<void()> handler);
// The SYSTEM connection of the log-on, handed to the main window for the
// table maintenance it starts once it is shown (table_maintenance.h).
void keep_maintenance_connection(std::unique_ptr<pqxx::connection> conn);
std::unique_ptr<pqxx::connection> take_maintenance_connection();  // null when none is kept

}  // namespace pelm::core
