// The VAT reports' windows, registered with the main window by name.
#pragma once

namespace pelm::vat_reports {

// `sal_reg` (menu item "VAT Reports").
void register_windows();

}  // namespace pelm::vat_reports
