// The sale voucher window `Sale_vouch` (caption "SALE VOUCHER"): a bill's
// totals typed by head and posted by SAVE (sale_voucher_ops.h), the
// customer's details, and the pending-bills grid `g4` with its ADJ and
// LIST marks.
#pragma once

#include <QWidget>
#include <array>
#include <pqxx/pqxx>

#include "vouchers/journal/voucher_form.h"
#include "vouchers/sale_voucher/sale_voucher_ops.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::vouchers::sale_voucher {

class SaleVoucherWindow : public QWidget {
 public:
  explicit SaleVoucherWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  // The columns of `g4`.
  enum PendingColumn { RefNo, Date, DueDate, Amount, Adjust, VType, Vno, List, PendingColumns };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void load_lists();
  void customer_chosen();
  bool date_left(forms::DateBox* box);
  void fill_pending();
  void pending_clicked(int row, int column);
  void recompute_figures();
  SaleVoucher read_sheet() const;
  void save();
  void print();
  void clear_sheet();

  pqxx::connection& conn_;
  forms::AccountList* combo_accounts_;
  QRadioButton *cash_, *credit_;
  QLineEdit *txt_bill_no_, *txt_days_, *txt_transporter_, *txt_lrno_, *txt_tag_, *txt_vno_;
  forms::DateBox *tex_, *tex1_, *tex_lrdate_;
  QComboBox *combo_srep_, *combo_mrep_, *combo_del_boy_;
  forms::AccountList *combo_debit_, *combo_credit_;
  std::array<QLineEdit*, kFigureCount> figures_{};
  QLabel *inv_value_, *tot_credits_, *tot_payable_, *err_msg_;
  QTableWidget* g_;
  QTableWidget* g4_;
  QPushButton *cmd_save_, *command1_;
  std::vector<std::int64_t> pending_codes_;  // the open item of each row of g4
  Money credits_;
  // The bill SAVE posted last, which PRINT prints (none before the first SAVE).
  struct Saved {
    int vno = 0;
    bool cash = false;
    int customer = 0;
    QDate bill_date;
  } saved_;
};

}  // namespace pelm::vouchers::sale_voucher
