// The purchase window: building it, its lists, states, keys and recovery.
// The line, pick, heads and save handlers are in purchase_window_lines.cpp.
#include "purchase/purchase_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/run.h"
#include "core/shared/messages.h"
#include "core/shared/missing_masters.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "document/date_boxes.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_lists.h"
#include "purchase/purchase_print_ui.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window_parts.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {

// The stock-in line rules and product pick the windows show.
using namespace stock_in;
using namespace parts;

// Creates the window's widgets through build(), keeps its lists filled, switches controls with the
// document state and routes keys and focus changes to the handlers of the class. The constructor
// depends on its order: the escape steps, leave colours, lists and first dates all use widgets
// that build() has made, and the state is set last. refresh_lists() replaces the combo entries and
// gives back earlier choices by code, not by position. eventFilter() acts on keys before the
// widget sees them, and checks dates and head amounts when a box loses the focus. The paths share
// is_modification_, bill_vno_ and the pop-up pointer pur_sum_.
PurchaseWindow::PurchaseWindow(pqxx::connection& conn, PurchaseKind kind, QWidget* parent)
    : DocumentWindow(kind == PurchaseKind::Own ? "purchase" : "purchase_CA",
                     kind == PurchaseKind::Own ? " Purchases" : " Purchases For C.A", 0, parent),
      conn_(conn),
      kind_(kind) {
  core::maximise_on_activation(this);
  build();
  set_close_refusal("SAVE PURCHASES", core::Icon::None);
  // Escape closes these in order and never the window.
  add_escape_step([this] {
    // The pop-up does not exist yet when the steps are registered, so this step looks it up at
    // each Escape instead of taking a widget as the others do.
    if (!pur_sum_ || !pur_sum_->isVisible()) return false;
    pur_sum_->close();
    return true;
  });
  add_escape_step(g_);
  add_escape_step(g3_);
  // build() makes the rate-wise summary for the own window only; in the agent's this pointer stays
  // null.
  if (picture3_) add_escape_step(picture3_);
  set_captions_by_regime();
  if (kind_ == PurchaseKind::Own) {
    set_leave_colour(combo_inv_type_, kListGrey);
    set_leave_colour(combo_stock_type_, kListGrey);
    // findChildren() searches nested children too, so boxes inside inner frames of the heads panel
    // also get the colour.
    for (QLineEdit* b : picture1_->findChildren<QLineEdit*>())
      if (b != txt_tot_) set_leave_colour(b, kPanelColour);
    set_leave_colour(combo_debit_, kPanelColour);
    set_leave_colour(combo_credit_, kPanelColour);
  }
  // Reopening saved bills needs the modification right.
  const char* right = kind_ == PurchaseKind::Own ? "mnu_pur_mod" : "mnu_CA_pur_mod";
  pre_bills_->setEnabled(core::logon_state().is_admin() || core::holds_right(right));
  connect_reopening();
  refresh_lists();
  // Each window offers its own stock first: the agent's "13. C.A.SALABLE".
  combo_stock_type_->setCurrentIndex(kind_ == PurchaseKind::Own ? 0 : 12);
  const QString today = document::date_text(QDate::currentDate());
  tex1_->setText(today);
  tex_->setText(today);
  tex_due_->setText(today);
  tex_lrdate_->setText(today);
  set_state(document::DocumentState::New);
}

PurchaseWindow::~PurchaseWindow() {
  // The QPointer turns null if the pop-up was destroyed elsewhere, so only a living one is
  // touched. deleteLater() waits for the event loop, which lets a running handler of the pop-up
  // return first.
  if (pur_sum_) pur_sum_->deleteLater();
}

// Each entry carries its code as item data, which refresh_lists() uses to find a choice again.
// "ALL" has code 0, the value that also means no choice there.
void PurchaseWindow::fill_list(QComboBox* list, const std::vector<ListEntry>& entries, bool all_first) {
  list->clear();
  if (all_first) list->addItem("ALL", 0);
  for (const auto& e : entries) list->addItem(QString::fromStdString(e.name), e.code);
}

// Checks suppliers, accounts, makers and racks in that order and stops with a message at the first
// empty list. The lists before it are then already refilled, those after it untouched, and no
// choice is given back.
void PurchaseWindow::refresh_lists() {
  // The user's choices are given back after the lists are read again.
  const auto chosen = [this](QComboBox* c) {
    // Gives 0, meaning nothing to restore, while the window is not visible, as during
    // construction, or when no entry is chosen. The codes must be taken before fill_list() clears
    // the combos.
    return isVisible() && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
  };
  const int supplier = chosen(combo_accounts_), maker = chosen(combo_man_), credit = chosen(combo_credit_),
            debit = chosen(combo_debit_);
  const int rtn_credit = chosen(combo_rtn_credit_), rtn_debit = chosen(combo_rtn_debit_);
  const auto lists = core::read(this, conn_, "THE LISTS OF THE PURCHASE WINDOW", [](auto& tx) { return purchase_lists(tx); });
  // Nothing has been cleared yet, so a failed read leaves the old lists in place.
  if (!lists) return;
  const auto missing = [this](const QString& text) { core::fail(kMissingDataTitle, text, {}, this); };
  if (lists->suppliers.empty()) return missing(core::with_missing(kNoSuppliersText, core::kMissingSupplier));
  fill_list(combo_accounts_, lists->suppliers);
  // Qt makes the first item added to an empty combo current. Without this the first supplier would
  // appear as chosen by the user.
  combo_accounts_->setCurrentIndex(-1);
  if (lists->accounts.empty()) return missing(core::with_missing(kNoHeadAccountsText, core::kMissingBillAccount));
  for (QComboBox* c : {combo_debit_, combo_credit_, combo_rtn_debit_, combo_rtn_credit_}) {
    fill_list(c, lists->accounts);
    c->setCurrentIndex(-1);
  }
  if (lists->makers.empty()) return missing(kNoMakersText);
  fill_list(combo_man_, lists->makers, true);
  if (lists->racks.empty()) return missing(kNoRacksText);
  fill_list(combo_rak_, lists->racks);
  combo_rak_->setCurrentIndex(0);
  combo_man_->setCurrentIndex(0);
  // The returns panel keeps its accounts while it is hidden.
  const auto give_back = [](QComboBox* c, int code, bool hidden_too = false) {
    if (code <= 0 || !(hidden_too || c->isVisible())) return;
    // A code that has gone from the list leaves the combo as just reset: no account chosen, or
    // "ALL" for the makers.
    if (int i = c->findData(code); i >= 0) c->setCurrentIndex(i);
  };
  give_back(combo_accounts_, supplier);
  if (supplier > 0) g_->hide();
  give_back(combo_man_, maker);
  give_back(combo_credit_, credit);
  give_back(combo_debit_, debit);
  give_back(combo_rtn_credit_, rtn_credit, true);
  give_back(combo_rtn_debit_, rtn_debit, true);
}

// A state that is neither New nor ReadOnly fixes the supplier but leaves lines and heads open.
// is_modification_ becomes true for ReadOnly as well, since it only means "not new".
void PurchaseWindow::apply_state(document::DocumentState state) {
  const bool is_new = state == document::DocumentState::New;
  const bool read_only = state == document::DocumentState::ReadOnly;
  combo_accounts_->setEnabled(is_new);
  combo_bills_->setEnabled(is_new);
  // Only a bill saved in this window prints; a reopened bill waits for its save.
  cmd_print_->setEnabled(is_new && bill_vno_ > 0);
  for (QWidget* w : {static_cast<QWidget*>(command9_), static_cast<QWidget*>(cmd_add_),
                     static_cast<QWidget*>(cmd_modify_), static_cast<QWidget*>(lines_grid()),
                     static_cast<QWidget*>(picture1_)})
    w->setEnabled(!read_only);
  is_modification_ = !is_new;
  apply_reopen_state(state);
}

void PurchaseWindow::before_close() {
  if (view_only_) leave_view();
  if (pur_sum_) pur_sum_->close();
}

void PurchaseWindow::focus_heads() {
  QLineEdit* first = head_boxes_[static_cast<int>(kind_ == PurchaseKind::Own ? Head::Pur4Old : Head::Pur4)];
  first->setFocus();
  first->selectAll();
}

bool PurchaseWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* g1 = lines_grid();
    if (watched == this && key->key() == Qt::Key_F8) return enter_lines_grid();
    if (watched == this && key->key() == Qt::Key_F12) {
      // click() does nothing on a disabled button, so F12 obeys the rule apply_state() sets for
      // printing.
      cmd_print_->click();
      return true;
    }
    if (watched == txt_product_) {
      switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
          if (!g_->isVisible() || g_->rowCount() == 0) return true;
          // Clamping holds the row inside the list. With 5 rows, Down on row 4 gives 5 and stays
          // at 4; with no current row (-1), Up gives -2 and lands on 0.
          const int r = std::clamp(g_->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1), 0, g_->rowCount() - 1);
          g_->setCurrentCell(r, 0);
          return true;
        }
        case Qt::Key_F8: enter_lines_grid(); return true;
        case Qt::Key_Escape:
          // With no rate summary showing, the key falls through to the base class.
          if (!picture3_ || !picture3_->isVisible()) break;
          hide_rate_summary();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: pick_product(); return true;
        default: break;
      }
    }
    // Compares the typed text, not the key code, so the plus of the main keyboard works too. The
    // key is swallowed even when no next rate is found, so "+" never lands in the box.
    if (watched == txt_tax_rate_ && key->text() == "+") {
      const auto next = next_vat_rate(leading_percent(txt_tax_rate_->text().toStdString()),
                                      core::logon_state().vat_regime, kind_ == PurchaseKind::Agent);
      if (next) {
        txt_tax_rate_->setText(QString::fromStdString(*next));
        txt_tax_rate_->selectAll();
      }
      return true;
    }
    if (watched == g1) {
      switch (key->key()) {
        case Qt::Key_Escape:
          // Escape ends here even with no pop-up open, so from the grid it does not reach the base
          // class.
          if (pur_sum_) pur_sum_->close();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (g1->currentRow() >= 0) take_back_row(g1->currentRow());
          return true;
        case Qt::Key_Delete: cmd_delete_row_->click(); return true;
        case Qt::Key_F8: txt_product_->setFocus(); return true;
        default: break;
      }
    }
  }
  if (event->type() == QEvent::FocusIn) {
    if (watched == txt_product_) product_typing_ = true;
    // The pop-up keeps clear of the heads wherever the window has gone.
    if ((watched == txt_product_ || watched == head_boxes_[static_cast<int>(Head::Pur4)]) && pur_sum_ &&
        pur_sum_->isVisible())
      pur_sum_->show_in_place(summary_room());
    if (watched == txt_tax_rate_) lbl_msg_->setText("HIT ' + ' KEY ON NUM PAD TO CHANGE VAT % FOR SALE");
  }
  if (event->type() == QEvent::FocusOut) {
    if (watched == txt_tax_rate_) lbl_msg_->clear();
    if (!check_return_box(watched)) hide_returns_when_left(watched);
    // The bill date and due date must be dates; the I/P date must also lie
    // in the financial year. A refused date keeps the focus.
    if ((watched == tex_due_ || watched == tex1_ || watched == tex_) && isVisible()) {
      auto* box = static_cast<QLineEdit*>(watched);
      const QDate d = document::date_of(box->text());
      const auto& ls = core::logon_state();
      // Both ends of the year are accepted: in a year from 1 April to 31 March, 31 March passes
      // and the next day is refused. Validity is tested first, so an unreadable date is never
      // compared.
      if (!d.isValid() || (watched == tex_ && (d < ls.fy_start || d > ls.fy_end))) {
        lbl_msg_->setText("INVALID DATE");
        core::return_focus(box, true);
      }
    }
    // The cast gives null for a widget that is no line edit, and null matches no filled slot of
    // head_boxes_.
    const auto* head = qobject_cast<QLineEdit*>(watched);
    for (int h = 0; h < kHeadCount; ++h) {
      if (head != head_boxes_[h]) continue;
      const auto which = static_cast<Head>(h);
      if (which == Head::Credit &&
          !check_head_amount(head_boxes_[h], combo_credit_, "SELECT ACCOUNT FOR ADDITIONS."))
        break;
      if (which == Head::Debit &&
          !check_head_amount(head_boxes_[h], combo_debit_, "SELECT ACCOUNT FOR DEDUCTIONS."))
        break;
      // Round may be below zero, and Credit and Debit have had their own check above. So -0.40
      // passes in Round but is refused in Pur4.
      if (which != Head::Round && which != Head::Credit && which != Head::Debit &&
          leading_money(head_boxes_[h]->text().toStdString()).is_negative()) {
        // A negative head would count in TOTAL with no day-book row to carry it.
        lbl_msg_->setText("INVALID VALUE");
        core::return_focus(head_boxes_[h]);
        break;
      }
      // Reached only for an accepted amount, because each refusal above breaks out of the loop
      // first.
      update_total();
    }
  }
  return DocumentWindow::eventFilter(watched, event);
}

}  // namespace pelm::purchase
