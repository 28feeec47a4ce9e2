#include "posting/posting_error.h"

#include <utility>

namespace pelm::posting {

PostingError::PostingError(PostingFault fault, std::string details, std::string user_text)
    : db::DbError(std::move(user_text), std::move(details)), fault_(fault) {}

}  // namespace pelm::posting
