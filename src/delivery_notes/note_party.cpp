/*
 * Two plain lookups on the caller's transaction, each answering 0 when nothing is found.
 */
#include "delivery_notes/note_party.h"

namespace pelm::delivery {

int default_delivery_boy(pqxx::transaction_base& tx, int account) {
  auto r = tx.exec_params("select coalesce(del_boy, 0) from ledger_acts where code = $1", account);
  return r.empty() ? 0 : r[0][0].as<int>();
}

int note_number(pqxx::transaction_base& tx, int vno) {
  if (vno <= 0) return 0;
  // The aggregate returns one row even without matches, so exec_params1 holds.
  return tx.exec_params1("select coalesce(max(dn_no), 0) from bills where vno = $1", vno)[0].as<int>();
}

}  // namespace pelm::delivery
