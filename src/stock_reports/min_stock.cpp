// Minimum and maximum stock; see min_stock.h.
#include "stock_reports/min_stock.h"

#include <QRegularExpression>

#include "core/settings/settings_notice.h"
#include "core/shared/notice.h"

namespace pelm::stock_reports {

// Lists the products whose stock is under their minimum and writes changed levels. Both functions
// work in the caller's transaction and refuse by throwing core::Refused, so the caller owns the
// commit and the message. The list comes from one query that keeps the makers' order; a level
// passes its checks before the update runs.
std::vector<ShortLine> products_below_minimum(pqxx::transaction_base& tx, const std::vector<int>& makers) {
  std::vector<ShortLine> out;
  if (makers.empty()) return out;
  std::string codes;
  for (int m : makers) codes += (codes.empty() ? "" : ",") + std::to_string(m);
  // Makers 7 and 3 become the array text {7,3}; its ordinality in the query keeps 7 before 3.
  codes = "{" + codes + "}";
  // Without this check a single maker with no products in use would look the same as one whose
  // stock is sufficient: an empty list.
  if (makers.size() == 1 &&
      tx.exec_params1("select count(*) from medicines where discontinue = 0 and manufacturer = $1", makers[0])[0]
              .as<long long>() == 0)
    throw core::Refused(kNoProducts, "Combo1", "Pelm", core::NoticeIcon::Critical);
  // One pass: every product in use of the makers with its available stock,
  // kept when it is below the minimum (a minimum of 0 never is).
  const auto rows = tx.exec_params(
      "select m.mcode, upper(m.mname), m.packing, m.min_stk, m.max_stk, coalesce(s.a, 0), coalesce(s.f, 0) "
      "from unnest($1::int[]) with ordinality as k(man, n) "
      "join medicines m on m.manufacturer = k.man and m.discontinue = 0 "
      "left join (select mcode, sum(a_sqty::bigint) as a, sum(a_fqty::bigint) as f from inventory "
      "           where stk_status < 6 group by mcode) s on s.mcode = m.mcode "
      "where coalesce(s.a, 0) + coalesce(s.f, 0) < m.min_stk "
      "order by k.n, m.mname, m.mcode",
      codes);
  // Read by position, so this order must match the select. With a minimum of 10, sale 4 and free 3
  // make 7 and are listed; sale 4 and free 6 are not.
  for (const auto& r : rows) {
    ShortLine l;
    l.mcode = r[0].as<int>();
    l.name = QString::fromStdString(r[1].as<std::string>());
    l.packing = QString::fromStdString(r[2].as<std::string>());
    l.min_stk = r[3].as<long long>();
    l.max_stk = r[4].as<long long>();
    l.a_qty = r[5].as<long long>();
    l.af_qty = r[6].as<long long>();
    out.push_back(l);
  }
  return out;
}

void set_stock_level(pqxx::transaction_base& tx, int mcode, Level level, const QString& text) {
  // One to nine digits, with blanks around them allowed: " 25 " passes, while "-5", "2.5" and an
  // empty text are refused.
  static const QRegularExpression whole(R"(^\s*\d{1,9}\s*$)");
  if (!whole.match(text).hasMatch())
    throw core::Refused("INVALID DATA", "Grid1", "Pelm INVALID DATA", core::NoticeIcon::Critical);
  if (!core::settings::connection_may_use_item(tx, kMinStockItem))
    throw core::Refused(core::settings::permission_denied());
  const long long value = text.trimmed().toLongLong();
  if (value > 2147483647LL)
    throw core::Refused("INVALID DATA", "Grid1", "Pelm INVALID DATA", core::NoticeIcon::Critical);
  // A column name cannot be a bound parameter, hence one complete statement for each level.
  tx.exec_params0(level == Level::Min ? "update medicines set min_stk = $2 where mcode = $1"
                                      : "update medicines set max_stk = $2 where mcode = $1",
                  mcode, value);
}

}  // namespace pelm::stock_reports
