// The lists of the credit-note windows, read in one go by "&Refresh Lists":
// customers (accounts of the groups under 24), the accounts of ADDITIONS and
// DEDUCTIONS, makers, salesmen and racks, each entry with its code.
#pragma once

#include <QString>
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

}  // namespace pelm::credit_notes
