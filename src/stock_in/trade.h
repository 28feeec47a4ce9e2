// Whose stock a stock-in line brings in: the distributor's own stock or
// stock held for a principal as its agent (`ca_sale` 1). Purchase, opening
// stock and credit notes configure their line rules and product pick by it.
#pragma once

namespace pelm::stock_in {

enum class Trade { Own, Agent };

// `ca_sale` of the lots of a trade.
inline int ca_sale_of(Trade trade) { return trade == Trade::Agent ? 1 : 0; }
// The trade of lots of `ca_sale`.
inline Trade trade_of(int ca_sale) { return ca_sale == 1 ? Trade::Agent : Trade::Own; }

}  // namespace pelm::stock_in
