// Makes the purchase windows known to the main window by their names
// (`purchase`, `purchase_CA`). Called once at start, before the main window
// opens; the windows then use the logged-on user's connection. The main
// window's start-up recovery opens them by these names when the user left
// unsaved purchase lines, and they load the lines themselves.
#pragma once

namespace pelm::purchase {

void register_windows();

}  // namespace pelm::purchase
