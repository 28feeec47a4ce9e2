#include "platform/db/db_error.h"

namespace pelm::db {

DbError::DbError(std::string user_text, std::string details, std::string sqlstate)
    : std::runtime_error(details.empty() ? user_text : user_text + "\n" + details),
      user_text_(std::move(user_text)),
      details_(std::move(details)),
      sqlstate_(std::move(sqlstate)) {}

bool is_transient(const std::string& sqlstate) {
  return sqlstate == "40001"     // serialization_failure
         || sqlstate == "40P01"  // deadlock_detected
         || sqlstate == "55P03"  // lock_not_available
         || sqlstate == "23505"; // unique_violation
}

}  // namespace pelm::db
