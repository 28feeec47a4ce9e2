// The end of a run, however it came: the last window closed (the backup
// window after the main window), or a window that ends the program at once
// (the next year's data file made). The windows still open go, each
// leaving its boxes while the user's connection still serves it, and then
// the connection: nothing of this run is left connected to the server, so
// that the server of a single workstation stops as on a normal exit.
#pragma once

class QWidget;

namespace pelm::app {

// `keep`: a window that is not the run's to delete (main()'s own start-up
// window), or null.
void leave_program(const QWidget* keep);

}  // namespace pelm::app
