// Showing an operation's outcome; see run.h.
#include "core/shared/run.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "core/shared/date_box.h"
#include "core/shared/db_failure.h"
#include "core/shared/messages.h"

namespace pelm::core {

void focus_field(QWidget* window, const QString& name) {
  if (!window || name.isEmpty()) return;
  auto* target = window->objectName() == name ? window : window->findChild<QWidget*>(name);
  if (!target) return;
  if (qobject_cast<DateBox*>(target)) target->setEnabled(true);  // a refused date is typed again
  target->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->selectAll();
  else if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
}

void show_notice(QWidget* window, const Notice& notice, QLabel* help_line) {
  if (!notice.text.isEmpty()) {
    if (notice.icon == NoticeIcon::HelpLine && help_line) {
      help_line->setText(notice.text);
    } else {
      const Icon icon = notice.icon == NoticeIcon::Critical ? Icon::Critical
                        : notice.icon == NoticeIcon::None   ? Icon::None
                                                            : Icon::Information;
      show_message({notice.title, notice.text, icon, Buttons::Ok, notice.details}, window);
    }
  }
  focus_field(window, notice.focus);
}

void show_read_failure(QWidget* window, const QString& what, const std::exception& e) {
  const db::DbError error = db::to_db_error(e, (what + " COULD NOT BE READ.").toStdString());
  if (error.connection_lost()) {
    show_db_failure(e, what, window);
    return;
  }
  load_failed(what, e, window);
}

void show_failure(QWidget* window, const QString& what, const std::exception& e) { show_db_failure(e, what, window); }

}  // namespace pelm::core
