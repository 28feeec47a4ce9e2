// The checks that keep what has already left a stock-in lot covered when
// the document that brought the lot in is changed or a line of it deleted
// (purchase lines, opening stock batches, next credit note lines). Each
// runs on the lot's row read under its row lock by the line store
// (document/line_store.h) and refuses with document::LineRefused, whose
// title and text the window shows.
//
// A lot's quantities: p_ received (sale and free), a_ still there, t_ the
// lot's total as sales see it, short_ the shortage written off.
#pragma once

#include <cstdint>
#include <pqxx/pqxx>

namespace pelm::stock_in {

inline constexpr const char* kSoldProductTitle = " Pelm : REGRET";
inline constexpr const char* kSoldProductText =
    "YOU ARE MODIFYING A RECORD WHICH HAS SOLD QUANTITY.  PRODUCT CANNOT BE CHANGED. TO DO SO YOU WILL HAVE TO "
    "MODIFY THE CORRESPONDING BILLS.";
inline constexpr const char* kNegativeStockText =
    "YOUR MODIFICATION LEADS TO NEGATIVE STOCK OF THE RECORD, HENCE NOT PERMITTED.";
inline constexpr const char* kSoldDeleteTitle = "Pelm : INVALID OPERATION";
inline constexpr const char* kSoldDeleteText = "ROW CANNOT BE DELETED AS PRODUCT FROM THIS ENTRY IS SOLD.";

// Nothing has left the lot: what is there is what came in. Such a lot takes
// any change.
bool lot_untouched(const pqxx::row& lot);

// A lot something has left keeps its product.
void refuse_product_change(const pqxx::row& lot, int mcode);

// The purchase rule: what has been sold (sale and free together, from the
// lot's totals) fits in the new quantities.
void refuse_sold_beyond(const pqxx::row& lot, std::int64_t qty, std::int64_t free);

// The opening stock rule: the sale and the free quantity each stay
// covered on their own, as the server keeps them.
void refuse_negative_stock(const pqxx::row& lot, std::int64_t qty, std::int64_t free);

// A line is deleted only while nothing has left its lot (the shortage
// written off counts as still there).
void refuse_delete_of_sold(const pqxx::row& lot);

}  // namespace pelm::stock_in
