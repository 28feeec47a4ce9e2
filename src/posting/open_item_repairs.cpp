/*
 * Corrects single columns of existing `outstandings` rows in the caller's transaction, without
 * adding or deleting any.
 */
#include "posting/open_item_repairs.h"

namespace pelm::posting {

long relink_receipt_items(pqxx::transaction_base& tx) {
  return static_cast<long>(tx.exec("update outstandings o set adj_no = d.adj1 from daybok d "
                                   "where d.v_type = 'RV' and d.vno = o.vno and d.sl_no = o.sl_no "
                                   "and o.adj_no <> d.adj1")
                               .affected_rows());
}

// The amount travels as text with two decimals and is cast by the server; a code that matches no
// item changes nothing and raises no error here.
void set_billed_amount(pqxx::transaction_base& tx, int code, bool sale, Money amount) {
  tx.exec_params(sale ? "update outstandings set ori_dr_amt = $1::numeric where code = $2"
                      : "update outstandings set ori_cr_amt = $1::numeric where code = $2",
                 amount.to_string(2), code);
}

}  // namespace pelm::posting
