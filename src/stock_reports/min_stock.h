// Minimum and maximum stock: the products in use of the chosen makers whose
// available own salable stock (sale plus free, statuses below 6) is below
// their minimum level, with the quantity short of the maximum; and the
// levels changed from the list, written only with the right to the window's
// menu item (checked on the server's side of the connection).
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::stock_reports {

struct ShortLine {
  int mcode = 0;
  QString name, packing;  // the name in capitals
  long long min_stk = 0, max_stk = 0;
  long long a_qty = 0, af_qty = 0;  // available sale and free quantity
  long long total() const { return a_qty + af_qty; }
  long long short_qty() const { return max_stk - total(); }  // negative when above the maximum
};

inline constexpr const char* kNoProducts = "NO PRODUCTS FOUND";

// The makers in the order given, each maker's products by name. A single
// maker without products in use is refused with "NO PRODUCTS FOUND"; among
// several, such a maker is passed over.
std::vector<ShortLine> products_below_minimum(pqxx::transaction_base& tx, const std::vector<int>& makers);

enum class Level { Min, Max };
// The menu item whose right the level change needs.
inline constexpr const char* kMinStockItem = "mnu_min";

// Writes a product's minimum or maximum level. The text must be a whole
// number, not below 0 ("INVALID DATA" otherwise); a user without the right
// to the menu item is refused. Nothing is written when refused.
void set_stock_level(pqxx::transaction_base& tx, int mcode, Level level, const QString& text);

}  // namespace pelm::stock_reports
