#include "maintenance/service_access.h"

#include "core/settings/settings_notice.h"

namespace pelm::maintenance {

void require_administrator(pqxx::transaction_base& tx) {
  // A null item asks for user 1; the server reads the role from the session.
  if (!tx.exec1("select public.pelm_caller_may(null)")[0].as<bool>())
    throw core::Refused(core::settings::permission_denied());
}

long admin_change(pqxx::transaction_base& tx, const std::string& sql) {
  require_administrator(tx);
  return static_cast<long>(tx.exec(sql).affected_rows());
}

}  // namespace pelm::maintenance
