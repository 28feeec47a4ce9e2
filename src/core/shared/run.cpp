// Showing an operation's outcome; see run.h.
#include "core/shared/run.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "core/shared/date_box.h"
#include "core/shared/db_failure.h"
#include "core/shared/field_mark.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"

namespace pelm::core {

namespace {

// Keeps a marked box in the focus colour until the focus leaves it, then
// gives it back the colours it had (the window's own focus handling, which
// runs after this, then paints it as it paints a box left).
class FieldMark : public QObject {
 public:
  explicit FieldMark(QWidget* field) : QObject(field), field_(field), before_(field->palette()) {
    setObjectName("field_mark");
    field->installEventFilter(this);
    paint_focus(field, true);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::FocusOut) {
      // A message box or a menu over the window is no leaving of the box.
      if (focus_moved_on(event)) {
        field_->removeEventFilter(this);
        field_->setPalette(before_);
        if (auto* combo = qobject_cast<QComboBox*>(field_); combo && combo->lineEdit())
          combo->lineEdit()->setPalette(before_);
        deleteLater();
      }
    }
    return false;
  }

 private:
  QWidget* field_;
  QPalette before_;
};

}  // namespace

void mark_field(QWidget* field) {
  if (!field) return;
  if (qobject_cast<DateBox*>(field)) field->setEnabled(true);  // a refused date is typed again
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
  // Buttons and grids show their focus their own way.
  const bool box = qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                   qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QListWidget*>(field);
  if (box && !field->findChild<QObject*>("field_mark", Qt::FindDirectChildrenOnly)) new FieldMark(field);
}

void focus_field(QWidget* window, const QString& name) {
  if (!window || name.isEmpty()) return;
  mark_field(window->objectName() == name ? window : window->findChild<QWidget*>(name));
}

void refuse_at(QWidget* field, const Message& message) {
  show_message(message, field ? field->window() : nullptr);
  mark_field(field);
}

void refuse_at(QWidget* field, const QString& title, const QString& text) {
  refuse_at(field, Message{title, text, Icon::Information, Buttons::Ok, {}});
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

void show_failure(QWidget* window, const QString& what, const std::exception& e) { show_db_failure(e, what, window); }

}  // namespace pelm::core
