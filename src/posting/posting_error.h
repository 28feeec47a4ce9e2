// The refusals of the posting module. A PostingError is a db::DbError, so a
// save's retry loop (db::with_retry) ends at once on it: the map or the
// settlement is wrong, and running it again would not help. The user text
// is the system's own; the details say what was wrong (voucher number,
// accounts, the difference in paise).
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/db_error.h"

namespace pelm::posting {

inline constexpr const char* kNotUpdatedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
inline constexpr const char* kAdjustmentsFoundText = "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.";
// A bill that a line may not settle (any more): settled meanwhile, deleted,
// or kept in the other book.
inline constexpr const char* kNoLongerPendingText = "THE BILL IS NO LONGER PENDING. SELECT IT AGAIN.";

enum class PostingFault {
  Unbalanced,        // a map's postings differ from the document's total
  BadColumn,         // a column name the table does not have (a programming fault)
  ItemNotFound,      // the open item to settle does not exist
  ItemNotOpen,       // it is itself a settling row, or nothing was billed on it
  WrongParty,        // it belongs to another party
  NotPositive,       // a settlement of 0 or less
  BeyondBalance,     // a settlement larger than what is left open
  AdjustedElsewhere, // an item to delete is settled by other documents
  MissingAccount,    // a row names an account the file does not have (deleted meanwhile, or never made)
  OtherBook,         // the item is kept in the other book (accounted / "No Accounts") than the settling row
};

// The text a posting to an account that does not exist is refused with.
std::string missing_account_text(std::int32_t account);

class PostingError : public db::DbError {
 public:
  PostingError(PostingFault fault, std::string details, std::string user_text = kNotUpdatedText,
               std::int32_t account = 0);
  PostingFault fault() const { return fault_; }
  // The account a MissingAccount refusal names (0 when the server did not say which).
  std::int32_t account() const { return account_; }

 private:
  PostingFault fault_;
  std::int32_t account_ = 0;
};

}  // namespace pelm::posting
