// The gate of the service tools: every tool's operation first asks the
// server whether the connected role is the administrator (user 1, or the
// program's superuser role), inside the transaction that does the work, so
// a clerk is refused whatever the window showed him.
//
// A tool is a check that lists what it finds and a repair that changes it:
// admin_list and admin_change are the two halves, each behind the gate.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

namespace pelm::maintenance {

// Throws core::Refused with the "PERMISSION DENIED" notice for any other role.
void require_administrator(pqxx::transaction_base& tx);

// The rows of `sql`, each made into an entry by `entry`, for the
// administrator only; `args` are bound as $1, $2 ...
template <typename Entry, typename... Args>
auto admin_list(pqxx::transaction_base& tx, const std::string& sql, Entry entry, const Args&... args) {
  require_administrator(tx);
  std::vector<decltype(entry(std::declval<const pqxx::row&>()))> out;
  for (const auto& r : tx.exec_params(sql, args...)) out.push_back(entry(r));
  return out;
}

// Runs the change `sql` for the administrator only; the number of rows it
// changed.
long admin_change(pqxx::transaction_base& tx, const std::string& sql);

}  // namespace pelm::maintenance
