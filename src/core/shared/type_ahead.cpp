// Type-ahead in the drop-down lists; see type_ahead.h.
#include "core/shared/type_ahead.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace pelm::core {

QString not_in_list_text(const QString& typed) { return "NOT IN THE LIST: " + typed; }

namespace {

// `text` with each run of blanks as one blank: a name stored with two
// blanks ("CITY  MEDICALS") is found typed with one.
QString one_blank(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (c != ' ' || !out.endsWith(' ')) out += c;
  return out;
}

// The first entry of `box` whose text begins with `typed` (case and doubled
// blanks ignored); -1 when none does or nothing is typed.
int entry_beginning_with(const QComboBox* box, const QString& typed) {
  if (typed.isEmpty()) return -1;
  const QString wanted = one_blank(typed);
  for (int i = 0; i < box->count(); ++i)
    if (one_blank(box->itemText(i)).startsWith(wanted, Qt::CaseInsensitive)) return i;
  return -1;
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

bool enter_key(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The keys and moves that leave a list with its choice made.
bool leaving_key(int key) { return enter_key(key) || key == Qt::Key_Tab || key == Qt::Key_Backtab; }
bool leaving_move(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

// What has been typed into one list, kept on the list.
class Typed : public QObject {
 public:
  explicit Typed(QComboBox* box) : QObject(box), box_(box) {
    setObjectName(kName);
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (choosing_) return;
      // Chosen otherwise (arrows, mouse, the program): the typing starts again.
      text_.clear();
      pending_ = false;
      unmark();
    });
    // A choice the list made itself (arrows, the dropped-down list) is made.
    connect(box, &QComboBox::activated, this, [this] {
      if (!activating_) pending_ = false;
    });
    // Entries taken away or put in (a line added, another product picked):
    // what was typed named none of the old ones, and says nothing of these.
    if (QAbstractItemModel* entries = box->model()) {
      for (auto changed : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::rowsInserted})
        connect(entries, changed, this, &Typed::start_again);
      connect(entries, &QAbstractItemModel::modelReset, this, &Typed::start_again);
    }
  }
  static constexpr const char* kName = "pelm_type_ahead";
  static Typed* of(QComboBox* box) {
    // A plain QObject to Qt (no meta-object of its own): found by its name.
    if (QObject* t = box->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return static_cast<Typed*>(t);
    return new Typed(box);
  }

  void focus_in() { text_.clear(); }

  // The list is left for another field: an entry found by typing is chosen.
  void focus_out(Qt::FocusReason reason) {
    if (leaving_move(reason)) activate();
  }

  // A key pressed in the closed list (`in_popup` false) or in its dropped-down
  // view; true when the key was taken here.
  bool key(const QKeyEvent* e, bool in_popup) {
    if (e->key() == Qt::Key_Backspace) {
      if (text_.isEmpty()) return false;
      text_.chop(1);
      if (text_.isEmpty()) {
        unmark();
        if (in_popup) clear_highlight();
      } else {
        show(entry_beginning_with(box_, text_), in_popup);
      }
      return true;
    }
    if (in_popup && enter_key(e->key()) && !text_.isEmpty() && !box_->view()->currentIndex().isValid()) {
      // Nothing found for what was typed: nothing is chosen.
      show(-1, false);
      text_.clear();
      box_->hidePopup();
      return true;
    }
    if (!in_popup && leaving_key(e->key())) activate();
    if (modifier_alone(e->key())) return false;  // Shift of a capital: the letter comes next
    const QString letters = e->text();
    const bool letter = !letters.isEmpty() && letters.at(0).isPrint() &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!letter) {
      text_.clear();
      return false;
    }
    if (text_.isEmpty() && letters == " ") return false;  // a blank first opens the list
    text_ += letters;
    show(entry_beginning_with(box_, text_), in_popup);
    return true;
  }

 private:
  void start_again() {
    if (choosing_) return;
    text_.clear();
    pending_ = false;
    unmark();
  }

  // The entry `index` found for the typed text, or none (-1).
  void show(int index, bool in_popup) {
    if (in_popup) {
      if (index < 0) return clear_highlight();
      box_->view()->setCurrentIndex(box_->model()->index(index, box_->modelColumn(), box_->rootModelIndex()));
      return;
    }
    // The words are put up before the choice goes and taken down after an
    // entry is chosen: a list without a choice shows them.
    if (index < 0) mark();
    if (box_->currentIndex() != index) {
      choosing_ = true;
      box_->setCurrentIndex(index);
      choosing_ = false;
      pending_ = index >= 0;
    }
    if (index >= 0) unmark();
  }

  void clear_highlight() {
    QAbstractItemView* view = box_->view();
    view->clearSelection();
    view->setCurrentIndex(QModelIndex());
  }

  // Sends `activated` for an entry found by typing, once.
  void activate() {
    if (!pending_) return;
    pending_ = false;
    const int index = box_->currentIndex();
    if (index < 0) return;
    QPointer<QComboBox> box(box_);
    activating_ = true;
    emit box_->activated(index);
    if (box) emit box->textActivated(box->itemText(index));
    if (box) activating_ = false;
  }

  // The list shows that what was typed names none of its entries.
  void mark() {
    if (!marked_) {
      marked_ = true;
      placeholder_ = box_->placeholderText();
      placeholder_colour_ = box_->palette().color(QPalette::PlaceholderText);
    }
    QPalette p = box_->palette();
    p.setColor(QPalette::PlaceholderText, Qt::red);
    box_->setPalette(p);
    box_->setPlaceholderText(not_in_list_text(text_));
  }
  void unmark() {
    if (!marked_) return;
    marked_ = false;
    // A list without a choice whose placeholder is emptied chooses its first
    // entry: it is left a blank one instead.
    box_->setPlaceholderText(placeholder_.isEmpty() && box_->currentIndex() < 0 ? QStringLiteral(" ") : placeholder_);
    QPalette p = box_->palette();
    p.setColor(QPalette::PlaceholderText, placeholder_colour_);
    box_->setPalette(p);
  }

  QComboBox* box_;
  QString text_;
  bool choosing_ = false;
  bool pending_ = false;     // an entry found by typing, not yet sent as activated
  bool activating_ = false;
  bool marked_ = false;
  QString placeholder_;      // the list's own, while it says "NOT IN THE LIST"
  QColor placeholder_colour_;
};

// The list whose dropped-down view `w` is, if it is one.
QComboBox* list_of_view(QObject* w) {
  auto* view = qobject_cast<QAbstractItemView*>(w);
  if (!view) return nullptr;
  for (QWidget* p = view->parentWidget(); p; p = p->parentWidget())
    if (auto* box = qobject_cast<QComboBox*>(p)) return box->view() == view ? box : nullptr;
  return nullptr;
}

// A list the clerk types into, left with a text: the entry of that text is
// chosen (`exact_too`; Enter leaves that to the list itself), and a text
// that names no entry leaves none chosen, the text kept as typed. The entry
// chosen before never stays behind another name.
void settle_typed_text(QComboBox* box, bool exact_too) {
  const int current = box->currentIndex();
  const QString text = box->currentText();
  if (current >= 0 && box->itemText(current).compare(text, Qt::CaseInsensitive) == 0) return;
  if (const int exact = text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString); exact >= 0) {
    if (!exact_too) return;
    box->setCurrentIndex(exact);
    emit box->activated(exact);
    emit box->textActivated(box->itemText(exact));
    return;
  }
  if (current < 0) return;
  QLineEdit* edit = box->lineEdit();
  const int caret = edit ? edit->cursorPosition() : 0;
  box->setCurrentIndex(-1);
  box->setEditText(text);
  if (edit) edit->setCursorPosition(caret);
}

// An editor of a grid's cell: the grid commits and closes it itself.
bool in_item_view(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(p)) return true;
  return false;
}

class TypeAhead : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
    if (auto* box = qobject_cast<QComboBox*>(watched); box && box->isEditable()) {
      if (in_item_view(box)) return false;
      if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (leaving_key(key)) settle_typed_text(box, !enter_key(key));
      } else if (type == QEvent::FocusOut && leaving_move(static_cast<QFocusEvent*>(event)->reason())) {
        settle_typed_text(box, true);
      }
      return false;
    }
    if (auto* box = qobject_cast<QComboBox*>(watched); box && !box->isEditable()) {
      if (type == QEvent::FocusIn) {
        Typed::of(box)->focus_in();
        return false;
      }
      if (type == QEvent::FocusOut) {
        Typed::of(box)->focus_out(static_cast<QFocusEvent*>(event)->reason());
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
