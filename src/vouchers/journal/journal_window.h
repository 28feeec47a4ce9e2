// The journal window `Journal` (caption "Journal"): lines on either side of
// a journal account, each posted by ADD at once (journal_ops.h); reopening
// by number, line delete, NEW VOUCHER and PRINT.
#pragma once

#include <QWidget>
#include <memory>
#include <pqxx/pqxx>

#include "core/shared/opens_vouchers.h"
#include "vouchers/journal/bill_reference.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/journal/voucher_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::vouchers::journal {

class JournalWindow : public QWidget, public core::OpensVouchers {
 public:
  explicit JournalWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  // The grid's columns.
  enum Column { Account, AccountCode, Reference, RefCode, RecNo, ChqNo, ChqDt, Amount, Posting, NoAccounts,
                Narration, Serial, Col12, Col13, Col14, ColumnCount };

  int voucher_number() const { return cur_vno_; }
  // Loads voucher `vno` as Enter in `txt_vno` does (the ledger's hand-off).
  void open_voucher(int vno);

  // core::OpensVouchers: the ledger hands over a journal voucher.
  bool holds_voucher() const override;
  bool open_voucher(const QString& v_type, int vno) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void load_lists();
  void side_chosen();
  void party_chosen();
  void list_bills();
  void bill_chosen();
  void book_chosen();
  void add_line();
  void load_by_number();
  void delete_line();
  void new_voucher();
  void print();
  void show_line(const GridLine& line);
  FinancialYear year() const;

  pqxx::connection& conn_;
  forms::DateBox* tex_;
  forms::Calendar* calendar_;  // `Calendar1`
  QLineEdit* txt_vno_;
  QComboBox* combo_cr_dr_;
  forms::AccountList* combo_accounts_;
  forms::AccountList* combo_cash_;
  QLabel* label14_;
  std::unique_ptr<BillReference> reference_;  // made where its controls stand in the tab order
  QLineEdit* txt_rec_amt_;
  QLineEdit* txt_narration_;
  QLineEdit *txt_rec_no_, *txt_chq_no_;
  forms::DateBox* tex_chq_;
  QRadioButton *opt_cur_, *opt_post_;
  QCheckBox* chk_acc_;
  QTableWidget* g1_;
  QTableWidget* g_;
  QPushButton *cmd_save_, *cmd_new_, *cmd_print_;
  bool vno_taken_ = false;
  bool closing_ = false;  // the window goes: leaving the kinds lists no bills
  int cur_vno_ = 0;
};

}  // namespace pelm::vouchers::journal
