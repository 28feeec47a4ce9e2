// A window that shows a saved voucher when another window asks it to (a
// double click on a ledger line opens the voucher's own entry window by name
// and hands it the voucher through this interface). The windows call each
// other directly; none writes into another's controls.
#pragma once

#include <QString>

namespace pelm::core {

class OpensVouchers {
 public:
  virtual ~OpensVouchers() = default;
  // A voucher is being entered or shown: the caller leaves the window alone.
  virtual bool holds_voucher() const = 0;
  // Loads voucher `vno` of type `v_type` for modification, as typing the
  // number into the window's number box would (the window's operations
  // check the right and the month lock); false, after the window's own
  // message, when it could not be loaded.
  virtual bool open_voucher(const QString& v_type, int vno) = 0;
};

}  // namespace pelm::core
