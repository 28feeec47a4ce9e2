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

void open_main_window(std::optional<StartReads> reads) {
  // The options row is read into memory once per log-on (start_reads reads
  // it too); its windows refresh the copy when they save. A failure here is
  // met again, and told, where the window's start reads the same row.
  if (auto* session = session_connection(); session && !(reads && reads->read)) {
    try {
      load_cust_options(*session);
    } catch (const std::exception&) {
    }
  }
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
  window->start(std::move(reads));
  window->start_table_maintenance(take_maintenance_connection());
}

}  // namespace pelm::core
