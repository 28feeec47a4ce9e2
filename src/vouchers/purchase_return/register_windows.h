// Makes the purchase-return voucher window `debit_note_vat` known to the
// main window by name.
#pragma once

namespace pelm::vouchers::purchase_return {

void register_windows();

}  // namespace pelm::vouchers::purchase_return
