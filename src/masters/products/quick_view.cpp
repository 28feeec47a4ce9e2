// The quick view of batches; see quick_view.h.
#include "masters/products/quick_view.h"

#include <cmath>

#include "masters/master_sql.h"

namespace pelm::masters {
namespace {

double round_to(double v, int places) {
  const double f = std::pow(10.0, places);
  return std::round(v * f) / f;  // half away from zero
}

QString percent(double numerator, double divisor) {
  if (divisor == 0) return "ERR";
  return two_places(round_to(numerator, 4) * 100 / divisor);
}

}  // namespace

QString two_places(double v) {
  QString s = QString::number(round_to(v, 2), 'f', 2);
  return s == "-0.00" ? "0.00" : s;
}

std::vector<Entry> salable_lots(pqxx::connection& conn, int mcode) {
  pqxx::read_transaction tx(conn);
  std::vector<Entry> out;
  for (const auto& r : tx.exec_params("select batch, code from inventory where mcode = $1 and (a_sqty > 0 or a_fqty > 0) "
                                      "and op < 3 and stk_status < 6 order by exp_dt, code",
                                      mcode))
    out.push_back({qtext(r[0]), r[1].as<int>()});
  return out;
}

std::optional<LotFigures> lot_figures(pqxx::connection& conn, int code) {
  pqxx::read_transaction tx(conn);
  auto r = tx.exec_params(
      "select a_sqty, a_fqty, l_cost_no_tax, s_rate1, mrp, tax_rate, mrp_in, s_rate2, to_char(exp_dt, 'yyyy-MM-dd'), "
      "scheme from inventory where code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  LotFigures f;
  f.a_sqty = row[0].as<long>();
  f.a_fqty = row[1].as<long>();
  f.cost = row[2].as<double>();
  f.sale_price = row[3].as<double>();
  f.mrp = row[4].as<double>();
  f.tax = row[5].as<double>();
  f.mrp_in = row[6].as<double>();
  f.d_rate = row[7].as<double>();
  if (!row[8].is_null()) f.expiry = QDate::fromString(qtext(row[8]), "yyyy-MM-dd");
  f.scheme = qtext(row[9]);
  return f;
}

Profits profits_of(const LotFigures& lot) {
  // The figures as their boxes show them.
  const double cost = round_to(lot.cost, 2), sale = round_to(lot.sale_price, 2), mrp = round_to(lot.mrp, 2);
  return {percent(mrp - sale, sale), percent(sale - cost, cost)};
}

}  // namespace pelm::masters
