// The sold-stock checks of stock-in lots; see sold_stock.h.
#include "stock_in/sold_stock.h"

#include "document/line_store.h"

namespace pelm::stock_in {
namespace {
// as<long>() throws on a null column, so a missing quantity stops the check instead of counting as
// zero.
long q(const pqxx::row& lot, const char* column) { return lot[column].as<long>(); }
long received(const pqxx::row& lot) { return q(lot, "p_sqty") + q(lot, "p_fqty"); }
}  // namespace

bool lot_untouched(const pqxx::row& lot) { return q(lot, "a_sqty") + q(lot, "a_fqty") == received(lot); }

void refuse_product_change(const pqxx::row& lot, int mcode) {
  // Saving a line again under the same mcode passes even after sales.
  if (!lot_untouched(lot) && lot["mcode"].as<int>() != mcode)
    throw document::LineRefused(kSoldProductTitle, kSoldProductText);
}

void refuse_sold_beyond(const pqxx::row& lot, std::int64_t qty, std::int64_t free) {
  // With totals 10 + 2 and 4 + 1 still there, 7 are sold: new quantities 6 + 1 pass, 5 + 1 are
  // refused.
  const long sold = (q(lot, "t_sqty") - q(lot, "a_sqty")) + (q(lot, "t_fqty") - q(lot, "a_fqty"));
  if (sold > qty + free) throw document::LineRefused(kSoldProductTitle, kNegativeStockText);
}

void refuse_negative_stock(const pqxx::row& lot, std::int64_t qty, std::int64_t free) {
  // The stock left moves by the change in the received quantity: 4 left of 10, cut to 6, leaves 0
  // and passes; cut to 5 it gives -1 and is refused, whatever the free side has to spare.
  if (q(lot, "a_sqty") + (qty - q(lot, "p_sqty")) < 0 || q(lot, "a_fqty") + (free - q(lot, "p_fqty")) < 0)
    throw document::LineRefused(kSoldProductTitle, kNegativeStockText);
}

void refuse_delete_of_sold(const pqxx::row& lot) {
  const long there = q(lot, "a_sqty") + q(lot, "a_fqty") + q(lot, "short_sqty") + q(lot, "short_fqty");
  if (there != received(lot)) throw document::LineRefused(kSoldDeleteTitle, kSoldDeleteText);
}

}  // namespace pelm::stock_in
