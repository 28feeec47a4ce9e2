// Missing open items; see missing_open_items.h.
#include "account_reports/ledgers/missing_open_items.h"

#include "core/shared/text_helpers.h"

namespace pelm::ledgers {

// Finds day-book bills without an open item. One grouped subquery, built for the chosen side,
// feeds two queries: the first asks whether there are bills at all, the second lists those whose
// number is absent from outstandings.
MissingItems missing_open_items(pqxx::transaction_base& tx, OpenItemSide side) {
  // The party column and kind come from code.
  const bool sale = side == OpenItemSide::Receivables;
  const std::string party = sale ? "c_act" : "pur_act";
  const std::string docs = "select vno, max(" + party + ") as party, bill_no from daybok where v_type = $1 and " +
                           party + " > 0 group by vno, c_act, bill_no";
  const std::string kind = sale ? "SR" : "PR";
  MissingItems out;
  // Tells "no bills" from "none missing", which the list alone cannot do; one row is enough for
  // the answer.
  out.any_bills = !tx.exec_params("select 1 from (" + docs + ") d limit 1", kind).empty();
  if (!out.any_bills) return out;
  // The left join keeps a bill whose account no longer exists; an inner join would silently drop
  // it.
  for (const auto& row : tx.exec_params("select d.vno, upper(coalesce(a.name, '')), d.bill_no from (" + docs +
                                 ") d left join ledger_acts a on a.code = d.party "
                                 "where not exists (select 1 from outstandings o where o.vno = d.vno) "
                                 "order by d.vno, d.bill_no",
                                        kind))
    out.missing.push_back({row[0].as<int>(), core::qtext(row[1]), core::qtext(row[2])});
  return out;
}

QString up_to_date_text(OpenItemSide side) {
  return side == OpenItemSide::Receivables ? "OUTSTANDING RECORDS FOR RECEIVABLES ARE UP TO DATE"
                                           : "OUTSTANDING RECORDS FOR PAYABLES ARE UP TO DATE";
}

}  // namespace pelm::ledgers
