// Opening the main window after a successful log-on.
#include <QApplication>

#include "core/logon.h"
#include "core/main_window.h"
#include "core/service_commands_ui.h"
#include "core/startup_hooks.h"

namespace pelm::core {

void open_main_window() {
  auto* window = new MainWindow(session_connection());
  window->setAttribute(Qt::WA_DeleteOnClose);
  register_service_commands(*window);
  QObject::connect(window, &MainWindow::leaving, [] { end_session(); });
  window->show();
  window->start();
}

}  // namespace pelm::core
