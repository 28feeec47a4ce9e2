// The one pick list of the windows: a list of accounts, parties, groups or
// makers filled from an operation of pick_lists.h, each entry's data its
// code; no entry chosen after filling. The window asks for the chosen code
// (0 when none) and chooses by code. Typing chooses by the whole typed
// name, blanks included (type_ahead.h), as in every list of the program.
#pragma once

#include <QComboBox>

#include "core/shared/pick_lists.h"

namespace pelm::core {

class Picker : public QComboBox {
 public:
  explicit Picker(const QString& name, QWidget* parent = nullptr);
  // The entries, in their order; none chosen. Signals are held while filling.
  void fill(const PickList& entries);
  int code() const;        // 0 with no entry chosen
  void choose(int code);   // no entry when no entry has `code`
  void clear_choice() { setCurrentIndex(-1); }
};

// Fills any list box with `entries` (data: the code), keeping what it holds
// before them (an "ALL" entry ...); none chosen.
void fill_list(QComboBox* box, const PickList& entries);

}  // namespace pelm::core
