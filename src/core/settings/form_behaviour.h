// What every settings window does with keys and focus: Enter moves to the
// next control (on a button it presses the button), Escape closes the
// window, a field that takes the focus selects its text, turns light cyan
// and shows its help text in the window's help label; leaving it turns it
// white and empties the help label. Also turns a Notice into a message box.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "core/settings/settings_notice.h"
#include "core/shared/form_keys.h"  // kFocusColour

class QLabel;
class QWidget;

namespace pelm::core::settings {


class FormBehaviour : public QObject {
  Q_OBJECT
 public:
  // Watches every input control and button under `window`.
  FormBehaviour(QWidget* window, QLabel* help_label = nullptr);

  void set_help(QWidget* control, const QString& text);
  // Called when `control` loses the focus (after the colour is reset).
  void on_leave(QWidget* control, std::function<void()> action);
  // Controls whose help text stays after they are left.
  void keep_help_after(QWidget* control);
  // Controls that stay cyan when left.
  void keep_colour_after(QWidget* control);

  void install(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void close_window();

  QWidget* window_;
  QLabel* help_;
  std::map<QWidget*, QString> help_texts_;
  std::map<QWidget*, std::function<void()>> leave_actions_;
  std::map<QWidget*, bool> keep_help_, keep_colour_;
};

// Sets the field's light cyan (or white) background.
void paint_field(QWidget* control, bool focused);

// Shows the notice (nothing when it has no text).
void show_notice(const Notice& notice, QWidget* parent);

// Focuses the control named in the notice, if there is one under `window`.
void focus_named(QWidget* window, const QString& name);

}  // namespace pelm::core::settings
