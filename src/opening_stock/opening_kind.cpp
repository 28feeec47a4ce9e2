// The lists of the two opening stock windows; see opening_kind.h.
#include "opening_stock/opening_kind.h"

namespace pelm::opening_stock {

// Supplies the texts of both drop-down lists and turns an entry back into the number before its
// dot. That number is the value stored, so renumbering an entry would change the meaning of
// batches already saved.
QStringList stock_type_entries(StockKind kind) {
  QStringList entries = {"1. SALABLE",   "2. EXTRA1",        "3. EXTRA2",    "4. EXTRA3",
                         "5. EXTRA4",    "6. SHORT SUPPLIED", "7. BROKEN",    "8. EXPIRED",
                         "9. DISCONTINUED", "10. DEFECTIVE",  "11. NON MOVING", "12. OTHER NON SALABLE"};
  if (kind == StockKind::Agent) entries << "13. C.A.SALABLE" << "14. C.A.NON SALABLE";
  return entries;
}

QStringList tax_type_entries() {
  return {"1. TRP ON P.QTY", "2. TRP ON P.QTY + F.QTY", "3. MRP ON P.QTY", "4. MRP ON P.QTY + F.QTY",
          "5. REDUCTION ON MRP"};
}

// A text without a dot, or starting with one, gives 0.
int entry_number(const QString& entry) {
  const int dot = entry.indexOf('.');
  return dot > 0 ? entry.left(dot).trimmed().toInt() : 0;
}

}  // namespace pelm::opening_stock
