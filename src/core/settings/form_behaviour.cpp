/*
 * Filters the events of a window's fields and buttons so that keys and focus act alike on them.
 * The constructor puts the filter on the controls it finds and on the window itself; eventFilter
 * then consults the maps filled by set_help, on_leave and the two keep_ calls, all keyed by
 * control. It answers true for a key it has dealt with and false to let the control have the
 * event. show_notice and focus_named share no state with the filter.
 */
#include "core/settings/form_behaviour.h"
#include "core/shared/window_frame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"

namespace pelm::core::settings {

namespace {
bool is_field(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}
}  // namespace

void paint_field(QWidget* control, bool focused) { paint_focus(control, focused); }

FormBehaviour::FormBehaviour(QWidget* window, QLabel* help_label) : QObject(window), window_(window), help_(help_label) {
  // findChildren sees the controls that exist now, so a window builds its content before making
  // this object; a control added later needs its own install() call to be painted or to show help.
  for (QWidget* w : window->findChildren<QWidget*>())
    if (is_field(w) || qobject_cast<QAbstractButton*>(w)) install(w);
  window->installEventFilter(this);
  // Enter and Escape in controls made after this.
  new core::FormKeys(window);
}

void FormBehaviour::install(QWidget* control) { control->installEventFilter(this); }
void FormBehaviour::set_help(QWidget* control, const QString& text) { help_texts_[control] = text; }
void FormBehaviour::on_leave(QWidget* control, std::function<void()> action) {
  leave_actions_[control] = std::move(action);
}
void FormBehaviour::keep_help_after(QWidget* control) { keep_help_[control] = true; }
void FormBehaviour::keep_colour_after(QWidget* control) { keep_colour_[control] = true; }

void FormBehaviour::close_window() {
  core::close_window(window_);
}

bool FormBehaviour::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible())
          return false;  // Escape first closes an open list
        close_window();
        return true;
      }
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w != window_) {
        // Multi-line editors keep Enter for a new line.
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return false;
        core::enter_moves_on(w);
        return true;
      }
      return false;
    }
    case QEvent::FocusIn: {
      if (is_field(w)) {
        paint_field(w, true);
        // Queued, so that it runs after the mouse press that may have given the focus; selected at
        // once, the text would lose its selection when that press sets the cursor.
        if (auto* edit = qobject_cast<QLineEdit*>(w)) QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
      }
      if (help_) {
        auto it = help_texts_.find(w);
        if (it != help_texts_.end()) help_->setText(it->second);
      }
      return false;
    }
    case QEvent::FocusOut: {
      if (is_field(w) && !keep_colour_[w]) paint_field(w, false);
      // A control without a help text leaves the label as it is. operator[] gives an unlisted
      // control a false entry, so clearing is the default.
      if (help_ && help_texts_.count(w) && !keep_help_[w]) help_->clear();
      // Comes last, so the action can set the colour or the help label anew; an empty function is
      // skipped because calling it would throw.
      if (auto it = leave_actions_.find(w); it != leave_actions_.end() && it->second) it->second();
      return false;
    }
    default:
      return false;
  }
}

void show_notice(const Notice& notice, QWidget* parent) {
  if (notice.text.isEmpty()) return;
  Message m;
  m.title = notice.title;
  m.text = notice.text;
  m.details = notice.details;
  switch (notice.icon) {
    case NoticeIcon::None: m.icon = Icon::None; break;
    case NoticeIcon::Information: m.icon = Icon::Information; break;
    case NoticeIcon::Critical: m.icon = Icon::Critical; break;
    case NoticeIcon::HelpLine: m.icon = Icon::None; break;
  }
  show_message(m, parent);
}

void focus_named(QWidget* window, const QString& name) {
  // A null name would match the first widget found, whatever it is called.
  if (name.isEmpty()) return;
  if (auto* w = window->findChild<QWidget*>(name); w && w->isEnabled()) w->setFocus();
}

}  // namespace pelm::core::settings
