// The purchase window's reopening of saved bills: PREVIOUS BILLS, Enter on a
// listed bill (claimed for modification, or shown for viewing only in a
// locked month), the loaders that put a bill's postings and lots on the
// screen, and what the start-up recovery adds for a bill in modification.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <stdexcept>

#include "core/shared/read_failure.h"
#include "core/shared/db_failure.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "document/line_store.h"
#include "purchase/purchase_window.h"
#include "stock_in/stock_in_pick.h"

namespace pelm::purchase {

// The stock-in line rules and product pick the windows show.
using namespace stock_in;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Enter on the list of bills opens the chosen one; other keys go on.
class EnterHook : public QObject {
 public:
  EnterHook(QObject* parent, std::function<void()> on_enter) : QObject(parent), on_enter_(std::move(on_enter)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    on_enter_();
    return true;
  }

 private:
  std::function<void()> on_enter_;
};

// Chooses the entry carrying `code`; an account the list lacks is added
// under its name so that its amount and row stay with the bill.
void choose_account(QComboBox* list, int code, const std::vector<ListEntry>& names) {
  if (code <= 0) return;
  int i = list->findData(code);
  if (i < 0) {
    QString name = QString("ACCOUNT %1").arg(code);
    for (const auto& n : names)
      if (n.code == code) name = q(n.name);
    list->addItem(name, code);
    i = list->count() - 1;
  }
  list->setCurrentIndex(i);
}

QString amount_text(Money m) { return q(m.to_string(2)); }

}  // namespace

void PurchaseWindow::connect_reopening() {
  connect(pre_bills_, &QPushButton::clicked, this, &PurchaseWindow::list_previous_bills);
  combo_bills_->installEventFilter(new EnterHook(combo_bills_, [this] { open_previous_bill(); }));
  // Choosing another supplier while a bill is only looked at leaves it.
  connect(combo_accounts_, qOverload<int>(&QComboBox::activated), this, [this] {
    if (!view_only_) return;
    const int supplier = combo_accounts_->currentData().toInt();
    leave_view();
    if (int i = combo_accounts_->findData(supplier); i >= 0) combo_accounts_->setCurrentIndex(i);
  });
}

void PurchaseWindow::list_previous_bills() {
  if (view_only_) {
    const int supplier = combo_accounts_->currentData().toInt();
    leave_view();
    if (int i = combo_accounts_->findData(supplier); i >= 0) combo_accounts_->setCurrentIndex(i);
  }
  if (!lines_.empty()) {
    core::show_message({"Pelm INVALID OPERATION", "COMPLETE EXISING ENTRY", core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    txt_product_->setFocus();
    return;
  }
  if (combo_accounts_->currentIndex() < 0) {
    core::show_message({"Pelm INVALID SELECTION", "SELECT SUPPLIER", core::Icon::Critical, core::Buttons::Ok, {}},
                       this);
    combo_accounts_->setFocus();
    return;
  }
  combo_bills_->clear();
  const auto bills = core::read(this, conn_, "THE SUPPLIER'S BILLS", [&](auto& tx) {
    return previous_bills(tx, kind_, combo_accounts_->currentData().toInt());
  });
  if (!bills) return;
  if (bills->empty()) return;
  for (const auto& b : *bills) combo_bills_->addItem(q(b.bill_no), b.vno);
  combo_bills_->setEnabled(true);
  combo_bills_->setFocus();
}

void PurchaseWindow::open_previous_bill() {
  if (combo_bills_->currentIndex() < 0) return;
  open(document::OpenMode::Reopen, combo_bills_->currentData().toInt());
}

bool PurchaseWindow::open_document(document::OpenMode mode, int id) {
  switch (mode) {
    case document::OpenMode::New:
      if (!lines_.empty() && !view_only_) return false;  // the lines held are saved or deleted first
      leave_view();
      return true;
    case document::OpenMode::Recover: return recover_lines();
    case document::OpenMode::Reopen: return reopen_bill(id, false);
    case document::OpenMode::View: return reopen_bill(id, true);
  }
  return false;
}

// Reopening claims the bill's lots for this user (or, in a locked month,
// shows the bill only); viewing shows it without claiming anything.
bool PurchaseWindow::reopen_bill(int vno, bool view) {
  OpenMode mode = OpenMode::View;
  if (!view) {
    try {
      mode = open_saved_bill(conn_, kind_, core::logon_state().cur_user_id, vno);
    } catch (const document::LineRefused& e) {
      core::show_message({q(e.title()), q(e.text()), core::Icon::Critical, core::Buttons::Ok, {}}, this);
      // The lots this window holds unseen (its answer to an earlier
      // reopening lost) come back, to be saved or deleted.
      if (e.text() == kCompleteEntryText && lines_.empty()) recover_lines();
      return false;
    } catch (const std::exception& e) {
      core::show_db_failure(e, "DATA CAN NOT BE UPDATE. RETRY.", this);
      return false;
    }
  }
  struct OpenedBill {
    std::vector<BillLot> lots;
    BillPostings postings;
  };
  // Claimed lots that could not be read stay the user's unsaved lines and
  // come back at the next start.
  const auto bill = core::read(this, conn_, "THE BILL", [&](auto& tx) {
    OpenedBill b{bill_lots(tx, kind_, vno), {}};
    if (!b.lots.empty()) b.postings = bill_postings(tx, kind_, vno, b.lots.front().supplier);
    return b;
  });
  if (!bill) return false;
  const auto& [lots, postings] = *bill;
  if (lots.empty()) {
    core::show_message({kBillGoneTitle, kBillGoneText, core::Icon::Critical, core::Buttons::Ok, {}}, this);
    combo_bills_->clear();
    return false;
  }
  const int supplier = lots.front().supplier;
  if (int i = combo_accounts_->findData(supplier); i >= 0) combo_accounts_->setCurrentIndex(i);
  txt_vno_->setText(QString::number(vno));
  txt_bill_no_->setText(q(lots.front().bill_no));
  show_postings(postings);
  load_lots(lots);
  view_only_ = mode == OpenMode::View;
  set_state(view_only_ ? document::DocumentState::ReadOnly : document::DocumentState::Modification);
  update_total();
  update_returns_total();
  if (view_only_) lbl_msg_->setText("MONTH LOCKED. THE BILL IS SHOWN FOR VIEWING ONLY.");
  else txt_product_->setFocus();
  return true;
}

void PurchaseWindow::show_postings(const BillPostings& p) {
  for (int h = 0; h < kHeadCount; ++h) {
    if (!p.head_codes[h]) continue;
    const auto head = static_cast<Head>(h);
    head_boxes_[h]->setText(head == Head::Round ? q(shortest(p.heads.amount[h])) : amount_text(p.heads.amount[h]));
    head_codes_[h] = p.head_codes[h];
  }
  if (p.head_codes[static_cast<int>(Head::Pur4Old)]) txt_mrp_tot4old_->setText(amount_text(p.heads.mrp_tot_4old));
  if (p.head_codes[static_cast<int>(Head::Pur4)]) txt_mrp_tot4_->setText(amount_text(p.heads.mrp_tot_4));
  if (p.head_codes[static_cast<int>(Head::Pur12)]) txt_mrp_tot12_->setText(amount_text(p.heads.mrp_tot_12));
  choose_account(combo_debit_, p.heads.debit_act, p.accounts);
  choose_account(combo_credit_, p.heads.credit_act, p.accounts);
  if (p.has_header) {
    tex1_->setText(document::date_text(p.bill_date));
    tex_->setText(document::date_text(p.ip_date));
    if (p.due_date.isValid()) tex_due_->setText(document::date_text(p.due_date));
    if (p.lr_date.isValid()) tex_lrdate_->setText(document::date_text(p.lr_date));
    txt_lrno_->setText(p.lr_no == "-" ? QString() : q(p.lr_no));
    txt_tag_->setText(p.narration == "-" ? QString() : q(p.narration));
    chk_account_->setChecked(p.no_accounts);
  }
  const PurchaseReturns& r = p.returns;
  bool any_return = false;
  for (int h = 0; h < kReturnHeadCount; ++h) {
    if (!r.codes[h]) continue;
    any_return = true;
    const auto head = static_cast<ReturnHead>(h);
    return_boxes_[h]->setText(head == ReturnHead::RtnRound ? q(shortest(r.amount[h])) : amount_text(r.amount[h]));
    return_codes_[h] = r.codes[h];
  }
  if (r.codes[static_cast<int>(ReturnHead::Prtn4)]) txt_mrp_rtn_tot4_->setText(amount_text(r.mrp_tot_4));
  if (r.codes[static_cast<int>(ReturnHead::Prtn12)]) txt_mrp_rtn_tot12_->setText(amount_text(r.mrp_tot_12));
  if (any_return) txt_note_no_->setText(q(r.note_no));
  choose_account(combo_rtn_debit_, r.additions_act, p.accounts);
  choose_account(combo_rtn_credit_, r.deductions_act, p.accounts);
}

// The lots into the window's lines; a lot that could not be read is left
// off, and the user is told of it and of lots whose product is missing.
void PurchaseWindow::load_lots(const std::vector<BillLot>& lots) {
  int unreadable = 0, missing = 0;
  for (const auto& l : lots) {
    if (!l.unreadable.empty()) {
      ++unreadable;
      continue;
    }
    append_lot(l);
    if (l.product_missing) ++missing;
  }
  show_lines();
  const BillLot& first = lots.front();
  if (first.outside_state) out_state_->setChecked(true);
  if (first.bill_date.isValid()) tex1_->setText(document::date_text(first.bill_date));
  if (first.ip_date.isValid()) tex_->setText(document::date_text(first.ip_date));
  if (unreadable > 0 || missing > 0)
    core::show_message({"Pelm : INVALID DATA",
                        unreadable > 0 ? QString("%1 LINE(S) OF THIS BILL COULD NOT BE READ.").arg(unreadable)
                                       : QString("THE PRODUCT OF %1 LINE(S) OF THIS BILL IS MISSING.").arg(missing),
                        core::Icon::Warning, core::Buttons::Ok, {}},
                       this);
}

void PurchaseWindow::append_lot(const BillLot& b) {
  lines_.push_back({b.code, q(b.product), q(b.pack), b.line, b.checked, b.a_qty, b.a_fqty});
}

bool PurchaseWindow::recover_lines() {
  const auto lots = core::read(this, conn_, "THE UNSAVED PURCHASE LINES", [&](auto& tx) {
    return unsaved_lots(tx, kind_, core::logon_state().cur_user_id);
  });
  if (!lots || lots->empty()) return false;
  for (const BillLot& lot : *lots)
    if (!lot.unreadable.empty()) {
      core::show_read_failure(this, core::kReadFailedTitle, "THE UNSAVED PURCHASE LINES COULD NOT BE READ.", std::runtime_error(lot.unreadable));
      return false;
    }
  for (const BillLot& lot : *lots) append_lot(lot);
  show_lines();
  const BillLot& first = lots->front();
  const int vno = first.vno, supplier = first.supplier;
  if (first.bill_no != "-") txt_bill_no_->setText(q(first.bill_no));
  if (first.bill_date.isValid()) tex1_->setText(document::date_text(first.bill_date));
  if (first.ip_date.isValid()) tex_->setText(document::date_text(first.ip_date));
  // The lines were entered for this supplier: the list stays on it.
  if (int i = combo_accounts_->findData(supplier); i >= 0) combo_accounts_->setCurrentIndex(i);
  txt_vno_->setText(QString::number(vno));
  if (vno > 0) set_state(document::DocumentState::Modification);
  combo_accounts_->setEnabled(false);
  QTimer::singleShot(0, this, [this] {
    core::show_message({"Pelm", "UN SAVED PURCHASE ITEMS RETREIVED.", core::Icon::None, core::Buttons::Ok, {}}, this);
  });
  after_recovery(vno, supplier);
  return true;
}

void PurchaseWindow::apply_reopen_state(document::DocumentState state) {
  const bool read_only = state == document::DocumentState::ReadOnly;
  for (QWidget* w : {static_cast<QWidget*>(cmd_save_), static_cast<QWidget*>(cmd_delete_row_),
                     static_cast<QWidget*>(txt_bill_no_), static_cast<QWidget*>(tex1_), static_cast<QWidget*>(tex_),
                     static_cast<QWidget*>(txt_lrno_), static_cast<QWidget*>(tex_lrdate_),
                     static_cast<QWidget*>(option1_), static_cast<QWidget*>(out_state_),
                     static_cast<QWidget*>(txt_product_)})
    w->setEnabled(!read_only);
  if (pic_creditnotes_) pic_creditnotes_->setEnabled(!read_only);
  // A bill only looked at is left by choosing a supplier or listing again.
  if (read_only) {
    combo_accounts_->setEnabled(true);
    combo_bills_->setEnabled(true);
  }
}

void PurchaseWindow::leave_view() {
  // Nothing was claimed: the lines are dropped from the screen only, and
  // the last bill saved here stays the one to print.
  const int last_saved = bill_vno_;
  view_only_ = false;
  txt_vno_->setText(QString::number(last_saved));
  reset_screen();
  bill_vno_ = last_saved;
  set_state(document::DocumentState::New);
}

void PurchaseWindow::after_recovery(int vno, int supplier) {
  if (combo_accounts_->findData(supplier) < 0) {
    // The lines keep their bill; the user chooses its supplier before SAVE.
    combo_accounts_->setEnabled(true);
    QTimer::singleShot(0, this, [this] {
      core::show_message({"Pelm", "THE SUPPLIER OF THE RETRIEVED ITEMS IS NOT IN THE SUPPLIER LIST. SELECT THE SUPPLIER.",
                          core::Icon::Warning, core::Buttons::Ok, {}},
                         this);
    });
  }
  if (vno <= 0) return;
  const auto postings = core::read(this, conn_, "THE POSTINGS OF THE RETRIEVED BILL",
                                   [&](auto& tx) { return bill_postings(tx, kind_, vno, supplier); });
  if (!postings) return;
  show_postings(*postings);
  update_total();
  update_returns_total();
}

}  // namespace pelm::purchase
