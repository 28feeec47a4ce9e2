// The end of a run; see leave_program.h.
#include "leave_program.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/startup/logon.h"

namespace pelm::app {

void leave_program(const QWidget* keep) {
  QList<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != keep && w->testAttribute(Qt::WA_DeleteOnClose)) windows << w;
  // Hidden first: a box left as its window goes reads through the connection.
  for (const auto& w : windows)
    if (w) w->hide();
  QCoreApplication::sendPostedEvents();
  for (const auto& w : windows) delete w.data();  // a window inside another has gone with it
  core::end_session();
}

}  // namespace pelm::app
