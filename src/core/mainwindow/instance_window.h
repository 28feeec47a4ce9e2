// What a numbered document window (an instance of Invoice, delivery,
// debit_note ...) implements to learn that the main window opened it or
// brought it forward again: the window registry calls reopened() each time,
// after it has set the instance variable of its kind and the window's
// `lbl_active` label (kept for display). A window that is not an
// InstanceWindow only sees its label change.
#pragma once

namespace pelm::core {

// Who asked for the instance: the menu (or its key), the start-up recovery
// of the user's unsaved lines, or an instance label ("1" to "6") of an open
// document window.
enum class InstanceOpener { Menu, Recovery, Switch };

class InstanceWindow {
 public:
  virtual ~InstanceWindow() = default;
  // `instance` is the window's number; called on the first opening too.
  virtual void reopened(int instance, InstanceOpener opener) = 0;
};

}  // namespace pelm::core
