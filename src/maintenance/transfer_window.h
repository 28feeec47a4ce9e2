// The small dialog `transfer_ask` in which a one-off transfer of the
// service tools asks for what it needs: the folder of the CSV exports, its
// dates, the months to move expiry dates and the first new numbers, as the
// transfer uses them (the rest are hidden).
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "maintenance/transfer_ops.h"

class QLineEdit;
class QSpinBox;

namespace pelm::core {
class DateBox;
}

namespace pelm::maintenance {

class TransferDialog : public QDialog {
  Q_OBJECT
 public:
  TransferDialog(Transfer transfer, const TransferInput& suggested, QWidget* parent = nullptr);
  TransferInput input() const;

 private:
  QLineEdit* folder_ = nullptr;
  core::DateBox* date_ = nullptr;
  core::DateBox* expiry_ = nullptr;
  QSpinBox* months_ = nullptr;
  QSpinBox* first_account_ = nullptr;
  QSpinBox* first_maker_ = nullptr;
  QSpinBox* first_product_ = nullptr;
};

// What a transfer needs besides the data file itself.
bool needs_folder(Transfer t);
bool asks_anything(Transfer t);

// Asks through the dialog; nothing when the user cancels. Tests install
// their own answer.
using TransferAsker = std::function<std::optional<TransferInput>(Transfer, const TransferInput& suggested)>;
void set_transfer_asker(TransferAsker asker);
std::optional<TransferInput> ask_transfer_input(Transfer t, const TransferInput& suggested, QWidget* parent);

}  // namespace pelm::maintenance
