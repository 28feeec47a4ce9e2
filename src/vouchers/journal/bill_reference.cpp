// The bill reference of a journal line and a purchase-return note; see bill_reference.h.
#include "vouchers/journal/bill_reference.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/shared/run.h"

namespace pelm::vouchers::journal {

// The widgets are children of the window, not of this object, so the window deletes them.
// leaving_kinds is called without a test and must therefore be callable.
BillReference::BillReference(QWidget* window, std::function<void()> leaving_kinds)
    : lis_cat(new QListWidget(window)),
      combo_bills(new QComboBox(window)),
      label16(new QLabel("DUE ON", window)),
      tex1(new forms::DateBox("tex1", window)),
      lbl_ori_amt(forms::figure("lbl_ori_amt", window)),
      lbl_rec_amt(forms::figure("lbl_rec_amt", window)),
      lbl_bal_amt(forms::figure("lbl_bal_amt", window)),
      lbl_dis_amt(forms::figure("lbl_dis_amt", window)),
      lbl_due(forms::figure("lbl_due", window)),
      tot_due(forms::figure("tot_due", window)),
      window_(window),
      leaving_kinds_(std::move(leaving_kinds)) {
  lis_cat->setObjectName("lis_cat");
  lis_cat->installEventFilter(this);
  lis_cat->addItems({"ADVANCE", "AGST REF", "ON ACCOUNT"});
  combo_bills->setObjectName("combo_bills");
  label16->setObjectName("Label16");
}

// Entering the enabled list with no row selected picks the first, so the user starts from a valid
// kind. Leaving it runs leaving_kinds_ only if focus_moved_on accepts the event. The event is
// passed on, so the list still handles it.
bool BillReference::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lis_cat && event->type() == QEvent::FocusIn) {
    if (lis_cat->currentRow() < 0 && lis_cat->isEnabled()) lis_cat->setCurrentRow(0);
  } else if (watched == lis_cat && event->type() == QEvent::FocusOut && core::focus_moved_on(event)) {
    leaving_kinds_();
  }
  return QObject::eventFilter(watched, event);
}

// The row number is the kind, so the items added in the constructor must keep the order of
// RefKind. With no row selected the value cast is -1.
RefKind BillReference::kind() const { return static_cast<RefKind>(lis_cat->currentRow()); }

void BillReference::clear_figures() {
  for (QLabel* l : {lbl_ori_amt, lbl_rec_amt, lbl_bal_amt, lbl_dis_amt, lbl_due}) l->clear();
}

void BillReference::kind_chosen() {
  clear_figures();
  // Keeps the combo from signalling while it is rebuilt, which would look like the user choosing a
  // bill.
  const QSignalBlocker block(combo_bills);
  combo_bills->clear();
  const RefKind k = kind();
  const bool advance = k == RefKind::Advance;
  label16->setVisible(advance);
  tex1->setVisible(advance);
  if (advance || k == RefKind::OnAccount) {
    // These kinds have a single fixed entry and nothing to choose. For the remaining kind the
    // combo stays empty until list_bills fills it.
    combo_bills->addItem(advance ? "ADVANCE" : "ON ACCOUNT", 0);
    combo_bills->setEnabled(false);
  } else {
    combo_bills->setEnabled(true);
  }
}

void BillReference::list_bills(pqxx::connection& conn, VoucherKind bills, forms::AccountList* party,
                               forms::DateBox* date, bool no_accounts) {
  if (party->code() == 0) {
    party->setFocus();
    return;
  }
  if (kind() != RefKind::AgstRef) return;
  const auto read = core::read(window_, conn, "THE BILLS",
                               [&](auto& tx) { return open_bills(tx, bills, party->code(), date->date(), no_accounts); });
  // A failed read leaves the former entries in place; the combo is cleared only once new rows have
  // arrived.
  if (!read) return;
  const QSignalBlocker block(combo_bills);
  combo_bills->clear();
  if (read->empty()) {
    core::fail("Pelm", "NO REFERENCES FOUND.", {}, window_);
    lis_cat->setFocus();
    return;
  }
  tot_due->setText(core::money_text(forms::fill_bill_list(combo_bills, *read)));
  // The listed bills belong to this party, and for some kinds to this date, so both are locked
  // once the list is filled.
  party->setEnabled(false);
  date->setEnabled(false);
}

// Reads the bill again so that the labels show its present amounts. The first member of the result
// is true only when the read failed; the second is empty if there was nothing to look up or the
// bill is gone.
BillReference::Chosen BillReference::show_chosen_bill(pqxx::connection& conn, VoucherKind bills) {
  clear_figures();
  // The fixed entries store nothing under this role, so they read as 0 and are passed over.
  const auto code = combo_bills->currentData(Qt::UserRole + 1).toLongLong();
  if (combo_bills->currentIndex() < 0 || kind() != RefKind::AgstRef || code == 0) return {};
  const auto found = core::read(window_, conn, "THE BILL", [&](auto& tx) { return open_bill(tx, bills, code); });
  if (!found) return {true, std::nullopt};
  if (const auto& f = *found) {
    lbl_ori_amt->setText(core::money_text(f->billed));
    lbl_rec_amt->setText(core::money_text(f->settled()));
    lbl_bal_amt->setText(core::money_text(f->open));
    lbl_dis_amt->setText(core::money_text(f->dis_amt));
    lbl_due->setText(lists::short_date(f->due_dt));
  }
  return {false, *found};
}

}  // namespace pelm::vouchers::journal
