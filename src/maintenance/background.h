// Runs a long operation (a dump, a restore) on a worker thread and hands its
// result back to a window on the window's own thread; nothing is delivered
// to a window that has gone in the meantime.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <thread>

namespace pelm::maintenance {

template <typename Result>
void run_in_background(QObject* owner, std::function<Result()> work, std::function<void(Result)> then) {
  QPointer<QObject> guard(owner);
  std::thread([guard, work = std::move(work), then = std::move(then)] {
    Result result = work();
    if (!guard) return;
    QMetaObject::invokeMethod(guard.data(), [guard, then, result] {
      if (guard) then(result);
    }, Qt::QueuedConnection);
  }).detach();
}

// Calls `fn` on the owner's thread (progress from a worker).
inline void on_window_thread(QObject* owner, std::function<void()> fn) {
  QPointer<QObject> guard(owner);
  QMetaObject::invokeMethod(owner, [guard, fn] {
    if (guard) fn();
  }, Qt::QueuedConnection);
}

}  // namespace pelm::maintenance
