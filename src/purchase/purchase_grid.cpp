/*
 * Supplies the captions and widths of the purchase line grid as two lists that run parallel to
 * Col. Both start from the same 35 entries and are then adapted to the kind, so a column added to
 * one must be added at the same position in the other and in the enum.
 */
#include "purchase/purchase_grid.h"

namespace pelm::purchase {

QStringList grid_headers(PurchaseKind kind) {
  QStringList h = {"PRODUCT", "PACK", "BATCH", "EXP", "P.QTY", "P.FQTY", "P.RATE", "P.TAX", "EXCISE",
                   "MRP FOR TAX", "MRP INCL", "RATE1", "RATE2", "DISC", "INCL", "P.SCH DIS", "S.SCH DIS", "VAT",
                   "TAX TYPE", "STOCK TYPE", "RAck", "Scheme", "A.QTY", "A.F.QTY", "NOTE", "CHECK", "MCODE",
                   "INV CODE", "BASIC VALUE", "EXCISE", "SUB TOTAL", "DISCOUNT", "TAX", "TOTAL", "TAX COL ON"};
  if (kind == PurchaseKind::Agent) {
    h[kRack] = "SHORT.P.QTY";
    h[kScheme] = "SHORT.F.QTY";
  } else {
    // Own stock gets a 36th column without a caption, matched by the extra width below.
    h << "";
  }
  return h;
}

std::vector<int> grid_widths(PurchaseKind kind) {
  std::vector<int> w = {4000, 1400, 1000, 850,  875,  850,  1150, 800,  800,  1500, 1500, 1500,
                        1500, 800,  800,  1200, 1200, 800,  800,  800,  0,    1500, 900,  900,
                        5000, 1000, 1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
  // Entry 20 is already 0 for both kinds; the agent grid also gives column 21 no width.
  if (kind == PurchaseKind::Agent) w[kScheme] = 0;
  else w.push_back(1000);
  return w;
}

}  // namespace pelm::purchase
