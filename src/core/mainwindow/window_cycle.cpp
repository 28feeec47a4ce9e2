// Keys between the open windows; see window_cycle.h.
#include "core/mainwindow/window_cycle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace pelm::core {

WindowCycleKeys::WindowCycleKeys(QMdiArea* area) : QObject(area), area_(area) { qApp->installEventFilter(this); }

void WindowCycleKeys::walk(int step) {
  if (walk_.isEmpty()) {
    // The order of last use, the window in use first; a window opened
    // during the walk is left out of it.
    const QList<QMdiSubWindow*> used = area_->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = used.rbegin(); it != used.rend(); ++it) walk_.append(*it);
    at_ = 0;
  }
  const auto n = static_cast<int>(walk_.size());
  for (int tried = 0; tried < n; ++tried) {
    at_ = ((at_ + step) % n + n) % n;
    QMdiSubWindow* next = walk_[at_];
    if (next && next->isVisible()) {
      area_->setActiveSubWindow(next);
      return;
    }
  }
}

bool WindowCycleKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::KeyRelease) {
    if (key->key() == Qt::Key_Control) walk_.clear();  // letting go of Ctrl ends the walk
    return false;
  }
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                         Qt::MetaModifier);
  const bool ctrl = mods == Qt::ControlModifier;
  const bool ctrl_shift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  const bool f6 = key->key() == Qt::Key_F6 && (ctrl || ctrl_shift);
  const bool tab = (key->key() == Qt::Key_Tab && ctrl) || (key->key() == Qt::Key_Backtab && (ctrl || ctrl_shift)) ||
                   (key->key() == Qt::Key_Tab && ctrl_shift);
  if (!f6 && !tab) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != area_->window() || area_->subWindowList().isEmpty()) return false;
  if (type == QEvent::ShortcutOverride) {
    // Taken from the shortcuts: it comes back as a key press.
    event->accept();
    return true;
  }
  const bool back = ctrl_shift || key->key() == Qt::Key_Backtab;
  if (f6) {
    walk_.clear();
    if (back) area_->activatePreviousSubWindow();
    else area_->activateNextSubWindow();
  } else {
    walk(back ? -1 : 1);
  }
  return true;
}

}  // namespace pelm::core
