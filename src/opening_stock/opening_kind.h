// The two kinds of opening stock window: the distributor's own stock
// (`opening`) and agent stock (`opening_CA`). Both enter the same stock
// batches with the same rules; the kind decides the few points where they
// differ, and the operations and windows read those points from here.
#pragma once

#include <QString>
#include <QStringList>

#include "stock_in/trade.h"

namespace pelm::opening_stock {

using StockKind = stock_in::Trade;

// `agent_stock_flag`: the batch's `ca_sale`.
using stock_in::ca_sale_of;

// `stock_status` of agent batches: salable and non-salable agent stock.
inline constexpr int kAgentSalable = 13;
inline constexpr int kAgentNonSalable = 14;

// The entries of the stock type list; the number in front is the value stored.
QStringList stock_type_entries(StockKind kind);
// The entries of the tax type list (`purchase_tax_type` 1 to 5).
QStringList tax_type_entries();

// The number an entry of either list starts with ("8. EXPIRED" gives 8).
int entry_number(const QString& entry);

}  // namespace pelm::opening_stock
