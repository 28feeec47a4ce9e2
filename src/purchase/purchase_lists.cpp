// The lists of the purchase windows; see purchase_lists.h.
#include "purchase/purchase_lists.h"

namespace pelm::purchase {

namespace {
// Reads by position, so each query must select the code first and the name second. A null name
// becomes an empty text, while a null code throws.
std::vector<ListEntry> entries(const pqxx::result& r) {
  std::vector<ListEntry> out;
  out.reserve(r.size());
  for (const auto& row : r) out.push_back({row[1].c_str(), row[0].as<int>()});
  return out;
}
}  // namespace

std::vector<ListEntry> supplier_list(pqxx::transaction_base& tx) {
  // Sorting uses the name as stored, not the upper-case text that is shown.
  return entries(tx.exec("select a.code, upper(a.name) from ledger_acts a join ledger_grps g on a.type = g.code "
                         "where g.parent = 23 order by a.name"));
}

std::vector<ListEntry> head_account_list(pqxx::transaction_base& tx) {
  // The group type is matched whatever its case, and account codes up to 100 are left out.
  return entries(tx.exec("select a.code, upper(a.name) from ledger_acts a join ledger_grps g on a.type = g.code "
                         "where a.code > 100 and upper(g.p_type) in ('INCOME', 'EXPENSE') order by a.name"));
}

std::vector<ListEntry> manufacturer_list(pqxx::transaction_base& tx) {
  return entries(tx.exec("select man_code, upper(man_name) from manufactures order by man_name"));
}

std::vector<ListEntry> rack_list(pqxx::transaction_base& tx) {
  // Without an order by, the server may return the racks in any order.
  return entries(tx.exec("select code, name from rak"));
}

PurchaseLists purchase_lists(pqxx::transaction_base& tx) {
  PurchaseLists l;
  l.suppliers = supplier_list(tx);
  // Lists not yet read look the same as empty ones, so a caller must test them in this order to
  // name the right one.
  if (l.suppliers.empty()) return l;
  l.accounts = head_account_list(tx);
  if (l.accounts.empty()) return l;
  l.makers = manufacturer_list(tx);
  if (l.makers.empty()) return l;
  l.racks = rack_list(tx);
  return l;
}

}  // namespace pelm::purchase
