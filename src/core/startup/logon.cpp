#include "core/startup/logon.h"

#include "core/shared/text_helpers.h"
#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/bounded.h"
#include "platform/db/retry.h"
#include "platform/db/role_password.h"
#include "schema/file_rights.h"

namespace pelm::core {
namespace {

// A failure with no message of its own: its report, after which the
// program ends.
Notice failure_notice(const std::exception& e) {
  Notice n{"Pelm : ERROR", "THE LOG-ON FAILED.", NoticeIcon::Critical, {}, qtext(e.what())};
  if (const auto* d = dynamic_cast<const db::DbError*>(&e)) {
    n.text = qtext(d->user_text());
    n.details = qtext(d->details());
  }
  return n;
}

std::unique_ptr<pqxx::connection>& session_holder() {
  static std::unique_ptr<pqxx::connection> conn;
  return conn;
}

std::unique_ptr<pqxx::connection>& maintenance_holder() {
  static std::unique_ptr<pqxx::connection> conn;
  return conn;
}

// Through the data file's function; a file the upgrade has not reached yet
// lacks it, and there the lock is taken as before. A session lock, kept
// after the transaction it was taken in; the function reads the user's
// row, which another workstation may hold: no longer than a save waits.
bool take_user_lock(pqxx::connection& conn, int userid) {
  try {
    db::BoundedTransaction tx(conn, {});
    const bool taken = tx.exec_params1("select pelm_take_log_on($1)", userid)[0].as<bool>();
    tx.commit();
    return taken;
  } catch (const pqxx::undefined_function&) {
  }
  db::BoundedStatements tx(conn);
  return tx.exec_params1("select pg_try_advisory_lock($1, $2)", kUserSessionLock, userid)[0].as<bool>();
}

// Another workstation's open transaction holds what the log-on reads or
// changes (`lock table super`, rows or a table the upgrade needs): the
// log-on waited as long as a save waits.
bool file_held(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return d->sqlstate() == db::kLockHeldState;
  return db::sqlstate_of(e) == db::kLockHeldState;
}

Notice file_held_notice(const std::exception& e) {
  const auto* d = dynamic_cast<const db::DbError*>(&e);
  return {kFileHeldTitle, kFileHeldText, NoticeIcon::Information, {}, qtext(d ? d->details() : e.what())};
}

// Whether `password` is the one the file records for the user: its
// verifier, made here with the salt of his row (only the verifier goes to
// the server), is his row's. A role's own session may set the role's
// password (PostgreSQL lets every role do so); this is the file's record,
// which only the users' functions change. True where the file holds no
// verifier for him or lacks the functions (an earlier release's file listed
// over the network, not upgraded): the server's check of his role stands
// alone there.
bool password_recorded(pqxx::connection& system, int userid, const QString& password) {
  try {
    db::BoundedRead tx(system);
    const auto salt = tx.exec_params1("select pelm_user_salt($1)", userid)[0];
    if (salt.is_null()) return true;
    const std::string verifier = db::scram_verifier_with_salt(password.toStdString(), salt.as<std::string>());
    return !verifier.empty() &&
           tx.exec_params1("select pelm_password_proved($1, $2)", userid, verifier)[0].as<bool>();
  } catch (const pqxx::undefined_function&) {
    return true;
  }
}

// Gives the roles of the file's users the passwords the file records where
// a session of a role set another. The log-on goes on without it where it
// cannot be done now (a file without the function, another log-on or a
// password change at it at the same moment): the proof above holds anyway.
void restore_role_passwords(pqxx::connection& system) {
  try {
    db::with_retry(system, {.attempts = 1}, [](pqxx::transaction_base& tx) {
      tx.exec("select pelm_restore_role_passwords()");
    });
  } catch (const db::DbError&) {
  }
}

std::function<void()>& session_taken_handler() {
  static std::function<void()> handler;
  return handler;
}

// Opens the lost session connection again and takes its lock again; see
// restore_session(). Throws DbError: kSessionTakenText when the lock went
// to another log-on of the user (the handler is told), the lost-connection
// text when the server cannot be reached.
void reopen_session(pqxx::connection& conn) {
  const int userid = logon_state().cur_user_id;
  try {
    db::reconnect(conn, [userid](pqxx::connection& c) {
      if (!take_user_lock(c, userid))
        throw db::DbError(kSessionTakenText, "the second-log-on lock is held by another connection");
    });
  } catch (const db::DbError& e) {
    if (e.user_text() == kSessionTakenText && session_taken_handler()) session_taken_handler()();
    throw;
  } catch (const std::exception& e) {
    throw db::DbError(db::kConnectionLostText, e.what(), db::kConnectionLostState);
  }
}

}  // namespace

QString password_as_set(const QString& typed) { return typed.trimmed(); }

LogOnWindowData load_log_on(const sys::ServerAddress& server, const sys::Secrets& secrets,
                            const QString& data_file) {
  LogOnWindowData out;
  try {
    auto conn = db::open_as_program(db::ConnectionKind::LogOn, server, data_file.toStdString(), secrets);
    db::BoundedRead tx(*conn);
    auto super = tx.exec("select package1 from super");
    if (super.empty() || super[0][0].is_null()) {
      out.notice = {kAppTitle, "ERROR", NoticeIcon::None};
      return out;
    }
    out.package1 = super[0][0].as<int>();
    out.vat_regime = vat_regime_of(out.package1);
    if (out.vat_regime < 0) {
      out.notice = {"Pelm", "NOT A WHOLESALE DATABASE", NoticeIcon::Critical};
      return out;
    }
    for (const auto& row : tx.exec("select user1, userid from users order by user1"))
      out.users.push_back({qtext(row[0].as<std::string>()).toUpper(), row[1].as<int>()});
    if (out.users.empty()) {
      out.notice = {"Pelm : FAILURE TO START.", "NO USER LIST FOUND.", NoticeIcon::Critical};
      return out;
    }
    out.ok = true;
  } catch (const std::exception& e) {
    out.held = file_held(e);
    out.notice = out.held ? file_held_notice(e) : failure_notice(e);
  }
  return out;
}

LogOnResult log_on(const LogOnRequest& request) {
  LogOnResult out;
  const std::string data_file = request.data_file.toStdString();
  const QString password = password_as_set(request.password);
  try {
    auto system = db::open_as_program(db::ConnectionKind::LogOn, request.server, data_file, request.secrets);
    if (!request.remote_mode) out.upgrade = schema::upgrade_schema(*system);

    // The user name, matched in lower case (the fold that names his role),
    // and the role he signs on as: his of this data file alone.
    std::string user1, role;
    int userid = 0;
    if (!request.user_name.isEmpty()) {
      db::BoundedRead tx(*system);
      auto r = tx.exec_params("select user1, userid from users where lower(user1) = lower($1) order by userid limit 1",
                              request.user_name.toStdString());
      if (!r.empty()) {
        user1 = r[0][0].as<std::string>();
        userid = r[0][1].as<int>();
        role = schema::login_role(tx, data_file, user1);
      }
    }
    if (user1.empty()) {
      out.outcome = LogOnOutcome::InvalidUserName;
      out.notice = {"Pelm : INVALID DATA", "INVALID USER NAME", NoticeIcon::Critical};
      return out;
    }

    // The password: the one the file records for him, proved here, and
    // his role's, which the server checks when his role connects (given
    // back first where a session of the role set another).
    const auto refuse_password = [&out] {
      out.outcome = LogOnOutcome::InvalidPassword;
      out.notice = {"Pelm : INVALID DATA", "INVALID PASSWORD", NoticeIcon::Critical};
    };
    if (!password_recorded(*system, userid, password)) {
      refuse_password();
      return out;
    }
    restore_role_passwords(*system);
    std::unique_ptr<pqxx::connection> session;
    try {
      session = db::open_as_user(request.server, data_file, role, password.toStdString());
    } catch (const db::DbError& e) {
      if (!is_password_refusal(e.details())) throw;
      refuse_password();
      return out;
    }

    // One log-on per user and data file. From here on the connection holds
    // the lock, and is never reconnected without taking it again.
    if (!take_user_lock(*session, userid)) {
      out.outcome = LogOnOutcome::SecondLogIn;
      out.notice = {kAppTitle, "SECOND LOGIN IS DENIED.", NoticeIcon::None};
      return out;
    }
    db::hold_session_state(*session);

    // The firm header, read as the user.
    QString firm;
    QDate dt1, dt2;
    int package1 = 0;
    {
      db::BoundedRead tx(*session);
      auto r = tx.exec1("select dt1, dt2, co_name, package1 from super");
      dt1 = date_of(r[0]);
      dt2 = date_of(r[1]);
      firm = qtext(r[2].as<std::string>());
      package1 = r[3].as<int>();
    }

    auto& state = logon_state();
    state.cur_user_id = userid;
    state.cur_user_name = qtext(user1);
    state.cur_user_role = qtext(role);
    state.cur_user_password = password;
    state.data_file = request.data_file;
    state.firm_name = firm;
    state.fy_start = dt1;
    state.fy_end = dt2;
    if (const int regime = vat_regime_of(package1); regime >= 0) state.vat_regime = regime;
    state.server = request.server;
    state.remote_mode = state.remote_mode || request.remote_mode;

    out.outcome = LogOnOutcome::Ok;
    out.session = std::move(session);
    out.system = std::move(system);
  } catch (const std::exception& e) {
    if (file_held(e)) {
      out.outcome = LogOnOutcome::FileHeld;
      out.notice = file_held_notice(e);
    } else {
      out.outcome = LogOnOutcome::Failed;
      out.notice = failure_notice(e);
    }
  }
  return out;
}

db::Target user_target(const QString& database) {
  const auto& s = logon_state();
  return UserOnFiles({.host = s.server.host, .port = s.server.port, .database = s.data_file.toStdString(),
                      .role = s.cur_user_role.toStdString(), .password = s.cur_user_password.toStdString(),
                      .sslmode = s.server.sslmode})
      .on(database.toStdString());
}

void keep_session(std::unique_ptr<pqxx::connection> conn) {
  session_holder() = std::move(conn);
  // Whatever operation meets the session's connection lost finds it
  // again with its lock (the retry pattern, the windows' reads).
  db::set_session_finder([](pqxx::connection& c) {
    if (&c != session_connection()) return false;
    reopen_session(c);
    return true;
  });
}
pqxx::connection* session_connection() { return session_holder().get(); }
void end_session() {
  session_holder().reset();
  maintenance_holder().reset();
}

void keep_maintenance_connection(std::unique_ptr<pqxx::connection> conn) { maintenance_holder() = std::move(conn); }
std::unique_ptr<pqxx::connection> take_maintenance_connection() { return std::move(maintenance_holder()); }

std::optional<Notice> restore_session() {
  pqxx::connection* conn = session_connection();
  if (!conn) return std::nullopt;
  try {
    reopen_session(*conn);
    return std::nullopt;
  } catch (const db::DbError& e) {
    return Notice{kAppTitle, qtext(e.user_text()), NoticeIcon::Critical, {}, qtext(e.details())};
  }
}

void on_session_taken(std::function<void()> handler) { session_taken_handler() = std::move(handler); }

}  // namespace pelm::core
