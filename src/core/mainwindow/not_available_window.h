// The small window that a menu item opens while the window it stands for is
// not built yet. It carries the name of that window as its objectName, so it
// is found, brought forward and replaced like the real one.
#pragma once

#include <QWidget>

namespace pelm::core {

class NotAvailableWindow : public QWidget {
  Q_OBJECT
 public:
  // window_name: the objectName of the window it stands for; caption: what
  // the user chose (the menu item's caption).
  NotAvailableWindow(const QString& window_name, const QString& caption, QWidget* parent = nullptr);

  static QString text_for(const QString& caption);
};

}  // namespace pelm::core
