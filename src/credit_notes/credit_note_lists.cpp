// The lists of the credit-note windows; see credit_note_lists.h.
#include "credit_notes/credit_note_lists.h"

#include "core/shared/money_text.h"
#include "core/shared/pick_lists.h"
#include "core/shared/text_helpers.h"
#include "purchase/purchase_lists.h"
#include "stock_out/customers.h"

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

std::optional<CustomerDetails> customer_details(pqxx::transaction_base& tx, int customer) {
  const auto c = sale::read_customer(tx, customer);
  if (!c) return std::nullopt;
  // The captions as they are, the account's texts in capitals; a credit
  // balance keeps its minus sign.
  QStringList lines{c->addr1.toUpper(), c->addr2.toUpper(), "Phone No : " + c->phone.toUpper(),
                    "Contact Name : " + c->contact.toUpper(), "Discount : " + core::percent_text(c->discount)};
  if (c->stop_billing) lines << "WARNING : BILLING STOPPED";
  lines << "Credit Limit : " + core::money_text(c->credit_limit) +
               (c->closing_balance > Money{} ? " Closing Balance = Dr: " : " Closing Balance = Cr: ") +
               core::money_text(c->closing_balance);
  lines << "City : " + c->city.toUpper();
  return CustomerDetails{.lines = lines, .salesman = c->salesman};
}

std::vector<stock_in::PickRow> return_products(pqxx::transaction_base& tx, const std::string& typed, int maker,
                                               stock_in::Trade trade) {
  const std::string salable = trade == stock_in::Trade::Agent ? "i.stk_status = 13" : "i.stk_status < 6";
  auto stock = [](const std::string& sum, const std::string& where) {
    return "(select nullif(sum(" + sum + "), 0) from inventory i where i.mcode = m.mcode and " + where + ")";
  };
  const std::string sql = "select upper(m.mname) as name, m.packing, " + stock("i.a_sqty", salable) + " as sqty, " +
                          stock("i.a_fqty", salable) + " as fqty, " + stock("i.a_sqty + i.a_fqty", "i.stk_status > 5") +
                          " as eqty, m.mcode, coalesce(m.box, 0) as box, upper(f.man_name) as maker, "
                          "coalesce(m.exp_app, 1) as exp_app "
                          "from medicines m join manufactures f on m.manufacturer = f.man_code "
                          "where upper(m.mname) like $1 escape '\\' and ($2 = 0 or f.man_code = $2)";
  const std::string pattern = stock_in::begins_with_pattern(core::std_text(core::qtext(typed).toUpper()));
  std::vector<stock_in::PickRow> out;
  for (const auto& r : tx.exec_params(sql, pattern, maker)) {
    stock_in::PickRow p;
    p.name = r["name"].c_str();
    p.packing = r["packing"].c_str();
    auto quantity = [&r](const char* column) {
      return r[column].is_null() ? std::optional<long>() : std::optional<long>(r[column].as<long>());
    };
    p.sqty = quantity("sqty");
    p.fqty = quantity("fqty");
    p.eqty = quantity("eqty");
    p.mcode = r["mcode"].as<int>();
    p.box = r["box"].as<int>();
    p.maker = r["maker"].c_str();
    p.exp_app = r["exp_app"].as<int>();
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace pelm::credit_notes
