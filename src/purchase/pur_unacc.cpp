// Purchases awaiting accounts; see pur_unacc.h.
#include "purchase/pur_unacc.h"

namespace pelm::purchase {

std::vector<PendingPurchase> pending_purchases(pqxx::transaction_base& tx) {
  // The facts of a bill are stamped alike on all its lots; its first lot
  // speaks for it, so a bill is one entry however its lots sort.
  const pqxx::result r = tx.exec(
      "select b.vno, upper(l.name) as name, b.pur_bill_no, b.pur_bill_dt::text, b.vdate::text "
      "from (select distinct on (i.vno) i.vno, i.supcode, i.pur_bill_no, i.pur_bill_dt, i.vdate "
      "      from inventory i "
      "      where i.op = 2 and i.supcode > 0 and i.ca_sale = 0 and i.vno > 0 "
      "        and i.unsaved = 0 and i.modify = 0 "
      "        and not exists (select 1 from daybok d where d.vno = i.vno) "
      "        and not exists (select 1 from inventory u where u.vno = i.vno and (u.unsaved <> 0 or u.modify <> 0)) "
      "      order by i.vno, i.code) b "
      "left join ledger_acts l on l.code = b.supcode "
      "order by b.supcode, b.pur_bill_dt, b.vdate, b.vno");
  std::vector<PendingPurchase> out;
  out.reserve(r.size());
  for (const auto& row : r) {
    PendingPurchase p;
    p.vno = row["vno"].as<int>();
    p.supplier = row["name"].is_null() ? std::string() : row["name"].c_str();
    // The import leaves the default "-" when the supplier's file has no bill number.
    if (std::string no = row["pur_bill_no"].c_str(); no != "-") p.bill_no = no;
    if (!row["pur_bill_dt"].is_null()) p.bill_date = QDate::fromString(row["pur_bill_dt"].c_str(), Qt::ISODate);
    if (!row["vdate"].is_null()) p.ip_date = QDate::fromString(row["vdate"].c_str(), Qt::ISODate);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace pelm::purchase
