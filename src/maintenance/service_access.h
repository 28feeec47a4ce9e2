// The gate of the service tools: every tool's operation first asks the
// server whether the connected role is the administrator (user 1, or the
// program's superuser role), inside the transaction that does the work, so
// a clerk is refused whatever the window showed him.
#pragma once

#include <pqxx/pqxx>

namespace pelm::maintenance {

// Throws core::Refused with the "PERMISSION DENIED" notice for any other role.
void require_administrator(pqxx::transaction_base& tx);

}  // namespace pelm::maintenance
