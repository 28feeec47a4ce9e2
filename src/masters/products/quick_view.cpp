// The quick view of batches; see quick_view.h.
#include "masters/products/quick_view.h"

#include "masters/master_sql.h"
#include "platform/money/money_sql.h"
#include "platform/db/retry.h"

namespace pelm::masters {
namespace {

// numerator x 100 / divisor, rounded once to two places.
QString percent(Money numerator, Money divisor) {
  // The optional is empty when no ratio can be formed, as with a zero divisor, and the box then
  // shows ERR instead of a number.
  const auto p = percent_ratio(numerator, divisor, 2);
  return p ? two_places(*p) : QString("ERR");
}

}  // namespace

QString two_places(Money v) { return QString::fromStdString(v.to_string(2)); }
QString two_places(Percent v) { return QString::fromStdString(v.to_string(2)); }

std::vector<Entry> salable_lots(pqxx::connection& conn, int mcode) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  // Either quantity above zero is enough to list a lot. The code breaks ties between lots of one
  // expiry date so that their order stays fixed, and PostgreSQL sorts lots without an expiry date
  // last.
  for (const auto& r : tx.exec_params("select batch, code from inventory where mcode = $1 and (a_sqty > 0 or a_fqty > 0) "
                                      "and op < 3 and stk_status < 6 order by exp_dt, code",
                                      mcode))
    out.push_back({qtext(r[0]), r[1].as<int>()});
  return out;
}

std::optional<LotFigures> lot_figures(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params(
      "select a_sqty, a_fqty, l_cost_no_tax, s_rate1, mrp, tax_rate, mrp_in, s_rate2, to_char(exp_dt, 'yyyy-MM-dd'), "
      "scheme from inventory where code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  LotFigures f;
  // Columns are read by position, so the order of the select list and these indexes must change
  // together.
  f.a_sqty = row[0].as<long>();
  f.a_fqty = row[1].as<long>();
  f.cost = row[2].as<Money>();
  f.sale_price = row[3].as<Money>();
  f.mrp = row[4].as<Money>();
  f.tax = row[5].as<Percent>();
  f.mrp_in = row[6].as<Money>();
  f.d_rate = row[7].as<Money>();
  // A null date leaves the expiry invalid, which show_lot turns into an empty box.
  if (!row[8].is_null()) f.expiry = QDate::fromString(qtext(row[8]), "yyyy-MM-dd");
  f.scheme = qtext(row[9]);
  return f;
}

Profits profits_of(const LotFigures& lot) {
  // The figures as their boxes show them.
  const Money cost = round_to_paisa(lot.cost), sale = round_to_paisa(lot.sale_price), mrp = round_to_paisa(lot.mrp);
  // The order follows the members of Profits, retailer first. With cost 80, sale price 100 and MRP
  // 120 the texts are 20.00 (20 on 100) and 25.00 (20 on 80).
  return {percent(mrp - sale, sale), percent(sale - cost, cost)};
}

}  // namespace pelm::masters
