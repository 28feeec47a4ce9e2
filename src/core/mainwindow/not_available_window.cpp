#include "core/mainwindow/not_available_window.h"
#include "core/shared/window_frame.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelm::core {

NotAvailableWindow::NotAvailableWindow(const QString& window_name, const QString& caption, QWidget* parent)
    : QWidget(parent) {
  setObjectName(window_name);
  // A dynamic property can be read through any QObject pointer, without a cast to this class.
  setProperty("pelm_not_available", true);
  QString plain = caption;
  // Every '&' is dropped, so a menu caption "&Stock" is shown as "Stock".
  plain.remove('&');
  setWindowTitle(plain);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(text_for(plain), this);
  label->setObjectName("lbl_not_available");
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* close_button = new QPushButton("Close", this);
  close_button->setObjectName("cmd_close");
  connect(close_button, &QPushButton::clicked, this, [this] {
    // Inside the main window the frame around this window is what closes.
    close_window(this);
  });
  layout->addWidget(close_button, 0, Qt::AlignRight);
  resize(360, 120);
}

QString NotAvailableWindow::text_for(const QString& caption) {
  return "\"" + caption + "\" is not available yet in this version of Pelm.";
}

}  // namespace pelm::core
