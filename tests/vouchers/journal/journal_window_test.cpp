// The journal and listing windows, driven through their controls by name:
// a line added by ADD, the side and its label, reopening by number, the
// Delete key, and the listing's refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "support/keyboard.h"
#include "vouchers/journal/journal_window.h"
#include "vouchers/journal/jv_list_window.h"
#include "vouchers/journal/voucher_book.h"

namespace pelm::vouchers::journal {
namespace {

class JournalWindowTest : public test::VoucherBook {
 protected:
  JournalWindowTest() {
    core::logon_state().fy_start = fy_start();
    core::logon_state().fy_end = fy_end();
  }
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void choose(QComboBox* box, int code) { box->setCurrentIndex(box->findData(code)); }
  static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
};

TEST_F(JournalWindowTest, AddReopenAndDeleteALine) {
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.show();
  QApplication::processEvents();
  auto* side = child<QComboBox>(w, "combo_cr_dr");
  auto* label = child<QLabel>(w, "Label14");
  EXPECT_EQ(label->text(), "DEBIT ACCOUNT");
  side->setCurrentIndex(1);
  EXPECT_EQ(label->text(), "CREDIT ACCOUNT");
  side->setCurrentIndex(0);

  auto* date = child<QLineEdit>(w, "tex");
  date->setText(day(10, 5).toString("dd/MM/yy"));
  auto* party = child<QComboBox>(w, "combo_accounts");
  choose(party, kExpense);
  auto* kinds = child<QListWidget>(w, "lis_cat");
  EXPECT_FALSE(kinds->isEnabled());  // an expense account is always ON ACCOUNT
  EXPECT_EQ(child<QComboBox>(w, "combo_bills")->currentText(), "ON ACCOUNT");
  choose(child<QComboBox>(w, "combo_cash"), kBank);
  child<QLineEdit>(w, "txt_rec_amt")->setText("250");
  child<QLineEdit>(w, "txt_narration")->setText("bank charges");
  child<QPushButton>(w, "cmd_save")->click();
  ASSERT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  auto* grid = child<QTableWidget>(w, "g1");
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, JournalWindow::Account)->text(), "STATE BANK");
  EXPECT_EQ(grid->item(0, JournalWindow::Amount)->text(), "250.00");
  EXPECT_EQ(grid->item(0, JournalWindow::Serial)->text(), "1");
  auto* number = child<QLineEdit>(w, "txt_vno");
  EXPECT_TRUE(number->isReadOnly());
  EXPECT_FALSE(date->isEnabled());
  const int vno = number->text().toInt();
  EXPECT_EQ(party->currentIndex(), -1);  // ON ACCOUNT: the party is chosen again for the next line
  EXPECT_EQ(value_of("select payact from daybok where vno = $1", vno), kExpense);
  expect_trial_balance();

  // A new voucher, then the saved one reopened by its number.
  child<QPushButton>(w, "cmd_new")->click();
  EXPECT_EQ(grid->rowCount(), 0);
  number->setText(QString::number(vno));
  enter(number);
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(party->currentData().toInt(), kExpense);
  EXPECT_TRUE(number->isReadOnly());

  // Delete takes the line out and puts its amount back; the voucher is gone.
  grid->setCurrentCell(0, 0);
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "250.00");
  EXPECT_FALSE(number->isReadOnly());
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 0);
  // PRINT printed the voucher just deleted (an empty page): now nothing.
  const auto shown = [] {
    int n = 0;
    for (QWidget* t : QApplication::topLevelWidgets()) n += t->isVisible() ? 1 : 0;
    return n;
  };
  const int before = shown();
  child<QPushButton>(w, "cmd_print")->click();
  EXPECT_EQ(shown(), before);

  // A number of no journal voucher.
  number->setText("9999");
  enter(number);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "NO VOUCHER FOUND");
  EXPECT_EQ(number->text(), "");
}

// Typing "CASH DISCOUNT R" and Enter into the account list picked "CASH":
// the search stopped at the blank. The whole name typed chooses.
TEST_F(JournalWindowTest, TypingAnAccountNameWithBlanksChoosesIt) {
  exec("insert into ledger_acts (code, name, type, city) values (106, 'CASH DISCOUNT RECEIVED', 30, 0), "
       "(107, 'CASH DISCOUNT ALLOWED', 29, 0)");
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  auto* party = child<QComboBox>(w, "combo_accounts");
  ASSERT_GE(party->findText("CASH"), 0);
  party->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(party, "CASH DISCOUNT R");
  EXPECT_EQ(party->currentData().toInt(), 106);
  enter(party);
  EXPECT_EQ(party->currentData().toInt(), 106);
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
}

// "CITY MEDICALS" typed and Enter chose SALES ROUND OFF: the Shift of each
// capital started the typing again, so only the last letter counted.
TEST_F(JournalWindowTest, AccountNamesTypedWithShiftChooseTheAccountTyped) {
  exec("insert into ledger_acts (code, name, type, city) values (106, 'CITY MEDICALS', 24, 0), "
       "(107, 'CASH DISCOUNT ALLOWED', 29, 0)");
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  auto* party = child<QComboBox>(w, "combo_accounts");
  for (const auto& [typed, code] : {std::pair{"CITY MEDICALS", 106}, {"CASH DISCOUNT A", 107}, {"Asha M", 101}}) {
    SCOPED_TRACE(typed);
    w.setFocus();
    party->setFocus();
    QApplication::processEvents();
    test::type_as_keyboard(party, typed);
    enter(party);
    EXPECT_EQ(party->currentData().toInt(), code);
  }
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
}

TEST_F(JournalWindowTest, ACustomerSettlesAListedBill) {
  open_item(900, kCustomer, "17", "1000", true, day(1, 5));
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.show();
  QApplication::processEvents();
  child<QLineEdit>(w, "tex")->setText(day(10, 5).toString("dd/MM/yy"));
  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  auto* kinds = child<QListWidget>(w, "lis_cat");
  ASSERT_TRUE(kinds->isEnabled());
  kinds->setFocus();
  kinds->setCurrentRow(1);
  child<QComboBox>(w, "combo_cash")->setFocus();  // leaving the list lists the bills
  QApplication::processEvents();
  auto* bills = child<QComboBox>(w, "combo_bills");
  ASSERT_EQ(bills->count(), 1);
  EXPECT_EQ(child<QLabel>(w, "tot_due")->text(), "1000.00");
  bills->setCurrentIndex(0);
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "1000.00");
  choose(child<QComboBox>(w, "combo_cash"), kIncome);
  child<QLineEdit>(w, "txt_rec_amt")->setText("400");
  child<QPushButton>(w, "cmd_save")->click();
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(money("select dr_amt from outstandings where vno = 900 and adj_no = 0"), Money::from_rupees(600));
  EXPECT_EQ(child<QComboBox>(w, "combo_accounts")->currentData().toInt(), kCustomer);  // kept for the next line
  expect_trial_balance();
}


// The bills of the line's book only: the accounted bill is listed; ticking
// "No Accounts" lists the "No Accounts" book's bill, whose line then settles it.
TEST_F(JournalWindowTest, TheBillsListedAreThoseOfTheLinesBook) {
  open_item(900, kCustomer, "17", "1000", true, day(1, 5));
  open_item(901, kCustomer, "18", "300", true, day(2, 5));
  exec("update outstandings set unact = 1 where vno = 901");
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.show();
  QApplication::processEvents();
  child<QLineEdit>(w, "tex")->setText(day(10, 5).toString("dd/MM/yy"));
  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  auto* kinds = child<QListWidget>(w, "lis_cat");
  kinds->setFocus();
  kinds->setCurrentRow(1);
  child<QComboBox>(w, "combo_cash")->setFocus();
  QApplication::processEvents();
  auto* bills = child<QComboBox>(w, "combo_bills");
  ASSERT_EQ(bills->count(), 1);
  EXPECT_EQ(bills->itemText(0), "17");
  QTest::mouseClick(child<QCheckBox>(w, "chk_acc"), Qt::LeftButton);
  ASSERT_EQ(bills->count(), 1);
  EXPECT_EQ(bills->itemText(0), "18");
  EXPECT_EQ(child<QLabel>(w, "tot_due")->text(), "300.00");
  bills->setCurrentIndex(0);
  choose(child<QComboBox>(w, "combo_cash"), kIncome);
  child<QLineEdit>(w, "txt_rec_amt")->setText("100");
  child<QPushButton>(w, "cmd_save")->click();
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  EXPECT_EQ(money("select dr_amt from outstandings where vno = 901 and adj_no = 0"), Money::from_rupees(200));
  EXPECT_EQ(money("select dr_amt from outstandings where vno = 900 and adj_no = 0"), Money::from_rupees(1000));
  expect_trial_balance();
}

// CREDIT A/C "STATE" and Enter showed the party's panel; a click on DEBIT
// ACCOUNT then only put the panel away, the focus stayed in CREDIT A/C and
// what was typed next changed the credit account, while DEBIT ACCOUNT kept
// the list's first entry. The click goes to the box clicked.
TEST_F(JournalWindowTest, AClickOnDebitAccountWhileThePartyPanelShowsGoesThere) {
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.resize(900, 600);
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  child<QLineEdit>(w, "tex")->setText(day(10, 5).toString("dd/MM/yy"));
  auto* party = child<QComboBox>(w, "combo_accounts");
  auto* counter = child<QComboBox>(w, "combo_cash");
  auto* panel = child<QTableWidget>(w, "g");
  party->setFocus();
  QApplication::processEvents();
  party->showPopup();  // the list dropped down, as a click on it does
  QApplication::processEvents();
  test::type_as_keyboard(party->view(), "STATE");
  enter(party->view());
  QApplication::processEvents();
  ASSERT_EQ(party->currentData().toInt(), kBank);
  ASSERT_TRUE(panel->isVisible()) << "the party's panel is shown";

  // Where the panel stands over the box, at its right end: the click goes
  // to whatever the mouse finds there, as on a screen.
  const QPoint at = counter->mapTo(&w, QPoint(counter->width() - 40, counter->height() / 2));
  ASSERT_TRUE(panel->geometry().contains(at)) << "the panel covers the box's right end";
  QWidget* hit = w.childAt(at);
  ASSERT_NE(hit, nullptr);
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&w, at));
  QApplication::processEvents();
  if (counter->view() && counter->view()->isVisible()) counter->hidePopup();
  QApplication::processEvents();
  EXPECT_TRUE(counter->hasFocus()) << "the focus is in "
                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                   : std::string("nothing"));
  EXPECT_FALSE(panel->isVisible());
  test::type_as_keyboard(counter, "DISCOUNT R");
  enter(counter);
  EXPECT_EQ(counter->currentData().toInt(), kIncome);
  EXPECT_EQ(party->currentData().toInt(), kBank) << "the credit account is as chosen";

  child<QLineEdit>(w, "txt_rec_amt")->setText("250");
  child<QPushButton>(w, "cmd_save")->click();
  ASSERT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  const int vno = child<QLineEdit>(w, "txt_vno")->text().toInt();
  EXPECT_EQ(value_of("select payact from daybok where vno = $1", vno), kBank);
  EXPECT_EQ(value_of("select recact from daybok where vno = $1", vno), kIncome);
  auto* grid = child<QTableWidget>(w, "g1");
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, JournalWindow::Account)->text(), "DISCOUNT RECEIVED");
}

// A column "JOURNAL A/C" stood first in the grid, before the voucher's own
// columns; at 1024x768 the journal account's name and side did not fit it.
// The grid shows the voucher's own columns in their order, the first of them
// the other account, whole, for a line added and for the voucher reopened.
TEST_F(JournalWindowTest, TheGridShowsTheLinesColumnsInOrderAt1024x768) {
  exec("insert into ledger_acts (code, name, type, city) values "
       "(106, 'SREE KRISHNA CO-OPERATIVE URBAN BANK LTD', 26, 0)");
  core::MessageRecorder messages;
  JournalWindow w(conn());
  w.resize(1024, 768);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* grid = child<QTableWidget>(w, "g1");
  ASSERT_EQ(grid->columnCount(), JournalWindow::ColumnCount);
  // Headings as the grid shows them, left to right, and every heading
  // including those of the hidden columns (the account's and the bill's codes).
  const auto headings = [grid](bool shown_only) {
    QStringList out;
    for (int v = 0; v < grid->columnCount(); ++v) {
      const int c = grid->horizontalHeader()->logicalIndex(v);
      if (!shown_only || !grid->isColumnHidden(c)) out << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    return out.join(" | ").toStdString();
  };
  EXPECT_EQ(headings(false),
            "DEBIT ACCOUNT | ACCOUNT code | REF/BILL | REF CODE | REC NO | CHQ NO | CHQ DT | AMOUNT | POSTING | "
            "ACCOUNT? | NARRATION | SERIAL |  |  | ");
  EXPECT_EQ(headings(true),
            "DEBIT ACCOUNT | REF/BILL | REC NO | CHQ NO | CHQ DT | AMOUNT | POSTING | ACCOUNT? | NARRATION | SERIAL");

  child<QLineEdit>(w, "tex")->setText(day(10, 5).toString("dd/MM/yy"));
  choose(child<QComboBox>(w, "combo_accounts"), kExpense);
  choose(child<QComboBox>(w, "combo_cash"), 106);
  child<QLineEdit>(w, "txt_rec_amt")->setText("1250");
  child<QLineEdit>(w, "txt_narration")->setText("bank charges");
  child<QPushButton>(w, "cmd_save")->click();
  ASSERT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  const int vno = child<QLineEdit>(w, "txt_vno")->text().toInt();

  // The line's cells as shown, left to right; the first whole in its column.
  const auto shown_line = [&] {
    QApplication::processEvents();
    QStringList out;
    for (int v = 0; v < grid->columnCount(); ++v) {
      const int c = grid->horizontalHeader()->logicalIndex(v);
      if (!grid->isColumnHidden(c)) out << (grid->item(0, c) ? grid->item(0, c)->text() : QString());
    }
    const int first = grid->horizontalHeader()->logicalIndex(0);
    EXPECT_GE(grid->columnWidth(first), static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(first))
        << "the first column cuts its text";
    return out.join(" | ").toStdString();
  };
  const std::string line =
      "SREE KRISHNA CO-OPERATIVE URBAN BANK LTD | ON ACCOUNT |  |  |  | 1250.00 | CURRENT | NO | bank charges | 1";
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(shown_line(), line);

  child<QPushButton>(w, "cmd_new")->click();
  child<QLineEdit>(w, "txt_vno")->setText(QString::number(vno));
  enter(child<QLineEdit>(w, "txt_vno"));
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(shown_line(), line);
}

TEST_F(JournalWindowTest, ListingStartsOnTheYearAndRefusesAnEmptyChoice) {
  core::MessageRecorder messages;
  JvListWindow w(conn());
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Voucher Listings");
  EXPECT_EQ(child<QLineEdit>(w, "tex1")->text(), fy_start().toString("dd/MM/yy"));
  EXPECT_EQ(child<QLineEdit>(w, "tex2")->text(), QDate::currentDate().toString("dd/MM/yy"));
  auto* accounts = child<QComboBox>(w, "Combo1");
  EXPECT_EQ(accounts->itemText(0), "  All  ");
  auto* particulars = child<QTableWidget>(w, "g");
  choose(accounts, kCustomer);
  EXPECT_TRUE(particulars->isVisible());
  EXPECT_EQ(particulars->item(particulars->rowCount() - 1, 0)->text(), "City : -");
  choose(accounts, 1);  // a fixed account: no particulars
  EXPECT_FALSE(particulars->isVisible());
  QTest::keyClick(accounts, Qt::Key_Delete);
  child<QPushButton>(w, "Command1")->click();
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");
  EXPECT_EQ(messages.last()->title, "Pelm : INVALID DATA");
}

}  // namespace
}  // namespace pelm::vouchers::journal
