// Opening the main window after a successful log-on.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "core/startup/logon.h"
#include "core/mainwindow/main_window.h"
#include "core/mainwindow/service_commands_ui.h"
#include "core/settings/cust_options.h"
#include "core/startup/startup_hooks.h"

namespace pelm::core {

void open_main_window() {
  // The options row is read into memory once per log-on; its windows refresh
  // the copy when they save.
  if (auto* session = session_connection()) load_cust_options(*session);
  auto* window = new MainWindow(session_connection());
  window->setAttribute(Qt::WA_DeleteOnClose);
  register_service_commands(*window);
  QObject::connect(window, &MainWindow::leaving, [] {
    on_session_taken(nullptr);
    end_session();
  });
  // A lost connection found again after this user logged on elsewhere: the
  // operation says so, then the session ends with its window.
  on_session_taken([target = QPointer<MainWindow>(window)] {
    if (target) QTimer::singleShot(0, target.data(), [target] {
        if (target) target->close();
      });
  });
  // The windows are laid out for a screen of 1024 x 768: the main window
  // fills the screen it opens on, so that they have that room.
  window->showMaximized();
  window->start();
  window->start_table_maintenance(take_maintenance_connection());
}

}  // namespace pelm::core
