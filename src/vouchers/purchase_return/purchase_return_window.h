// The purchase-return voucher window `debit_note_vat` (caption "Debit Note -
// VAT"): a supplier, the reference of the note, its amounts by VAT class,
// SAVE, recall by number and DELETE (purchase_return_ops.h).
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <pqxx/pqxx>

#include "vouchers/journal/bill_reference.h"
#include "vouchers/journal/voucher_form.h"
#include "vouchers/purchase_return/purchase_return_ops.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pelm::vouchers::purchase_return {

class PurchaseReturnWindow : public QWidget {
 public:
  explicit PurchaseReturnWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  // Recalls note `vno` as Enter in `txt_vno` does.
  void recall(int vno);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void load_lists();
  void list_bills();
  void recompute_total();
  bool box_left(QLineEdit* box);
  ReturnNote read_note() const;
  void save();
  void remove();
  void clear_note();

  pqxx::connection& conn_;
  forms::DateBox* tex_;
  forms::Calendar* calendar_;  // `Calendar1`
  forms::AccountList* combo_accounts_;
  std::unique_ptr<journal::BillReference> reference_;  // made where its controls stand in the tab order
  std::array<QLineEdit*, kBoxCount> boxes_{};
  std::array<int, kBoxCount> codes_{};  // the recalled rows of the boxes
  QLineEdit *txt_mrp_rtn_tot4_, *txt_mrp_rtn_tot12_, *txt_rtn_tot_, *txt_note_no_, *txt_tag_, *txt_vno_;
  forms::AccountList *combo_rtn_debit_, *combo_rtn_credit_;
  QPushButton *cmd_save_, *command1_;
  bool vno_taken_ = false;
  std::int64_t settled_code_ = 0;  // the bill a recalled note settles
  int settled_vno_ = 0;
};

}  // namespace pelm::vouchers::purchase_return
