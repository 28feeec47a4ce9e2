// pelm: the program. Starts the embedded database server when no server is
// configured, then opens the main window.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <iostream>

#include "embedded_server.h"
#include "platform/system/app_paths.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pelm");
  const auto settings_dir = pelm::sys::beside_program("8.3txt");

  QString status;
  try {
    if (pelm::app::embedded_mode(settings_dir)) {
      auto server = pelm::app::start_embedded_server(settings_dir, [](const std::string& line) {
        std::cout << line << std::endl;
      });
      status = QString("Database server %1:%2, data folder %3")
                   .arg(QString::fromStdString(server.address.host))
                   .arg(server.address.port)
                   .arg(QString::fromStdString(server.data_dir.string()));
    } else {
      auto address = pelm::sys::read_server_address(settings_dir);
      status = QString("Database server %1:%2").arg(QString::fromStdString(address.host)).arg(address.port);
    }
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Pelm : CRITICAL ERROR", QString::fromStdString(e.what()));
    return 1;
  }

  QMainWindow window;
  window.setObjectName("welcome");
  window.setWindowTitle("Pelm");
  auto* label = new QLabel(status, &window);
  label->setMargin(24);
  window.setCentralWidget(label);
  window.resize(640, 200);
  window.show();
  return app.exec();
}
