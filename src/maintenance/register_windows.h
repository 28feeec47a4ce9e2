// Registration of the backup and restore windows with the main window's
// registry (the menu item "Back Up", leaving the program, and the start-up
// window's buttons open them by name).
#pragma once

#include "maintenance/backup_window.h"
#include "maintenance/restore_window.h"

namespace pelm::maintenance {

// What the windows work with, from the log-on state and the settings: the
// role that owns data files (SYSTEM) with its password, the server, and the
// folder shown first (the embedded server's backups folder, else home).
BackupContext backup_context();
RestoreContext restore_context();

void register_windows();

}  // namespace pelm::maintenance
