// The keys that go from one open window of the main window to another, as
// in any program with windows inside one main window:
//   Ctrl+F6 / Ctrl+Shift+F6   the next / the previous window, in the order
//                             the windows were opened, round and round;
//   Ctrl+Tab / Ctrl+Shift+Tab the window used before; with Ctrl held, each
//                             further Tab goes one window further back in
//                             the order they were last used (Shift: forward),
//                             through every open window, and letting go of
//                             Ctrl ends the walk.
// Whatever field has the focus. Installed on the application by the main
// window (owned by `area`).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;

namespace pelm::core {

class WindowCycleKeys : public QObject {
 public:
  explicit WindowCycleKeys(QMdiArea* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void walk(int step);  // Ctrl+Tab: `step` windows on along the walk
  QMdiArea* area_;
  QList<QPointer<QMdiSubWindow>> walk_;  // the walk's windows, the one in use at its start first
  int at_ = 0;
};

}  // namespace pelm::core
