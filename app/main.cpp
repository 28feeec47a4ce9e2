// pelm: the program. Starts the embedded database server when no server is
// configured, then shows the start-up window.
#include <QApplication>
#include <iostream>

#include "all_windows.h"
#include "core/startup/welcome_window.h"
#include "leave_program.h"
#include "platform/system/app_paths.h"
#include "start_program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pelm");
  const auto settings_dir = pelm::sys::beside_program("8.3txt");

  // The windows each subsystem offers to the main window's menu.
  pelm::app::register_all_windows();

  // The workstation's own server, when no server is configured.
  const pelm::app::ProgramStart start = pelm::app::start_program(settings_dir);

  pelm::core::WelcomeWindow welcome(settings_dir, pelm::sys::Secrets::load(settings_dir), start.data_folders);
  welcome.show();
  const int code = app.exec();
  pelm::app::leave_program(&welcome);
  if (start.embedded && pelm::app::stop_embedded_server_if_idle(*start.embedded))
    std::cout << "Stopped the database server of this workstation." << std::endl;
  return code;
}
