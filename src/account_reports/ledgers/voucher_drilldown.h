// Opening a voucher from a ledger line (a double click in the interactive
// ledger). The ledger looks up the entry window of the line's voucher type,
// opens it by name through the main window's window registry and calls it
// directly through this interface; the windows never write into each
// other's controls.
//
// What a voucher entry window does to be opened from the ledger:
//
//   class ReceiptWindow : public QWidget, public pelm::ledgers::OpensVouchers {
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

namespace pelm::ledgers {

class OpensVouchers {
 public:
  virtual ~OpensVouchers() = default;
  // A voucher is being entered or shown: the ledger leaves the window alone.
  virtual bool holds_voucher() const = 0;
  // Loads voucher `vno` of type `v_type` for modification, as typing the
  // number into the window's number box would; false (after the window's own
  // message) when there is no such voucher.
  virtual bool open_voucher(const QString& v_type, int vno) = 0;
};

// The entry window of a voucher type that the ledger opens: "RV" Receipts,
// "PV" payments, "CE" contra, "JV" Journal, "DN" debit. Other types (credit
// notes, sales, purchases, year-end transfers) are not opened.
struct VoucherWindowName {
  QString name;     // registered window name
  QString caption;  // for the "not available" window
};
std::optional<VoucherWindowName> voucher_window_for(const QString& v_type);

}  // namespace pelm::ledgers
