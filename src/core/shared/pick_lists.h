// What the pick lists of the windows offer, read by one operation per kind:
// ledger accounts (every one, or those under given parent groups: 24 the
// customers, 23 the suppliers), ledger groups, makers. Each entry is a code
// and the name shown; the windows put them into a Picker (picker.h).
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <vector>

namespace pelm::core {

struct PickEntry {
  int code = 0;
  QString name;
  bool operator==(const PickEntry&) const = default;
};
using PickList = std::vector<PickEntry>;

inline constexpr int kCustomersGroup = 24;
inline constexpr int kSuppliersGroup = 23;

struct AccountChoice {
  std::vector<int> parents;  // accounts of groups under these parents; empty: every account
  bool posted_only = false;  // only accounts that belong to a group (type > 0)
  bool capitals = false;     // names in capitals
};

// Accounts by name (then code).
PickList account_list(pqxx::transaction_base& tx, const AccountChoice& choice = {});
// Ledger groups by name; `top_only`: the groups that are their own parent.
PickList group_list(pqxx::transaction_base& tx, bool top_only);
// Makers (`manufactures`) by name.
PickList maker_list(pqxx::transaction_base& tx);

}  // namespace pelm::core
