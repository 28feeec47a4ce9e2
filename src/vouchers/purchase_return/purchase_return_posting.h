// The posting map of a purchase-return note: one day-book row per amount
// box, between the supplier and the box's account, carrying the row code
// the box was recalled with, so that the one poster rewrites it in place or
// deletes it when the box falls to nothing; then the note's open item.
#pragma once

#include <pqxx/pqxx>

#include "posting/day_book.h"
#include "vouchers/purchase_return/purchase_return_ops.h"

namespace pelm::vouchers::purchase_return {

// The supplier is debited by every box above 0 and credited by a negative
// rounding and the deductions. `amounts` are the boxes as read (only the
// rounding may be below 0); `vno` the note's number.
posting::PostingMap note_map(const ReturnNote& note, int vno, const std::array<Money, kBoxCount>& amounts,
                             Money mrp_low, Money mrp_high);

// Writes the map, checked to move exactly `total` onto the supplier, then
// the open item of `total`: settling the chosen bill, an advance, or none.
void post_note(pqxx::transaction_base& tx, const ReturnNote& note, int vno, const posting::PostingMap& map,
               Money total);

// Removes note `vno`: its rows and its open item.
void remove_note(pqxx::transaction_base& tx, int vno);

}  // namespace pelm::vouchers::purchase_return
