// The quick view of a product's salable lots: the lots that still hold a
// sale or free quantity, came from opening stock or a purchase and are
// salable, earliest expiry first; and one lot's figures with the two profit
// percentages.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "masters/master_rows.h"
#include "platform/money/money.h"

namespace pelm::masters {

struct LotFigures {
  long a_sqty = 0, a_fqty = 0;
  Money cost, sale_price, mrp, mrp_in, d_rate;
  Percent tax;
  QDate expiry;
  QString scheme;
};

// Batch texts with the lot's code, earliest expiry first.
std::vector<Entry> salable_lots(pqxx::connection& conn, int mcode);
std::optional<LotFigures> lot_figures(pqxx::connection& conn, int code);

// The texts of the two profit boxes, from the figures as the boxes show them
// (two decimals). Seller's: (sale price - cost) x 100 / cost; retailer's:
// (MRP - sale price) x 100 / sale price; each "ERR" where its own divisor is 0.
struct Profits {
  QString retailer;
  QString seller;
};
Profits profits_of(const LotFigures& lot);

// "##########0.00"
QString two_places(Money v);
QString two_places(Percent v);

}  // namespace pelm::masters
