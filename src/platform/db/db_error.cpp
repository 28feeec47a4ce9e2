#include "platform/db/db_error.h"

#include <cctype>

#include <pqxx/except>

namespace pelm::db {

DbError::DbError(std::string user_text, std::string details, std::string sqlstate)
    : std::runtime_error(details.empty() ? user_text : user_text + "\n" + details),
      user_text_(std::move(user_text)),
      details_(std::move(details)),
      sqlstate_(std::move(sqlstate)) {}

bool DbError::connection_lost() const { return sqlstate_ != "08000" && is_connection_lost(sqlstate_); }

bool is_transient(const std::string& sqlstate) {
  return sqlstate == "40001"     // serialization_failure
         || sqlstate == "40P01"  // deadlock_detected
         || sqlstate == "23505"; // unique_violation
}

bool is_connection_lost(const std::string& sqlstate) {
  return sqlstate.rfind("08", 0) == 0 || sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03";
}

bool is_lock_held(const std::exception& e) {
  if (const auto* d = dynamic_cast<const DbError*>(&e)) return d->sqlstate() == kLockHeldState;
  return sqlstate_of(e) == kLockHeldState;
}

bool is_invalid_data(const std::string& sqlstate) { return sqlstate.rfind("22", 0) == 0; }

std::string sqlstate_of(const std::exception& e) {
  // Most derived first: the subclasses of transaction_rollback carry no
  // state, and libpqxx throws a refused privilege without its own.
  if (dynamic_cast<const pqxx::insufficient_privilege*>(&e)) return kNotAllowedState;
  if (const auto* s = dynamic_cast<const pqxx::sql_error*>(&e)) return s->sqlstate();
  if (dynamic_cast<const pqxx::deadlock_detected*>(&e)) return "40P01";
  if (dynamic_cast<const pqxx::serialization_failure*>(&e)) return "40001";
  if (dynamic_cast<const pqxx::statement_completion_unknown*>(&e)) return "40003";
  if (dynamic_cast<const pqxx::transaction_rollback*>(&e)) return "40000";
  if (dynamic_cast<const pqxx::in_doubt_error*>(&e)) return kCommitUnknownState;
  if (dynamic_cast<const pqxx::broken_connection*>(&e)) return kConnectionLostState;
  return {};
}

namespace {

bool is_commit(const std::string& statement) {
  std::string word;
  for (const char c : statement)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') word += static_cast<char>(std::tolower(c));
  return word == "commit";
}

// A value refused at the commit was refused by a rule that holds what the
// commits before it left (a balance that saves committed since took to its
// bound): the user's own entry passed its statements, so "INVALID DATA"
// would blame it. The rule's own words name what was refused (the account,
// as the statement's refusal names it in its details), in capitals.
std::string refused_at_commit(const std::string& server_text) {
  std::string line = server_text.substr(0, server_text.find('\n'));
  if (line.rfind("ERROR:", 0) == 0) line.erase(0, 6);
  line.erase(0, line.find_first_not_of(' '));
  if (line.empty()) return kInvalidDataText;
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return line + ". NOTHING WAS SAVED.";
}

}  // namespace

DbError to_db_error(const std::exception& e, const std::string& failure_text) {
  if (const auto* d = dynamic_cast<const DbError*>(&e)) return *d;
  const std::string state = sqlstate_of(e);
  if (state == kCommitUnknownState) return DbError(kCommitUnknownText, e.what(), state);
  if (is_connection_lost(state)) return DbError(kConnectionLostText, e.what(), state);
  if (is_invalid_data(state)) {
    const auto* refused = dynamic_cast<const pqxx::sql_error*>(&e);
    if (refused && is_commit(refused->query())) return DbError(refused_at_commit(e.what()), e.what(), state);
    return DbError(kInvalidDataText, e.what(), state);
  }
  if (state == kLockHeldState) return DbError(kLockHeldText, e.what(), state);
  if (state == kNotAllowedState) return DbError(kNotAllowedText, e.what(), state);
  if (state == kMonthLockedState) return DbError(kMonthLockedText, e.what(), state);
  return DbError(failure_text, e.what(), state);
}

}  // namespace pelm::db
