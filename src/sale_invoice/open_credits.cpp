#include "sale_invoice/open_credits.h"

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::sale {

using core::qtext;

OpenCredit open_credit_of(const pqxx::row& row) {
  OpenCredit c;
  c.code = row[0].as<std::int64_t>();
  c.vno = row[1].as<int>();
  c.sl_no = row[2].as<int>(0);
  c.bill_no = qtext(row[3]);
  c.v_type = qtext(row[4]);
  c.narration = qtext(row[5]);
  c.bill_dt = core::date_of(row[6]);
  c.due_dt = core::date_of(row[7]);
  c.amount = row[8].as<Money>();
  return c;
}

std::vector<OpenCredit> list_open_credits(pqxx::transaction_base& tx, int customer, const QDate& invoice_date,
                                          int ca_sale) {
  std::vector<OpenCredit> out;
  for (const auto& row : tx.exec_params(
           "select code, vno, sl_no, bill_no, v_type, narration, bill_dt, due_dt, cr_amt from outstandings "
           "where ca_sale = $3 and unact = 0 and adj_no = 0 and party_act = $1 and due_dt < $2::date "
           "and not_to_list = 0 and cr_amt > 0 "
           // Taken in a bill, a credit settles it by all it was billed: one
           // partly settled by a voucher is left to vouchers.
           "and cr_amt = ori_cr_amt "
           // A credit note reopened for change is not the bill's to take
           // until it is saved again.
           "and not (v_type = 'CN' and exists (select 1 from inventory i where i.vno = outstandings.vno "
           "and i.op = 3 and i.unsaved <> 0)) "
           "order by due_dt, code",
           customer, core::iso_date(invoice_date.addDays(1)), ca_sale)) {
    out.push_back(open_credit_of(row));
  }
  return out;
}

Money adjusted_total(const std::vector<OpenCredit>& credits, const QDate& invoice_date) {
  Money total;
  for (const auto& c : credits)
    if (c.adjust && !(c.bill_dt.isValid() && invoice_date.isValid() && c.bill_dt > invoice_date)) total += c.amount;
  return total;
}

}  // namespace pelm::sale
