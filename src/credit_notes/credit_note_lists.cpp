// The lists of the credit-note windows; see credit_note_lists.h.
#include "credit_notes/credit_note_lists.h"

#include "core/shared/pick_lists.h"
#include "core/shared/text_helpers.h"
#include "purchase/purchase_lists.h"

namespace pelm::credit_notes {
namespace {

std::vector<ListEntry> from(const core::PickList& list) {
  std::vector<ListEntry> out;
  for (const auto& e : list) out.push_back({e.code, e.name});
  return out;
}
std::vector<ListEntry> from(const std::vector<purchase::ListEntry>& list) {
  std::vector<ListEntry> out;
  for (const auto& e : list) out.push_back({e.code, core::qtext(e.name)});
  return out;
}

}  // namespace

NoteLists read_lists(pqxx::transaction_base& tx) {
  NoteLists l;
  core::AccountChoice customers;
  customers.parents = {core::kCustomersGroup};
  customers.capitals = true;
  l.customers = from(core::account_list(tx, customers));
  l.head_accounts = from(purchase::head_account_list(tx));
  l.makers = from(core::maker_list(tx));
  l.racks = from(purchase::rack_list(tx));
  for (const auto& r : tx.exec("select code, name from salesman order by name, code"))
    l.salesmen.push_back({r[0].as<int>(), core::qtext(r[1])});
  return l;
}

std::optional<int> customer_salesman(pqxx::transaction_base& tx, int customer) {
  const auto r = tx.exec_params("select coalesce(sales_man, 0) from ledger_acts where code = $1", customer);
  if (r.empty()) return std::nullopt;
  return r[0][0].as<int>();
}

}  // namespace pelm::credit_notes
