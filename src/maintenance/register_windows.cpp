/*
 * Builds what the backup and restore windows need and registers how to make them. Both contexts
 * take the server from the log-on state, the owner role's password from the secrets file beside
 * the program, and the starting folder from first_folder. duplicate_request uses restore_context
 * too, so a change of role or server there also reaches the duplicate.
 */
#include "maintenance/register_windows.h"

#include <QDir>

#include "core/mainwindow/periodic_backup.h"
#include "core/mainwindow/window_registry.h"
#include "core/startup/logon_state.h"
#include "platform/system/app_paths.h"
#include "platform/system/server_settings.h"
#include "maintenance/year_window.h"

namespace pelm::maintenance {
namespace {
constexpr const char* kOwnerRole = "SYSTEM";

// The folder of the Configuration window, where this run's backups go; else
// the embedded server's backups; else the user's own folder.
QString first_folder() {
  // A chosen folder that no longer exists is passed over, so the windows do not start in a missing
  // place.
  if (const QString chosen = core::backup_window_folder(); !chosen.isEmpty() && QDir(chosen).exists()) return chosen;
  if (const auto* embedded = sys::embedded_server()) {
    const QString dir = QString::fromStdString(embedded->backup_dir.string());
    if (QDir(dir).exists()) return dir;
  }
  return QDir::homePath();
}
}  // namespace

BackupContext backup_context() {
  const auto& state = core::logon_state();
  const auto secrets = sys::Secrets::load(sys::beside_program("8.3txt"));
  return {.data_file = state.data_file,
          .source = {.server = state.server, .role = kOwnerRole, .password = secrets.role_password(kOwnerRole)},
          .start_folder = first_folder()};
}

RestoreContext restore_context() {
  const auto& state = core::logon_state();
  const auto secrets = sys::Secrets::load(sys::beside_program("8.3txt"));
  return {.server = {.host = state.server.host, .port = state.server.port, .role = kOwnerRole,
                     .password = secrets.role_password(kOwnerRole)},
          .start_folder = first_folder()};
}

void register_windows() {
  // The context is built inside the lambda, so it reflects the log-on state when the window is
  // made, not when it is registered.
  core::WindowRegistry::register_window("backup", [] { return new BackupWindow(backup_context()); });
  core::WindowRegistry::register_window("restore", [] { return new RestoreWindow(restore_context()); });
  register_year_window();
}

}  // namespace pelm::maintenance
