// The four default narrations of receipt and payment vouchers (`narrations`,
// slots 1/2 receipts cash/other with VTYPE "RV", 20/21 payments with "PV"),
// edited by the window `vouc_def`. Saving needs the right to "Voucher Defaults".
#pragma once

#include <QString>
#include <pqxx/pqxx>

#include "core/settings/settings_notice.h"

namespace pelm::core::settings {

struct Narrations {
  QString rv_cash, rv_other, pv_cash, pv_other;  // slots 1, 2, 20, 21
};

// Slots without a row read empty.
Narrations load_narrations(pqxx::connection& conn);

// Saves slots 1 and 2 (receipts) or 20 and 21 (payments), untrimmed, adding
// a row for a slot that has none.
Outcome save_receipt_narrations(pqxx::connection& conn, int actor, const QString& cash, const QString& other);
Outcome save_payment_narrations(pqxx::connection& conn, int actor, const QString& cash, const QString& other);

}  // namespace pelm::core::settings
