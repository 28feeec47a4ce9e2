/*
 * Draws voucher numbers from a counter and line numbers from the day book, both in the caller's
 * transaction.
 */
#include "vouchers/voucher_numbering.h"
#include "platform/db/advisory.h"

#include "schema/counters.h"

namespace pelm::vouchers {

std::int32_t take_voucher_number(pqxx::transaction_base& tx) {
  return static_cast<std::int32_t>(schema::take_number(tx, schema::Counter::Vno));
}

std::int32_t next_line_number(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type) {
  tx.exec_params(db::kNamedXactLock, "pelm.voucher." + v_type, vno);
  // A largest sl_no of 4 gives 5; a voucher without rows gives 1.
  return tx
      .exec_params1("select coalesce(max(sl_no), 0) + 1 from daybok where vno = $1 and v_type = $2", vno, v_type)[0]
      .as<std::int32_t>();
}

}  // namespace pelm::vouchers
