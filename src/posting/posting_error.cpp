/*
 * Builds posting refusals and words the one for an account that does not exist.
 */
#include "posting/posting_error.h"

#include <utility>

namespace pelm::posting {

// The base class takes the user text first and the details second, the reverse of this parameter
// order.
PostingError::PostingError(PostingFault fault, std::string details, std::string user_text, std::int32_t account)
    : db::DbError(std::move(user_text), std::move(details)), fault_(fault), account_(account) {}

std::string missing_account_text(std::int32_t account) {
  if (account == 0) return "AN ACCOUNT OF THIS ENTRY DOES NOT EXIST. IT MAY HAVE BEEN DELETED. SELECT THE ACCOUNTS AGAIN.";
  return "ACCOUNT CODE " + std::to_string(account) +
         " DOES NOT EXIST. IT MAY HAVE BEEN DELETED. SELECT THE ACCOUNT AGAIN.";
}

}  // namespace pelm::posting
