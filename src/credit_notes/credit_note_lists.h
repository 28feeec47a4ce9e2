// The lists of the credit-note windows, read in one go by "&Refresh Lists":
// customers (accounts of the groups under 24), the accounts of ADDITIONS and
// DEDUCTIONS, makers, salesmen and racks, each entry with its code.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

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

}  // namespace pelm::credit_notes
