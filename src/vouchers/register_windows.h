// Registration of the voucher windows with the main window's registry:
// `Receipts`, `payments`, `contra`, `credit`, `debit` and `v_print`.
#pragma once

namespace pelm::vouchers {

void register_windows();

}  // namespace pelm::vouchers
