// pelm: the program. Starts the embedded database server when no server is
// configured, then shows the start-up window.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <optional>

#include "all_windows.h"
#include "core/shared/messages.h"
#include "core/startup/welcome_window.h"
#include "embedded_server.h"
#include "leave_program.h"
#include "platform/system/app_paths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pelm");
  const auto settings_dir = pelm::sys::beside_program("8.3txt");

  // The windows each subsystem offers to the main window's menu.
  pelm::app::register_all_windows();

  int data_folders = 0;
  std::optional<pelm::app::EmbeddedServer> embedded;
  if (pelm::app::embedded_mode(settings_dir)) {
    try {
      embedded = pelm::app::start_embedded_server(settings_dir,
                                                  [](const std::string& line) { std::cout << line << std::endl; });
      data_folders = 1;
    } catch (const std::exception& e) {
      pelm::core::fail("Pelm : CRITICAL ERROR", "THE DATABASE SERVER OF THIS WORKSTATION COULD NOT BE STARTED.",
                       QString::fromStdString(e.what()));
    }
  } else {
    std::error_code ec;
    data_folders = std::filesystem::exists(pelm::app::default_data_dir(), ec) ? 1 : 0;
  }

  pelm::core::WelcomeWindow welcome(settings_dir, pelm::sys::Secrets::load(settings_dir), data_folders);
  welcome.show();
  const int code = app.exec();
  pelm::app::leave_program(&welcome);
  if (embedded && pelm::app::stop_embedded_server_if_idle(*embedded))
    std::cout << "Stopped the database server of this workstation." << std::endl;
  return code;
}
