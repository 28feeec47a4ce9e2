// The books' grant: a transaction writes a document's rows (its lines or
// lots, its day-book rows, its open items) only once the server has
// granted it that document, by the rights of the window whose operation
// asks, the way that window works (schema::grant_map()). An operation asks
// once, in its transaction, before it writes:
//
//   posting::take_grant(tx, "sale", kind.ca_sale, {vno}, posting::How::Hold);
//
// A new document is granted in the statement that takes its number
// (post_numbered). The server refuses a grant its caller's rights do not
// give (42501, told as db::kNotAllowedText); a row written without one, or
// in a locked month where the window tests the lock, is refused by the
// books' rule (db::kMonthLockedText).
#pragma once

#include <pqxx/pqxx>
#include <string_view>
#include <vector>

namespace pelm::posting {

enum class How {
  Hold,     // claim a saved document for a window, or give it back
  Save,     // write it: its lines, lots, day-book rows and open items
  Delete,   // delete its saved lines, or the whole document
  Convert,  // make delivery notes an invoice's lines
};

// Trade: 0 own, 1 agent (`ca_sale`).
void take_grant(pqxx::transaction_base& tx, std::string_view doc, int trade, const std::vector<int>& vnos, How how);

// The kind of a voucher's grant: "voucher:" and its v_type.
std::string voucher_doc(std::string_view v_type);

}  // namespace pelm::posting
