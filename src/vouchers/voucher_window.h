// The voucher entry window of receipts (`Receipts`), payments (`payments`),
// contra entries (`contra`) and account credit and debit notes (`credit`,
// `debit`): one window configured by its kind. It reads its boxes into the
// operations of voucher_posting / voucher_editing and shows what they
// answer; every line is committed by ADD on its own.
//
// The ledger window opens a voucher here through core::OpensVouchers.
#pragma once

#include <QDate>
#include <QWidget>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/opens_vouchers.h"
#include "vouchers/bill_lists.h"
#include "vouchers/voucher_accounts.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_guards.h"
#include "vouchers/voucher_kinds.h"
#include "vouchers/voucher_posting.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::core {
class Calendar;
class DateBox;
}  // namespace pelm::core

namespace pelm::vouchers {

// The columns of the lines grid `g1`.
enum LineColumn {
  kColAccount, kColAccountCode, kColRef, kColRefCode, kColRecNo, kColChqNo, kColChqDt, kColAmount, kColPosting,
  kColNoAccounts, kColNarration, kColSerial, kColParty, kColSpare1, kColSpare2, kLineColumnCount
};

class VoucherWindow : public QWidget, public core::OpensVouchers {
  Q_OBJECT
 public:
  VoucherWindow(pqxx::connection& conn, VoucherKind kind, Period year, QWidget* parent = nullptr);

  // Loads voucher `vno` as Enter in `txt_vno` does.
  void open_number(int vno);
  int current_vno() const { return cur_vno_; }

  // core::OpensVouchers: the ledger hands over a voucher of this window's kind.
  bool holds_voucher() const override;
  bool open_voucher(const QString& v_type, int vno) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void load_lists();
  void party_chosen();
  void kind_chosen();
  void list_bills();
  void bill_chosen();
  void book_chosen();
  void counter_chosen();
  void narration_entered();
  void add_clicked();
  void auto_adjust_clicked();
  void number_entered();
  void delete_selected_line();
  void date_confirmed();
  void new_voucher();
  void print_clicked(bool pay_in_slip);
  // The number box was emptied without its signal (NEW VOUCHER, the last line deleted).
  void number_box_emptied();
  void refresh_panel();
  // The ledger panel over the year (receipts, payments), a month or a day
  // (the contra window's month labels and its date box).
  enum class PanelSpan { Year, Month, Day };
  void show_panel_period(const QDate& first, const QDate& end, PanelSpan span);
  void panel_clicked(int row, bool right_button);
  void reprint_row(int row, const QString& v_type, int vno);

  LineEntry read_entry() const;
  void append_line(const VoucherLine& line, const AddedLine& added);
  void append_saved(const SavedLine& line);
  void after_line(int vno);
  void show_total();
  void refresh_total_due();
  void clear_line_boxes();
  void show_notice(const core::Notice& n);
  QDate date_of_box(const core::DateBox* box) const;
  std::int32_t chosen_code(const QComboBox* combo) const;
  void select_code(QComboBox* combo, std::int32_t code);
  void set_cheque_boxes(bool rec_no, bool cheque);
  void place_details();

  pqxx::connection& conn_;
  VoucherKind kind_;
  const KindRules& rules_;
  Period year_;
  // Window state.
  bool vno_taken_ = false;
  int cur_vno_ = 0;
  QDate loaded_date_;  // the date of the voucher as saved (re-dating compares with it)
  std::int32_t last_contra_party_ = 0;
  bool party_takes_refs_ = false;
  bool preselecting_kind_ = false;  // the kind list chooses its entry on taking the focus
  bool bills_awaited_ = false;      // AGAINST REF so chosen: the bills listed when the list is left
  QString narration_cash_, narration_other_;
  std::vector<OpenBill> bills_;

  core::DateBox* tex_ = nullptr;
  core::Calendar* calendar_ = nullptr;  // `Calendar1`, for the date
  QComboBox* combo_accounts_ = nullptr;
  QTableWidget* g_ = nullptr;
  QListWidget* lis_cat_ = nullptr;
  QComboBox* combo_bills_ = nullptr;
  core::DateBox* tex1_ = nullptr;
  QLabel* due_label_ = nullptr;
  QComboBox* combo_cash_ = nullptr;
  QLineEdit* txt_rec_amt_ = nullptr;
  QLineEdit* txt_rec_no_ = nullptr;
  QLineEdit* txt_chq_no_ = nullptr;
  core::DateBox* tex_chq_ = nullptr;
  QLabel* rec_no_label_ = nullptr;
  QLabel* chq_no_label_ = nullptr;
  QLabel* chq_dt_label_ = nullptr;
  QRadioButton* opt_cur_ = nullptr;
  QRadioButton* opt_post_ = nullptr;
  QLineEdit* txt_narration_ = nullptr;
  QCheckBox* chk_acc_ = nullptr;
  QPushButton* cmd_save_ = nullptr;
  QTableWidget* g1_ = nullptr;
  QLineEdit* txt_vno_ = nullptr;
  QPushButton* cmd_new_ = nullptr;
  QPushButton* cmd_print_ = nullptr;
  QPushButton* command2_ = nullptr;  // pay-in slip
  QPushButton* command3_ = nullptr;  // AUTO ADJUST
  QLabel* lbl_total_ = nullptr;
  QLabel* tot_due_ = nullptr;
  QLabel* lbl_ori_amt_ = nullptr;
  QLabel* lbl_rec_amt_ = nullptr;
  QLabel* lbl_bal_amt_ = nullptr;
  QLabel* lbl_dis_amt_ = nullptr;
  QLabel* lbl_due_ = nullptr;
  QLabel* lbl_days_ = nullptr;
  QLabel* txt_unacc_ = nullptr;
  QTableWidget* g2_ = nullptr;
  QRadioButton* option1_ = nullptr;
  QRadioButton* option2_ = nullptr;
  QRadioButton* option3_ = nullptr;
  QPushButton* command1_ = nullptr;
  QLabel* lbl_cls_ = nullptr;
  core::DateBox* tex3_ = nullptr;  // contra: the panel's day
};

}  // namespace pelm::vouchers
