// The shared keys of the windows; see form_keys.h.
#include "core/shared/form_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QListView>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include "core/shared/type_ahead.h"
#include "core/shared/window_frame.h"

namespace pelm::core {

void paint_focus(QWidget* field, bool focused) {
  const QColor colour = focused ? kFocusColour : QColor(Qt::white);
  QPalette p = field->palette();
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::Button, colour);
  field->setPalette(p);
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) combo->lineEdit()->setPalette(p);
}

namespace {

// An option button of the same group as `option` (the options that exclude
// each other), which Enter passes over as one stop.
bool same_group(const QWidget* w, const QRadioButton* option) {
  auto* other = qobject_cast<const QRadioButton*>(w);
  if (!other || other == option) return other == option;
  if (option->group()) return other->group() == option->group();
  return option->autoExclusive() && other->autoExclusive() && other->parentWidget() == option->parentWidget();
}

void tab_from(QWidget* field) {
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(field, &tab);
}

}  // namespace

void enter_moves_on(QWidget* field) {
  // A push button is pressed; an option button or a check box keeps its
  // state and the focus moves on, as from a box.
  auto* button = qobject_cast<QAbstractButton*>(field);
  if (button && !qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button)) {
    button->click();
    return;
  }
  QWidget* window = field->window();
  tab_from(field);
  auto* option = qobject_cast<QRadioButton*>(field);
  if (!option) return;
  // Tab may stop at the group's other options: the focus goes on to the
  // first field after the group (bounded, should every field be an option).
  for (int i = 0; i < 64; ++i) {
    QWidget* now = window->focusWidget();
    if (!now || now == field || !same_group(now, option)) return;
    tab_from(now);
  }
}

namespace {

bool read_only_box(const QWidget* w) {
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->isReadOnly();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->isReadOnly();
  return false;
}

// The focus policy a box had before it was locked, kept on the box.
constexpr const char* kTabPolicy = "pelm_tab_focus_policy";
// Set on a read-only box that is a stop of its window's Enter order.
constexpr const char* kReadOnlyStop = "pelm_read_only_stop";

class ReadOnlyBoxes : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::Polish)
      if (auto* box = qobject_cast<QWidget*>(watched)) follow(box);
    return false;
  }

 private:
  static void follow(QWidget* box) {
    if (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QAbstractSpinBox*>(box)) return;
    if (read_only_box(box) && !box->property(kReadOnlyStop).toBool()) {
      if (box->focusPolicy() == Qt::NoFocus) return;
      box->setProperty(kTabPolicy, static_cast<int>(box->focusPolicy()));
      box->setFocusPolicy(Qt::NoFocus);
    } else if (const QVariant was = box->property(kTabPolicy); was.isValid()) {
      box->setFocusPolicy(static_cast<Qt::FocusPolicy>(was.toInt()));
      box->setProperty(kTabPolicy, QVariant());
    }
  }
};

}  // namespace

void pass_read_only_boxes() {
  static ReadOnlyBoxes* installed = nullptr;
  if (installed) return;
  installed = new ReadOnlyBoxes;
  installed->setParent(qApp);
  qApp->installEventFilter(installed);
  // Boxes made before: those shown already are followed now, the others when first shown.
  for (QWidget* w : QApplication::allWidgets()) {
    if (!w->isVisible()) continue;
    QEvent follow(QEvent::ReadOnlyChange);
    QCoreApplication::sendEvent(w, &follow);
  }
}

void stop_at_read_only_box(QWidget* box) {
  box->setProperty(kReadOnlyStop, true);
  QEvent follow(QEvent::ReadOnlyChange);  // a box locked before gets its focus back
  QCoreApplication::sendEvent(box, &follow);
}

bool focus_moved_on(const QEvent* event) {
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void set_enter_order(std::initializer_list<QWidget*> fields) { set_enter_order(std::vector<QWidget*>(fields)); }

void set_enter_order(const std::vector<QWidget*>& fields) {
  QWidget* before = nullptr;
  for (QWidget* field : fields) {
    if (!field) continue;
    if (before) QWidget::setTabOrder(before, field);
    before = field;
  }
}

FormKeys::FormKeys(QWidget* window, FormKeyOptions options)
    : QObject(window), window_(window), options_(std::move(options)) {
  pass_read_only_boxes();
  type_ahead_in_every_list();
  window->installEventFilter(this);
  if (options_.paint_focus)
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) { focus_moved(from, to); });
}

namespace {

// Buttons and grids keep their own look when they have the focus.
bool painted(const QWidget* field) {
  return !qobject_cast<const QAbstractButton*>(field) && !qobject_cast<const QTableView*>(field);
}

}  // namespace

void FormKeys::focus_moved(QWidget* from, QWidget* to) {
  if (from && from != window_ && window_->isAncestorOf(from) && painted(from)) paint_focus(from, false);
  if (!to || to == window_ || !window_->isAncestorOf(to) || !painted(to)) return;
  paint_focus(to, true);
  if (auto* edit = qobject_cast<QLineEdit*>(to)) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
}

// The window sees a key only when the field that had it let it pass.
bool FormKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == window_ || !window_->isAncestorOf(focus)) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Grids, lists and multi-line boxes have their own use of Enter.
      if (options_.own_enter.contains(focus->objectName())) return false;
      if (qobject_cast<QAbstractItemView*>(focus) && !(options_.lists_move_on && qobject_cast<QListView*>(focus)))
        return false;
      if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)) return false;
      enter_moves_on(focus);
      return true;
    case Qt::Key_Escape:
      if (!options_.escape_closes) return false;
      close_window(window_);
      return true;
    default: return false;
  }
}

MnemonicPriority::MnemonicPriority(QMdiArea* area) : QObject(area), area_(area) {
  qApp->installEventFilter(this);
}

QAbstractButton* MnemonicPriority::button_for(QObject* receiver, const QKeyEvent* key) const {
  if (key->modifiers() != Qt::AltModifier) return nullptr;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return nullptr;
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget || widget->window() != area_->window()) return nullptr;
  QWidget* window = framed_window(area_->activeSubWindow());
  if (!window) return nullptr;
  const QKeySequence pressed(key->keyCombination());
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // A button scrolled out of its frame, or hidden, leaves the letter to the menu.
    if (!b->isVisible() || !b->isEnabled() || b->visibleRegion().isEmpty()) continue;
    if (QKeySequence::mnemonic(b->text()) == pressed) return b;
  }
  return nullptr;
}

bool MnemonicPriority::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  QAbstractButton* button = button_for(watched, key);
  if (!button) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // Taken from the shortcuts (the menu bar's access keys): it comes back as a key press.
    event->accept();
    return true;
  }
  button->setFocus(Qt::ShortcutFocusReason);
  button->click();
  return true;
}

CloseKey::CloseKey(QMdiArea* area) : QObject(area), area_(area) { qApp->installEventFilter(this); }

bool CloseKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::ControlModifier) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != area_->window()) return false;
  QWidget* window = framed_window(area_->activeSubWindow());
  if (!window) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // Taken from the shortcuts: it comes back as a key press.
    event->accept();
    return true;
  }
  // The window is asked: one holding unsaved lines says so and stays.
  close_window(window);
  return true;
}

}  // namespace pelm::core
