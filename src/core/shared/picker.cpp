// The pick list; see picker.h.
#include "core/shared/picker.h"

#include <QSignalBlocker>

#include "core/shared/type_ahead.h"

namespace pelm::core {

Picker::Picker(const QString& name, QWidget* parent) : QComboBox(parent) {
  setObjectName(name);
  setEditable(false);
  setMinimumContentsLength(24);
  type_ahead_in_every_list();
}

// Clears first because fill_list appends. Signals resume on return, so a window that reacts to the
// choice must refresh itself after filling.
void Picker::fill(const PickList& entries) {
  const QSignalBlocker block(this);
  clear();
  fill_list(this, entries);
}

int Picker::code() const { return currentIndex() < 0 ? 0 : currentData().toInt(); }

// findData gives -1 for an unknown code, which clears the choice.
void Picker::choose(int code) { setCurrentIndex(findData(code)); }

void fill_list(QComboBox* box, const PickList& entries) {
  type_ahead_in_every_list();
  for (const auto& e : entries) box->addItem(e.name, e.code);
  // Qt selects the first item added to an empty box; this undoes it.
  box->setCurrentIndex(-1);
}

}  // namespace pelm::core
