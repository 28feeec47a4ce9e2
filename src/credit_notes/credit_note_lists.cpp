// The lists of the credit-note windows; see credit_note_lists.h.
#include "credit_notes/credit_note_lists.h"

#include "core/shared/money_text.h"
#include "core/shared/pick_lists.h"
#include "core/shared/text_helpers.h"
#include "purchase/purchase_lists.h"
#include "stock_out/customers.h"

namespace pelm::credit_notes {
namespace {

// Both overloads bring the lists to this module's ListEntry and keep their order; this one copies
// the names unchanged.
std::vector<ListEntry> from(const core::PickList& list) {
  std::vector<ListEntry> out;
  for (const auto& e : list) out.push_back({e.code, e.name});
  return out;
}
// The purchase lists hold their names in another text type, so each goes through qtext.
std::vector<ListEntry> from(const std::vector<purchase::ListEntry>& list) {
  std::vector<ListEntry> out;
  for (const auto& e : list) out.push_back({e.code, core::qtext(e.name)});
  return out;
}

}  // namespace

// All lists are read in the caller's transaction. Customers, makers and racks come through shared
// readers, and salesmen are queried here directly.
NoteLists read_lists(pqxx::transaction_base& tx) {
  NoteLists l;
  core::AccountChoice customers;
  customers.parents = {core::kCustomersGroup};
  customers.capitals = true;
  l.customers = from(core::account_list(tx, customers));
  l.head_accounts = from(purchase::head_account_list(tx));
  l.makers = from(core::maker_list(tx));
  l.racks = from(purchase::rack_list(tx));
  // The code breaks ties, so salesmen of the same name keep a fixed order between refreshes.
  for (const auto& r : tx.exec("select code, name from salesman order by name, code"))
    l.salesmen.push_back({r[0].as<int>(), core::qtext(r[1])});
  return l;
}

std::optional<CustomerDetails> customer_details(pqxx::transaction_base& tx, int customer) {
  // No customer row gives nullopt, which the caller can tell from a customer whose texts are
  // merely empty.
  const auto c = sale::read_customer(tx, customer);
  if (!c) return std::nullopt;
  // The captions as they are, the account's texts in capitals; a credit
  // balance keeps its minus sign.
  QStringList lines{c->addr1.toUpper(), c->addr2.toUpper(), "Phone No : " + c->phone.toUpper(),
                    "Contact Name : " + c->contact.toUpper(), "Discount : " + core::percent_text(c->discount)};
  // Added only when billing is stopped, so the lines after it have no fixed position in the list.
  if (c->stop_billing) lines << "WARNING : BILLING STOPPED";
  lines << "Credit Limit : " + core::money_text(c->credit_limit) +
               (c->closing_balance > Money{} ? " Closing Balance = Dr: " : " Closing Balance = Cr: ") +
               core::money_text(c->closing_balance);
  lines << "City : " + c->city.toUpper();
  return CustomerDetails{.lines = lines, .salesman = c->salesman};
}

std::vector<stock_in::PickRow> return_products(pqxx::transaction_base& tx, const std::string& typed, int maker,
                                               stock_in::Trade trade) {
  // Fixes two choices of the shared search for returns: discontinued products are listed, and the
  // other stock counts lots of any trade.
  return stock_in::search_products(tx, typed, maker, trade, stock_in::Discontinued::Listed,
                                   stock_in::OtherStock::AnyTrade);
}

}  // namespace pelm::credit_notes
