// Registers the opening stock windows `opening` and `opening_CA` with the
// main window's registry, so that the menu items "Opening Stock" (F7) and
// "Opening Stock CA" open them.
#pragma once

namespace pelm::opening_stock {

void register_windows();

}  // namespace pelm::opening_stock
