// Shared SQL pieces of the master operations; see master_sql.h.
#include "masters/master_sql.h"

#include "core/settings/settings_notice.h"
#include "platform/db/advisory.h"
#include "platform/db/db_error.h"

namespace pelm::masters {

void lock_master(pqxx::work& tx, const std::string& table, int key) {
  // An advisory lock of the transaction: a second workstation saving into the
  // same master waits here, then sees the first one's committed row in its
  // duplicate test and its highest key.
  tx.exec_params(db::kNamedXactLock, "pelm.masters." + table, key);
}

long next_key(pqxx::work& tx, const std::string& table, const std::string& key) {
  return tx.exec("select coalesce(max(" + key + "), 0) + 1 from " + table)[0][0].as<long>();
}

std::optional<Refusal> first_reference(pqxx::transaction_base& tx, const std::string& table, const std::string& key,
                                       const std::string& name, const std::vector<Reference>& refs, int code) {
  for (const auto& ref : refs) {
    const std::string value =
        ref.by_name ? "(select " + name + " from " + table + " where " + key + " = $1)" : std::string("$1");
    auto r = tx.exec_params("select 1 from " + ref.table + " where " + ref.column + " = " + value + " limit 1", code);
    if (!r.empty()) return Refusal{"Pelm : REGRET", ref.message, Severity::Information, Field::List};
  }
  return std::nullopt;
}

namespace {
constexpr const char* kDenied = "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.";

bool allowed(pqxx::transaction_base& tx, std::initializer_list<std::string_view> items) {
  for (auto item : items)
    if (core::settings::connection_may_use_item(tx, item)) return true;
  return false;
}
}  // namespace

std::optional<Refusal> refuse_without_right(pqxx::transaction_base& tx, std::initializer_list<std::string_view> items) {
  if (allowed(tx, items)) return std::nullopt;
  return Refusal{"Pelm : PERMISSION DENIED.", kDenied, Severity::Critical, Field::None};
}

void require_right(pqxx::transaction_base& tx, std::initializer_list<std::string_view> items) {
  if (!allowed(tx, items)) throw db::DbError(kDenied, "the user may not use " + std::string(*items.begin()), "42501");
}

}  // namespace pelm::masters
