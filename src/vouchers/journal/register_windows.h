// Makes the journal window `Journal` and the listing `jv_list` known to the
// main window by name (called once at start, before the main window opens).
#pragma once

namespace pelm::vouchers::journal {

void register_windows();

}  // namespace pelm::vouchers::journal
