// Quantity conversion of a stock lot; see qty_convert.h.
#include "delivery_notes/qty_convert.h"

#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"

namespace pelm::delivery {

using core::NoticeIcon;
using core::Outcome;
using core::qtext;

core::PickList conversion_products(pqxx::transaction_base& tx) {
  core::PickList out;
  for (const auto& r : tx.exec("select mcode, upper(mname) || ' > ' || packing from medicines order by mname, mcode"))
    out.push_back({r[0].as<int>(), qtext(r[1])});
  return out;
}

// The two quantities are tested as a sum, so a lot with 0 sale and 5 free units is still listed.
core::PickList conversion_lots(pqxx::transaction_base& tx, int mcode) {
  core::PickList out;
  for (const auto& r : tx.exec_params(
           "select code, batch from inventory where a_sqty + a_fqty > 0 and stk_status < 6 and mcode = $1 "
           "order by code",
           mcode))
    out.push_back({r[0].as<int>(), qtext(r[1])});
  return out;
}

// Empty when the lot is gone or its stk_status has reached 6 since the list was read.
std::optional<LotQuantities> lot_quantities(pqxx::transaction_base& tx, int lot) {
  const auto r = tx.exec_params("select a_sqty, a_fqty from inventory where stk_status < 6 and code = $1", lot);
  if (r.empty()) return std::nullopt;
  return LotQuantities{r[0][0].as<long>(), r[0][1].as<long>()};
}

Outcome convert_lot(pqxx::connection& conn, int lot, const Split& shown, const Split& wanted) {
  // Only the split may change: 10+2 to 8+4 passes, 10+2 to 8+5 is refused before the database is
  // used.
  if (shown.sqty + shown.fqty != wanted.sqty + wanted.fqty)
    return Outcome::refused({"", kInvalidQuantityText, NoticeIcon::None, "Text1"});
  try {
    db::with_retry(conn, {5, kConversionFailedText}, [&](pqxx::work& tx) {
      // Differences are subtracted: from 10/2 to 8/4 they are 2 and -2, so t_sqty falls by 2 and
      // t_fqty rises by 2. They cancel out, which keeps the lot's total.
      const auto r = tx.exec_params0(
          "update inventory set t_sqty = t_sqty - $2, t_fqty = t_fqty - $3 where code = $1 and stk_status < 6", lot,
          shown.sqty - wanted.sqty, shown.fqty - wanted.fqty);
      // No row matches once the lot is deleted or its status is 6 or more; throwing makes that a
      // failure instead of a silent success.
      if (r.affected_rows() != 1) throw db::DbError(kConversionFailedText, "the lot is not a salable lot any more");
    });
  } catch (const std::exception& e) {
    auto err = db::to_db_error(e, kConversionFailedText);
    return Outcome::refused({"", qtext(err.user_text()), NoticeIcon::None, "Text1", qtext(err.details())});
  }
  return Outcome::success();
}

}  // namespace pelm::delivery
