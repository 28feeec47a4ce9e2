/*
 * Reads and writes four texts in numbered slots of `narrations`. Loading fills one struct from
 * whichever slots have rows; saving goes through save_pair, which writes the two slots of one
 * voucher type in a single transaction, so they change together or not at all.
 */
#include "core/settings/narrations.h"
#include "platform/db/retry.h"


namespace pelm::core::settings {

namespace {

constexpr const char* kRightsItem = "mmv_def";

void save_slot(pqxx::transaction_base& tx, int slot, const char* vtype, const QString& memo) {
  const std::string text = memo.toStdString();
  auto r = tx.exec_params("update narrations set memo = $1, vtype = $2 where count = $3", text, vtype, slot);
  // No row updated means the slot is new. Two savers could both get here for one slot, which is
  // why save_pair locks the table first.
  if (r.affected_rows() == 0)
    tx.exec_params("insert into narrations (count, memo, vtype) values ($1, $2, $3)", slot, text, vtype);
}

Outcome save_pair(pqxx::connection& conn, int actor, int first, int second, const char* vtype, const QString& a,
                  const QString& b) {
  const Notice failed{"Pelm", "NARRATIONS NOT SAVED. TRY AGAIN.", NoticeIcon::Critical, {}, {}};
  return change_settings(conn, 5, failed, [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, kRightsItem)) return Outcome::refused(permission_denied());
    // This mode shuts out other writers until the transaction ends, while plain reads go on. It
    // follows the check of the right, so a refused user never holds it.
    tx.exec("lock table narrations in share row exclusive mode");
    save_slot(tx, first, vtype, a);
    save_slot(tx, second, vtype, b);
    return Outcome::success();
  });
}

}  // namespace

Narrations load_narrations(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  Narrations n;
  for (const auto& row : tx.exec("select count, memo from narrations where count in (1, 2, 20, 21) order by count")) {
    // A null memo reads as an empty text instead of throwing.
    const QString memo = QString::fromStdString(row[1].as<std::string>(""));
    switch (row[0].as<int>()) {
      case 1: n.rv_cash = memo; break;
      case 2: n.rv_other = memo; break;
      case 20: n.pv_cash = memo; break;
      case 21: n.pv_other = memo; break;
    }
  }
  return n;
}

Outcome save_receipt_narrations(pqxx::connection& conn, int actor, const QString& cash, const QString& other) {
  return save_pair(conn, actor, 1, 2, "RV", cash, other);
}

Outcome save_payment_narrations(pqxx::connection& conn, int actor, const QString& cash, const QString& other) {
  return save_pair(conn, actor, 20, 21, "PV", cash, other);
}

}  // namespace pelm::core::settings
