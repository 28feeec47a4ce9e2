// The purchase-return voucher window through its controls: the running
// total, SAVE clearing the window, recall with the narration and total,
// and DELETE asking first with No as the answer that keeps the note.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "vouchers/journal/voucher_book.h"
#include "vouchers/purchase_return/purchase_return_window.h"

namespace pelm::vouchers::purchase_return {
namespace {

// Drives the window as a user would, by finding controls by object name, typing, leaving boxes and
// clicking, and then checks both the controls and the daybok rows. The window is built with the
// connection alone, so the financial year goes into the shared logon state before a test creates
// it. Focus matters throughout: leaving a box sets off its check, which needs the window shown and
// active first. MessageRecorder stands in for the user at message boxes, keeping what was asked
// and giving the preset answer.
class PurchaseReturnWindowTest : public test::VoucherBook {
 protected:
  PurchaseReturnWindowTest() {
    core::logon_state().fy_start = fy_start();
    core::logon_state().fy_end = fy_end();
  }
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    // The name is printed on failure, since callers use the returned pointer straight away.
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Picks by the account code held as item data, not by the shown name. A code that is not in the
  // list gives index -1, which clears the selection.
  static void choose(QComboBox* box, int code) { box->setCurrentIndex(box->findData(code)); }
  // Types into a box and leaves it, as the user does.
  static void type(QWidget& w, const char* name, const QString& text) {
    auto* box = child<QLineEdit>(w, name);
    box->setFocus();
    box->setText(text);
    // Moving on to the note number is what makes the box lose focus. Pending events are then run,
    // so a check that sends the focus back has done so before the test looks.
    child<QLineEdit>(w, "txt_note_no")->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(PurchaseReturnWindowTest, SaveRecallChangeAndDelete) {
  core::MessageRecorder messages(core::Answer::No);
  PurchaseReturnWindow w(conn());
  w.show();
  // Without an active window there is no focus widget, and the focus steps would do nothing.
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Debit Note - VAT");
  child<QLineEdit>(w, "tex")->setText(day(12, 6).toString("dd/MM/yy"));
  choose(child<QComboBox>(w, "combo_accounts"), kSupplier);
  child<QListWidget>(w, "lis_cat")->setCurrentRow(2);  // ON ACCOUNT
  // Both accounts are chosen before their amounts are typed, because leaving a deduction box with
  // no account moves the focus to its list.
  choose(child<QComboBox>(w, "combo_rtn_credit"), kIncome);
  choose(child<QComboBox>(w, "combo_rtn_debit"), kExpense);
  type(w, "txt_prtn_4", "100");
  type(w, "txt_vrtn_4", "4");
  type(w, "txt_rtn_round", "0.50");
  type(w, "txt_rtn_credit", "10");
  type(w, "txt_rtn_debit", "2");
  // 100 + 4 + 0.50 - 10 + 2 = 96.50.
  EXPECT_EQ(child<QLineEdit>(w, "txt_rtn_tot")->text(), "96.50");
  child<QLineEdit>(w, "txt_tag")->setText("broken seals");
  child<QPushButton>(w, "cmd_save")->click();
  ASSERT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  // The data file starts without vouchers, so the highest number is the note just saved.
  const int vno = static_cast<int>(value("select max(vno) from daybok"));
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1 and vat_dn = 1", vno), 5);
  // The window is ready for a new note.
  EXPECT_EQ(child<QLineEdit>(w, "txt_prtn_4")->text(), "0");
  EXPECT_EQ(child<QComboBox>(w, "combo_accounts")->currentIndex(), -1);
  EXPECT_EQ(child<QLineEdit>(w, "txt_vno")->text(), "");

  auto* number = child<QLineEdit>(w, "txt_vno");
  number->setText(QString::number(vno));
  // Return in the number box recalls the note and locks the number while that note is open.
  QTest::keyClick(number, Qt::Key_Return);
  EXPECT_TRUE(number->isReadOnly());
  EXPECT_EQ(child<QLineEdit>(w, "txt_prtn_4")->text(), "100.00");
  EXPECT_EQ(child<QLineEdit>(w, "txt_tag")->text(), "broken seals");
  EXPECT_EQ(child<QLineEdit>(w, "txt_rtn_tot")->text(), "96.50");
  EXPECT_EQ(child<QComboBox>(w, "combo_rtn_credit")->currentData().toInt(), kIncome);
  type(w, "txt_vrtn_4", "0");
  child<QPushButton>(w, "cmd_save")->click();
  // The VAT box set to 0 loses its row, so five rows become four.
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 4);
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1 and narration = 'broken seals'", vno), 4);
  expect_trial_balance();

  // DELETE asks first; No keeps the note.
  number->setText(QString::number(vno));
  // SAVE has cleared the window, so the note must be recalled before it can be deleted.
  QTest::keyClick(number, Qt::Key_Return);
  child<QPushButton>(w, "Command1")->click();
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "DELETE THIS ENTRY?");
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 4);
  messages.answer = core::Answer::Yes;
  // After No the note is still loaded, so a second click is enough.
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 0);
  EXPECT_FALSE(number->isReadOnly());
  expect_trial_balance();
}

TEST_F(PurchaseReturnWindowTest, ANegativeAmountKeepsTheFocusButTheRoundingTakesOne) {
  core::MessageRecorder messages;
  PurchaseReturnWindow w(conn());
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  type(w, "txt_rtn_round", "-0.40");
  // The focus stays where type() left it, so -0.40 was accepted; the -3 below pulls it back to its
  // own box.
  EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txt_note_no"));
  type(w, "txt_rtn_cst", "-3");
  EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "txt_rtn_cst"));
  type(w, "txt_rtn_cst", "3");
  // The amount itself is good, so the focus goes to the missing account and not back to the box.
  type(w, "txt_rtn_credit", "5");  // a deduction without its account
  EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(w, "combo_rtn_credit"));
}

}  // namespace
}  // namespace pelm::vouchers::purchase_return
