// The bill reference of a journal line and of a purchase-return note: how
// the amount stands against the party's bills (`lis_cat`: ADVANCE, AGST REF,
// ON ACCOUNT), the bill it settles (`combo_bills`), the due date of an
// advance (`Label16`, `tex1`), the chosen bill's figures (`lbl_ori_amt`,
// `lbl_rec_amt`, `lbl_bal_amt`, `lbl_dis_amt`, `lbl_due`) and what is open
// on all the party's listed bills (`tot_due`). The window lays the controls
// out; leaving the kind for another field of the window asks it to list
// the party's bills (`leaving_kinds`).
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <pqxx/pqxx>

#include "vouchers/bill_lists.h"
#include "vouchers/journal/saved_vouchers.h"
#include "vouchers/journal/voucher_form.h"

class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

namespace pelm::vouchers::journal {

class BillReference : public QObject {
 public:
  BillReference(QWidget* window, std::function<void()> leaving_kinds);

  RefKind kind() const;
  // The kind chosen: for an advance or on account the bill list holds that
  // text alone and is closed; the due date shows for an advance.
  void kind_chosen();
  void clear_figures();  // of the chosen bill
  // AGST REF: lists the open bills of `party` that a line of `bills` settles
  // at `date`, those of the line's book (`no_accounts`: the "No Accounts"
  // book, else the accounts), and fixes party and date; "NO REFERENCES
  // FOUND." when none.
  void list_bills(pqxx::connection& conn, VoucherKind bills, forms::AccountList* party, forms::DateBox* date,
                  bool no_accounts);

  // The chosen bill read again, its figures shown. `read_failed`: it could
  // not be read (the figures stay empty); neither: no bill is chosen.
  struct Chosen {
    bool read_failed = false;
    std::optional<OpenBill> bill;
  };
  Chosen show_chosen_bill(pqxx::connection& conn, VoucherKind bills);

  QListWidget* lis_cat;
  QComboBox* combo_bills;
  QLabel* label16;
  forms::DateBox* tex1;
  QLabel *lbl_ori_amt, *lbl_rec_amt, *lbl_bal_amt, *lbl_dis_amt, *lbl_due, *tot_due;

 protected:
  // `lis_cat` taking the focus chooses ADVANCE when nothing is chosen.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void()> leaving_kinds_;
};

}  // namespace pelm::vouchers::journal
