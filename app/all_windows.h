// Every window the program's menu and its windows can open, registered with
// the main window's window registry. main() calls it once before the first
// window; the tests that walk every window call it too, so that they see
// exactly the program's windows.
#pragma once

namespace pelm::app {

void register_all_windows();

}  // namespace pelm::app
