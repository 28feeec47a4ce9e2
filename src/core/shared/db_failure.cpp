// Reporting a failure of database work; see db_failure.h.
#include "core/shared/db_failure.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/startup/logon.h"
#include "core/shared/messages.h"
#include "core/shared/read_failure.h"
#include "platform/db/db_error.h"

namespace pelm::core {

void show_db_failure(const std::exception& e, const QString& failure_text, QWidget* parent) {
  // A save tells a lock not had in its own words (with_retry's DbError);
  // one that comes as the server's own error was met by a read (every save
  // runs in with_retry), which read nothing.
  const bool read_held = !dynamic_cast<const db::DbError*>(&e) && db::is_lock_held(e);
  db::DbError error = db::to_db_error(e, failure_text.toStdString());
  if (read_held) error = db::DbError(db::kReadHeldText, error.details(), error.sqlstate());
  fail("Pelm : ERROR", QString::fromStdString(error.user_text()), QString::fromStdString(error.details()), parent);
  // The operation itself may have found the session taken while finding
  // its lost connection again.
  if (error.user_text() != kSessionTakenText) {
    if (!error.connection_lost()) return;
    const auto notice = restore_session();
    if (!notice) return;
    fail(notice->title, notice->text, notice->details, parent);
    if (notice->text != kSessionTakenText) return;
  }
  QPointer<QWidget> top = parent ? parent->window() : QApplication::activeWindow();
  if (top) QTimer::singleShot(0, top, [top] {
      if (top) top->close();
    });
}

void show_read_failure(QWidget* window, const QString& title, const QString& text, const std::exception& e) {
  if (db::to_db_error(e, text.toStdString()).connection_lost()) {
    show_db_failure(e, text, window);
    return;
  }
  const Notice told = read_failure(title, text, e);
  fail(told.title, told.text, told.details, window);
}

}  // namespace pelm::core
