// Makes the sale voucher window `Sale_vouch` known to the main window by name.
#pragma once

namespace pelm::vouchers::sale_voucher {

void register_windows();

}  // namespace pelm::vouchers::sale_voucher
