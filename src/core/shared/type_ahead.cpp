// Type-ahead in the drop-down lists; see type_ahead.h.
#include "core/shared/type_ahead.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace pelm::core {

namespace {

// The first entry of `box` whose text begins with `typed` (case ignored);
// -1 when none does or nothing is typed.
int entry_beginning_with(const QComboBox* box, const QString& typed) {
  return typed.isEmpty() ? -1 : box->findText(typed, Qt::MatchStartsWith);
}

// Shift, Ctrl and the other keys that only change the next key.
bool modifier_alone(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
      return true;
    default:
      return false;
  }
}

// What has been typed into one list, kept on the list.
class Typed : public QObject {
 public:
  explicit Typed(QComboBox* box) : QObject(box), box_(box) {
    setObjectName(kName);
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (!choosing_) text_.clear();
    });
  }
  static constexpr const char* kName = "pelm_type_ahead";
  static Typed* of(QComboBox* box) {
    // A plain QObject to Qt (no meta-object of its own): found by its name.
    if (QObject* t = box->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return static_cast<Typed*>(t);
    return new Typed(box);
  }

  void clear() { text_.clear(); }

  // A key pressed in the closed list (`in_popup` false) or in its dropped-down
  // view; true when the key was a letter of the typed text.
  bool key(const QKeyEvent* e, bool in_popup) {
    if (e->key() == Qt::Key_Backspace) {
      if (text_.isEmpty()) return false;
      text_.chop(1);
      if (!text_.isEmpty()) show(entry_beginning_with(box_, text_), in_popup);
      return true;
    }
    if (modifier_alone(e->key())) return false;  // Shift of a capital: the letter comes next
    const QString letters = e->text();
    const bool letter = !letters.isEmpty() && letters.at(0).isPrint() &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!letter) {
      text_.clear();
      return false;
    }
    if (text_.isEmpty() && letters == " ") return false;  // a blank first opens the list
    const int found = entry_beginning_with(box_, text_ + letters);
    if (found >= 0) {
      text_ += letters;
      show(found, in_popup);
    }
    return true;
  }

 private:
  void show(int index, bool in_popup) {
    if (index < 0) return;
    if (in_popup) {
      QAbstractItemView* view = box_->view();
      view->setCurrentIndex(box_->model()->index(index, box_->modelColumn(), box_->rootModelIndex()));
      return;
    }
    if (box_->currentIndex() == index) return;
    choosing_ = true;
    box_->setCurrentIndex(index);
    choosing_ = false;
  }

  QComboBox* box_;
  QString text_;
  bool choosing_ = false;
};

// The list whose dropped-down view `w` is, if it is one.
QComboBox* list_of_view(QObject* w) {
  auto* view = qobject_cast<QAbstractItemView*>(w);
  if (!view) return nullptr;
  for (QWidget* p = view->parentWidget(); p; p = p->parentWidget())
    if (auto* box = qobject_cast<QComboBox*>(p)) return box->view() == view ? box : nullptr;
  return nullptr;
}

class TypeAhead : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn) return false;
    if (auto* box = qobject_cast<QComboBox*>(watched); box && !box->isEditable()) {
      if (type == QEvent::FocusIn) {
        Typed::of(box)->clear();
        return false;
      }
      return Typed::of(box)->key(static_cast<QKeyEvent*>(event), false);
    }
    if (type != QEvent::KeyPress) return false;
    if (QComboBox* box = list_of_view(watched); box && !box->isEditable())
      return Typed::of(box)->key(static_cast<QKeyEvent*>(event), true);
    return false;
  }
};

}  // namespace

void type_ahead_in_every_list() {
  static QPointer<TypeAhead> installed;
  if (installed || !qApp) return;
  installed = new TypeAhead;
  installed->setParent(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace pelm::core
