// Opening a voucher from a ledger line (a double click in the interactive
// ledger). The ledger looks up the entry window of the line's voucher type,
// opens it by name through the main window's window registry and calls it
// directly through this interface; the windows never write into each
// other's controls.
//
// What a voucher entry window does to be opened from the ledger:
//
//   class ReceiptWindow : public QWidget, public pelm::core::OpensVouchers {
//     bool holds_voucher() const override { return g1->rowCount() > 1; }
//     bool open_voucher(const QString& v_type, int vno) override { ...load...; return found; }
//   };
//   WindowRegistry::register_window("Receipts", ...);
//
// A header of interfaces only: voucher windows include it without linking
// the accounts reports.
#pragma once

#include <QString>
#include <optional>

#include "core/shared/opens_vouchers.h"

namespace pelm::ledgers {

using OpensVouchers = core::OpensVouchers;

// The entry window of a voucher type that the ledger opens: "RV" Receipts,
// "PV" payments, "CE" contra, "JV" Journal, "DN" debit. Other types (credit
// notes, sales, purchases, year-end transfers) are not opened.
struct VoucherWindowName {
  QString name;     // registered window name
  QString caption;  // for the "not available" window
};
std::optional<VoucherWindowName> voucher_window_for(const QString& v_type);

}  // namespace pelm::ledgers
