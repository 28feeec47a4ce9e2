// The lists of the credit-note windows, read in one go by "Refresh &Lists":
// customers (accounts of the groups under 24), the accounts of ADDITIONS and
// DEDUCTIONS, makers, salesmen and racks, each entry with its code; the
// chosen customer's details; and the products a return may be of.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "stock_in/stock_in_pick.h"

namespace pelm::credit_notes {

struct ListEntry {
  int code = 0;
  QString name;
};

struct NoteLists {
  std::vector<ListEntry> customers, head_accounts, makers, salesmen, racks;
};
NoteLists read_lists(pqxx::transaction_base& tx);

// What the customer-details pop-up shows of a chosen customer: address,
// phone, contact, discount, billing stop, credit limit with the closing
// balance, and city, a line each; with the account's salesman (`sales_man`,
// 0 for none). Nothing when the account row cannot be read.
struct CustomerDetails {
  QStringList lines;
  int salesman = 0;
};
std::optional<CustomerDetails> customer_details(pqxx::transaction_base& tx, int customer);

// The product pick of stock_in::search_products (`typed` its first
// letters, `maker` when above 0), discontinued products too: a customer may
// return goods no longer sold. The stock beside each: the sale
// and free quantities still there in the salable lots (own window: status
// below 6; agent window: 13), and in `eqty` what is left in the lots of
// every status above 5, whoever's trade they are.
std::vector<stock_in::PickRow> return_products(pqxx::transaction_base& tx, const std::string& typed, int maker,
                                               stock_in::Trade trade);

}  // namespace pelm::credit_notes
