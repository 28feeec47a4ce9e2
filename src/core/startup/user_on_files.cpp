/*
 * Opens other data files of the server in the name of the user logged on to one file. The first
 * request for another file opens a connection to his own file, asks his name there and finds the
 * role that name has in the other; the role is then checked and the file opened with the password
 * for it. A refusal becomes a SignOnRefusedError whose fields refusal_text turns into words.
 */
#include "core/startup/user_on_files.h"

#include "platform/db/db_error.h"
#include "schema/file_rights.h"
#include "platform/db/retry.h"

namespace pelm::core {

bool is_password_refusal(const std::string& details) {
  return details.find("password authentication failed") != std::string::npos ||
         details.find("no password supplied") != std::string::npos ||
         details.find("28P01") != std::string::npos;
}

SignOnRefusedError::SignOnRefusedError(SignOnRefused refused)
    : std::runtime_error("sign-on to " + refused.database + " refused"), refused_(std::move(refused)) {}

std::string refusal_text(const SignOnRefused& r, const std::string& tail) {
  if (r.no_log_on)
    return "USER " + r.user + " HAS NO LOG-ON IN DATA FILE " + r.database +
           ". A USER OF THAT FILE WHO HAS ONE MUST DO THIS. " + tail;
  if (r.password_given)
    return "DATA FILE " + r.database + " REFUSED THE PASSWORD GIVEN FOR USER " + r.user + ". " + tail;
  return "DATA FILE " + r.database + " REFUSED THE LOG-ON OF USER " + r.user + " WITH HIS PASSWORD OF THIS FILE. " +
         tail;
}

pqxx::connection& UserOnFiles::own() {
  if (!conn_) conn_ = db::open(user_);
  return *conn_;
}

const std::string& UserOnFiles::name() {
  // An empty name is a valid answer and is kept as well; only a name not yet asked for leaves
  // name_ unset.
  if (!name_) {
    db::BoundedRead tx(own());
    const auto r = tx.exec1("select user1 from public.users where userid = public.pelm_caller_id()");
    name_ = r[0].is_null() ? std::string() : r[0].as<std::string>();
  }
  return *name_;
}

db::Target UserOnFiles::on(const std::string& database) {
  db::Target t = user_;
  if (database == user_.database) return t;
  // Fetched before tx is opened, since name() may open a BoundedRead on the same connection
  // itself.
  const std::string& user = name();
  db::BoundedRead tx(own());
  if (!user.empty()) t.role = schema::login_role(tx, database, user);
  t.database = database;
  if (const auto given = passwords_.find(database); given != passwords_.end()) t.password = given->second;
  return t;
}

std::unique_ptr<pqxx::connection> UserOnFiles::open(const std::string& database) {
  const db::Target t = on(database);
  if (t.database == user_.database) return db::open(t);
  SignOnRefused refused{.database = database,
                        .user = name().empty() ? t.role : name(),
                        .no_log_on = false,
                        .password_given = passwords_.contains(database)};
  {
    // No role of his there: he is no user of that file, whatever password.
    db::BoundedRead tx(own());
    // Asked before the sign-on, because the server's refusal does not tell a missing role from a
    // wrong password.
    refused.no_log_on =
        tx.exec_params("select 1 from pg_roles where rolname = $1 and rolcanlogin", t.role).empty();
  }
  if (refused.no_log_on) throw SignOnRefusedError(refused);
  try {
    return db::open(t);
  } catch (const db::DbError& e) {
    if (!is_password_refusal(e.details())) throw;
    throw SignOnRefusedError(refused);
  }
}

}  // namespace pelm::core
