// The keys every window of the program shares, whatever builds its fields:
// Enter moves on to the next field of the tab order (a push button it
// presses; from an option button it moves past the button's group, the
// choice kept), Escape closes the window; a field that uses Enter or Escape
// itself (a multi-line box, an open list) keeps it. Inside the main window
// Alt+letter presses the active window's button of that access key, when
// the button is in view, before the main menu's item of the same letter
// opens; Ctrl+F4 closes the active window. The master and the settings
// windows build their field behaviour (colours, help line) on these.
#pragma once

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QMdiArea;
class QWidget;

namespace pelm::core {

// The field that has the focus is light cyan; the others are white.
inline const QColor kFocusColour{128, 255, 255};
void paint_focus(QWidget* field, bool focused);

// Enter in `field`: presses it when it is a push button, else moves the
// focus on as Tab would (from an option button past the others of its group).
void enter_moves_on(QWidget* field);

// A FocusOut `event` that took the focus to another field: not to a
// drop-down or a menu, nor to a message box, another window or program.
bool focus_moved_on(const QEvent* event);

// Enter and Tab move through `fields` in this order (null ones left out);
// a field not named keeps its place in the window's order.
void set_enter_order(std::initializer_list<QWidget*> fields);
void set_enter_order(const std::vector<QWidget*>& fields);

// What a window asks of its keys beyond the shared ones.
struct FormKeyOptions {
  bool escape_closes = true;   // Escape closes the window (else the window's own use of it)
  bool paint_focus = false;    // the field with the focus light cyan, a text box's text selected
  QSet<QString> own_enter;     // fields (objectName) that use Enter themselves
  bool lists_move_on = false;  // Enter in a one-column list moves on (a grid keeps its Enter)
};

// Watches `window` (owned by it) for the Enter and Escape that none of its
// fields used, and paints the focus where the window asks for it. The one
// key and focus handler of the windows.
class FormKeys : public QObject {
 public:
  explicit FormKeys(QWidget* window, FormKeyOptions options = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focus_moved(QWidget* from, QWidget* to);
  QWidget* window_;
  FormKeyOptions options_;
};

// A read-only box never takes the focus (but one of stop_at_read_only_box
// below): Tab and Enter pass it, a click leaves the focus where it was, and
// a window opening does not start in it. It follows the box as it is locked
// and opened again. Installed once on the application by the main window and
// the window kit; later calls do nothing.
void pass_read_only_boxes();

// A read-only box that its window's Enter order stops at all the same (a
// figure worked out from the boxes before it, shown to the clerk on the way):
// it keeps taking the focus while locked.
void stop_at_read_only_box(QWidget* box);

// Installed on the application by the main window (owned by `area`).
class MnemonicPriority : public QObject {
 public:
  explicit MnemonicPriority(QMdiArea* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractButton* button_for(QObject* receiver, const QKeyEvent* key) const;
  QMdiArea* area_;
};

// Ctrl+F4 closes the active window of the main window, as its frame's close
// button does (a window that refuses to close says so and stays), whatever
// field of it has the focus. Installed on the application by the main
// window (owned by `area`).
class CloseKey : public QObject {
 public:
  explicit CloseKey(QMdiArea* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMdiArea* area_;
};

}  // namespace pelm::core
