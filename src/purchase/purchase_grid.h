// The columns of the purchase windows' line grid `g1`. The own window has
// 36 columns (0..35), the agent window 35: its 20 and 21 are SHORT.P.QTY
// (the rack) and SHORT.F.QTY (empty), and it has no column 35.
#pragma once

#include <QStringList>
#include <vector>

#include "purchase/purchase_lines.h"

namespace pelm::purchase {

enum Col : int {
  kProduct, kPack, kBatch, kExp, kPQty, kPFQty, kPRate, kPTax, kExcise, kMrpForTax, kMrpIncl, kRate1, kRate2,
  kDisc, kIncl, kPSchDis, kSSchDis, kVat, kTaxType, kStockType, kRack, kScheme, kAQty, kAFQty, kNote, kCheck,
  kMcode, kInvCode, kBasicValue, kExciseValue, kSubTotal, kDiscount, kTax, kTotal, kTaxColOn, kColCount
};

QStringList grid_headers(PurchaseKind kind);
std::vector<int> grid_widths(PurchaseKind kind);

}  // namespace pelm::purchase
