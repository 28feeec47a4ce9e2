// Quantity conversion of a stock lot (`qty_convert`): units of one salable
// lot of the distributor's own stock moved between sale and free units,
// the lot's total kept. The change is made to the lot's converted
// quantities (`t_sqty`, `t_fqty`) as a difference in one statement, so that
// units sold meanwhile stay counted; the server refuses a split that would
// take either available quantity below 0 (`lot_stock_rule`). The received
// quantities (`p_sqty`, `p_fqty`) stay, and the list of conversions
// (`Qty_conv_list`, stk_rpts/conv_qty) reports the difference.
#pragma once

#include <pqxx/pqxx>
#include <optional>

#include "core/shared/notice.h"
#include "core/shared/pick_lists.h"

namespace pelm::delivery {

inline constexpr const char* kNoProductsText = "NO PRODUCTS FOUND. UNABLE TO INITIALISE.";
inline constexpr const char* kInvalidQuantityText = "INVALID QUANTITY";
inline constexpr const char* kConversionFailedText = "ERROR. CHANGES NOT SUCCUSFUL";

// Every product: "NAME > packing", by name.
core::PickList conversion_products(pqxx::transaction_base& tx);
// The product's salable own lots with any stock left: batch, code.
core::PickList conversion_lots(pqxx::transaction_base& tx, int mcode);

struct LotQuantities {
  long a_sqty = 0, a_fqty = 0;
};
std::optional<LotQuantities> lot_quantities(pqxx::transaction_base& tx, int lot);

struct Split {
  long sqty = 0, fqty = 0;
};
// Moves the units of `lot` from the split `shown` (as read) to `wanted`.
// Totals that differ: kInvalidQuantityText, nothing written; a refusal of
// the server: kConversionFailedText with its words, nothing written.
core::Outcome convert_lot(pqxx::connection& conn, int lot, const Split& shown, const Split& wanted);

}  // namespace pelm::delivery
