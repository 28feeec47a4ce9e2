// The lists of the credit-note windows, read in one go by "&Refresh Lists":
// customers (accounts of the groups under 24), the accounts of ADDITIONS and
// DEDUCTIONS, makers, salesmen and racks, each entry with its code.
#pragma once

#include <QString>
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

// The salesman of a customer's account (`sales_man`, 0 for none); nothing
// when the account row cannot be read.
std::optional<int> customer_salesman(pqxx::transaction_base& tx, int customer);

}  // namespace pelm::credit_notes
