// The About window; see print_windows.h.
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/startup/logon.h"
#include "core/shared/messages.h"
#include "core/print/print_windows.h"

namespace pelm::core {

// No key handler is needed for Escape, which QDialog itself turns into closing.
AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("pelm");
  setWindowTitle("About Pelm");
  setModal(true);
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  auto* layout = new QVBoxLayout(this);
  auto* picture = label("Image1", "");
  // windowIcon falls back to the application's icon when the dialog has none of its own; without
  // either, the picture stays empty.
  picture->setPixmap(windowIcon().pixmap(48, 48));
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(label("lblTitle", " Pelm  for Wholesale Medical Distributors"));
  layout->addWidget(label("lblVersion", "For Windows Server 2003 and Windows xp"));
  layout->addWidget(label("lblEscape", "Press Escape to Close"));
  auto* sys_info = new QPushButton("Sys Info", this);
  sys_info->setObjectName("Command1");
  connect(sys_info, &QPushButton::clicked, this, &AboutWindow::start_sys_info);
  layout->addWidget(sys_info, 0, Qt::AlignRight);
}

// The desktop's system information program, the first one installed.
void AboutWindow::start_sys_info() {
  // Tried in this order along the search path. A program that is found but does not start lets the
  // loop go on: with hardinfo missing, gnome-system-monitor is tried next. Being detached, the
  // program keeps running after this one ends.
  for (const char* program : {"hardinfo", "gnome-system-monitor", "ksysguard", "xfce4-taskmanager"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (!path.isEmpty() && QProcess::startDetached(path, {})) return;
  }
  // Reached when none of the programs was found and started.
  show_message({kAppTitle, "System Information Is Unavailable At This Time", Icon::None, Buttons::Ok, {}}, this);
}

}  // namespace pelm::core
