// The chart-of-accounts windows, driven through controls found by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/shared/messages.h"
#include "masters/accounts/account_lists.h"
#include "masters/accounts/ledger_windows.h"
#include "platform/report/preview_window.h"
#include "support/keyboard.h"
#include "support/window_test.h"

namespace pelm::masters::accounts {
namespace {

// Drives the account, group and list windows as a clerk would, then checks the outcome in three
// places: the controls, the MessageRecorder and rows read back by SQL. A test opens a window on
// the fixture's connection, shows it, finds controls by object name and sends picks, keys or
// clicks. Tests that look at messages build the recorder before the window, so that it is there
// when a save or delete is refused. Object names are reused between windows and modes, so a name
// such as Combo4 has to be read together with the window it belongs to.
class AccountWindowTest : public test::WindowTest {
 protected:
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // signal is sent by hand to make the window react as to a real pick. The text must match an
  // entry exactly, case included. A failed ASSERT leaves this helper but not the calling test,
  // which carries on with the old selection.
  static void pick(QComboBox* c, const QString& text) {
    const int at = c->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    c->setCurrentIndex(at);
    emit c->activated(at);
  }
};

TEST_F(AccountWindowTest, AddAccountShowsFieldsByGroupAndSavesSignedBalances) {
  core::MessageRecorder messages;
  LedgerAccountWindow w(conn(), LedgerAccountWindow::Mode::Add);
  EXPECT_EQ(w.objectName(), "led_act");
  show(w);
  auto* group = child<QComboBox>(w, "Combo1");
  pick(group, "Bank Accounts");
  // isVisible is true only while the window itself is showing, which is why show comes before
  // these checks. A bank account asks for Text5 but not for Text3 or the area in Combo4.
  EXPECT_TRUE(child<QLineEdit>(w, "Text5")->isVisible());
  EXPECT_FALSE(child<QLineEdit>(w, "Text3")->isVisible());
  EXPECT_FALSE(child<QComboBox>(w, "Combo4")->isVisible());
  pick(group, "Indirect Expenses");
  EXPECT_FALSE(child<QLineEdit>(w, "Text5")->isVisible());
  EXPECT_EQ(child<QLabel>(w, "Label15")->text(), "Under Primary type Expense.  Affects gross profit : No");
  pick(group, "Sundry Debtors");
  EXPECT_TRUE(child<QLineEdit>(w, "Text3")->isVisible());
  EXPECT_TRUE(child<QComboBox>(w, "Combo4")->isVisible());

  test::type_as_keyboard(child<QLineEdit>(w, "Text1"), "Kaveri Stores");
  // The amount goes in without a sign; the CR side picked next turns 1500 into -1500.00 in the
  // table.
  child<QLineEdit>(w, "Text4")->setText("1500");
  pick(child<QComboBox>(w, "Combo2"), "CR");
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  // Name, group and balance are filled in by now, so the missing area is what stops this first
  // save. The pointer is asserted because the next line reads through it.
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION") << "a party needs an area";
  // An area that was put in as text, not picked from the list, is enough. The message count
  // staying at 1 shows that the second save raised nothing new.
  child<QComboBox>(w, "Combo4")->setEditText("Somewhere");
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  EXPECT_EQ(messages.seen.size(), 1u);
  // Credit balances are stored below zero, and a new account without postings starts with its
  // closing balance equal to its opening one.
  EXPECT_EQ(value<std::string>("select opbal || '|' || clos_bal from ledger_acts where name = 'Kaveri Stores'"),
            "-1500.00|-1500.00");
  EXPECT_TRUE(child<QLineEdit>(w, "Text1")->text().isEmpty());
  EXPECT_EQ(child<QLineEdit>(w, "Text4")->text(), "0.00");
  EXPECT_EQ(group->currentText(), "Sundry Debtors") << "the group stays for the next account";
}

// "SUNDRY D" typed in the group list and Enter showed Sundry Debtors, but
// not its address and area, and SAVE refused "INVALID SELECTION": a group
// found by typing counts as one picked, from the keyboard alone.
TEST_F(AccountWindowTest, AGroupTypedAndEnteredShowsItsFieldsAndSaves) {
  core::MessageRecorder messages;
  LedgerAccountWindow w(conn(), LedgerAccountWindow::Mode::Add);
  show(w);
  auto* name = child<QLineEdit>(w, "Text1");
  name->setFocus();
  pelm::test::type_as_keyboard(name, "Kaveri Stores");
  QTest::keyClick(name, Qt::Key_Return);
  auto* group = child<QComboBox>(w, "Combo1");
  // The typing that follows is meant for the list that Return leads to, so the test stops here if
  // the focus went elsewhere.
  ASSERT_TRUE(group->hasFocus());
  // Case is ignored and the typed part is completed. The D is needed to tell Sundry Debtors from
  // Sundry Creditors.
  pelm::test::type_as_keyboard(group, "SUNDRY D");
  EXPECT_EQ(group->currentText(), "Sundry Debtors");
  QTest::keyClick(group, Qt::Key_Return);
  // Lets work queued by the Return run before visibility and focus are checked.
  QApplication::processEvents();
  EXPECT_TRUE(child<QLineEdit>(w, "Text5")->isVisible()) << "the address";
  EXPECT_TRUE(child<QComboBox>(w, "Combo5")->isVisible()) << "the city";
  EXPECT_TRUE(child<QComboBox>(w, "Combo4")->isVisible()) << "the area";
  EXPECT_FALSE(child<QLabel>(w, "Label15")->text().isEmpty()) << "the group's description";
  EXPECT_TRUE(child<QLineEdit>(w, "Text4")->hasFocus()) << "Enter moved on to the opening balance";
  snapshot(w, "led_act_group_typed");

  auto* area = child<QComboBox>(w, "Combo4");
  area->setFocus();
  pelm::test::type_as_keyboard(area, "Market Road");
  auto* save = child<QPushButton>(w, "Command2");
  save->setFocus();
  QTest::keyClick(save, Qt::Key_Return);
  // The text after << is evaluated on failure alone, when seen holds a message and last() has one
  // to give.
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  // The join proves that the account was stored with the code of the typed group, not just that a
  // row was added.
  EXPECT_EQ(value<long>("select count(*) from ledger_acts a join ledger_grps g on g.code = a.type "
                        "where a.name = 'Kaveri Stores' and g.name = 'Sundry Debtors'"),
            1);
}

// The opening balance: its second figure after the point takes the clerk to
// its side; a balance of 0 has no side to ask, and Tab passes over it.
TEST_F(AccountWindowTest, AnOpeningBalanceLeadsToItsSideAndNoneSkipsIt) {
  core::MessageRecorder messages;
  // Both modes get a fresh window. In Modify no account is chosen first, so the focus rule holds
  // without a loaded account too.
  for (const auto mode : {LedgerAccountWindow::Mode::Add, LedgerAccountWindow::Mode::Modify}) {
    LedgerAccountWindow w(conn(), mode);
    show(w);
    auto* op = child<QLineEdit>(w, "Text4");
    op->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    op->selectAll();
    // Typing is split to see both states: 1500.0 has one figure past the point and keeps the
    // focus, and one more 0 makes 1500.00 and moves it to Combo2.
    QTest::keyClicks(op, "1500.0");
    EXPECT_TRUE(op->hasFocus());
    QTest::keyClicks(op, "0");
    EXPECT_TRUE(child<QComboBox>(w, "Combo2")->hasFocus()) << "two figures after the point";
    op->setText("0.00");
    op->setFocus();
    QTest::keyClick(op, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(child<QComboBox>(w, "Combo2")->hasFocus()) << "no balance: no side";
    EXPECT_FALSE(op->hasFocus());
  }
}

TEST_F(AccountWindowTest, ModifyLoadsAnAccountProtectsDefaultsAndRefusesDeleteOfUsedOnes) {
  // The stored -2500 must show as 2500.00 with CR, because the window splits the signed value into
  // an amount and a side. The day book row below makes this a used account, which the delete
  // refusal depends on.
  exec("insert into ledger_acts (code, name, type, opbal) values (101, 'Lakshmi Traders', 29, -2500)");
  exec("insert into daybok (recact, payact, amount) values (101, 1, 10)");
  core::MessageRecorder messages(core::Answer::Yes);
  LedgerAccountWindow w(conn(), LedgerAccountWindow::Mode::Modify);
  EXPECT_EQ(w.objectName(), "led_act_mod");
  show(w);
  // In this mode Combo4 chooses the account to load; in Add mode the same name is the area list.
  auto* select = child<QComboBox>(w, "Combo4");
  pick(select, "Lakshmi Traders");
  EXPECT_EQ(child<QLineEdit>(w, "Text4")->text(), "2500.00");
  EXPECT_EQ(child<QComboBox>(w, "Combo2")->currentText(), "CR");
  EXPECT_TRUE(child<QLineEdit>(w, "Text1")->isEnabled());
  QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text,
            "TRANSACTIONS BELONGING TO THIS PARTY EXIST IN RECORDS. THIS A/C CANNOT BE DELETED.");

  // CASH is account 1, a default one: its name and group are locked, and its delete refusal has a
  // text of its own.
  pick(select, "CASH");
  EXPECT_FALSE(child<QLineEdit>(w, "Text1")->isEnabled());
  EXPECT_FALSE(child<QComboBox>(w, "Combo1")->isEnabled());
  QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, "DEFAULT ACCOUNT. DELETION NOT PERMITTED.");
  // A count of 2 shows that both refused deletes left their rows in place.
  EXPECT_EQ(value<long>("select count(*) from ledger_acts where code in (1, 101)"), 2);
}

TEST_F(AccountWindowTest, StopBillingBoxIsCyanWithTheFocusAndTealWhenLeft) {
  exec("insert into ledger_acts (code, name, type) values (102, 'Ganga Medicals', 24)");
  LedgerAccountWindow w(conn(), LedgerAccountWindow::Mode::Modify);
  show(w);
  pick(child<QComboBox>(w, "Combo4"), "Ganga Medicals");
  auto* stop = child<QCheckBox>(w, "Check2");
  // A hidden box could not take the focus, and the colour checks would then fail for the wrong
  // reason. Group 24, Sundry Debtors, is one that shows it.
  ASSERT_TRUE(stop->isVisible());
  auto* save = child<QPushButton>(w, "Command5");
  const QColor cyan(0x80, 0xFF, 0xFF), teal(0x00, 0xC0, 0xC0);
  // The second round shows that the colour follows the focus again after the box has been left
  // once, not just on the first entry.
  for (int round = 0; round < 2; ++round) {
    stop->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(stop->palette().color(QPalette::Base), cyan) << round;
    save->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(stop->palette().color(QPalette::Base), teal) << round;
  }
  snapshot(w, "led_act_mod_stop_left");
}

TEST_F(AccountWindowTest, GroupWindowsAddUnderAParentAndRefuseAMoveIntoTheOwnBranch) {
  core::MessageRecorder messages;
  {
    // The inner block destroys this window before the Modify window is built. By then the new
    // group is in the table with code 91.
    LedgerGroupWindow add(conn(), LedgerGroupWindow::Mode::Add);
    EXPECT_EQ(add.objectName(), "led_grps_add");
    show(add);
    test::type_as_keyboard(child<QLineEdit>(add, "Text1"), "RURAL parties");
    EXPECT_EQ(child<QLineEdit>(add, "Text1")->text(), "Rural Parties");
    pick(child<QComboBox>(add, "Combo1"), "Sundry Debtors");
    EXPECT_EQ(child<QLabel>(add, "Label3")->text(), "Under Primary type Asset");
    QTest::mouseClick(child<QPushButton>(add, "Command1"), Qt::LeftButton);
    EXPECT_TRUE(messages.seen.empty());
  }
  // Inserted before the Modify window is built, so that its lists can offer the row. The link to
  // Rural Parties is the name in d_type; parent holds 24, the top group of the branch, and does
  // not show it.
  exec("insert into ledger_grps (code, name, p_type, d_type, parent) values (92, 'Rural Sub', 'Asset', 'Rural Parties', 24)");
  LedgerGroupWindow mod(conn(), LedgerGroupWindow::Mode::Modify);
  EXPECT_EQ(mod.objectName(), "led_grps_mod");
  show(mod);
  pick(child<QComboBox>(mod, "Combo2"), "Rural Parties");
  EXPECT_EQ(child<QComboBox>(mod, "Combo1")->currentText(), "Sundry Debtors");
  // Tries to put group 91 under 92, its own sub-group, which would close a circle.
  pick(child<QComboBox>(mod, "Combo1"), "Rural Sub");
  QTest::mouseClick(child<QPushButton>(mod, "Command1"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID DATA");
  QTest::mouseClick(child<QPushButton>(mod, "Command2"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, "DEFAULT GROUP. DELETION NOT PERMITTED") << "groups 91 to 100 stay";
  // The parent's name is still the old one, so the refused move wrote nothing.
  EXPECT_EQ(value<std::string>("select d_type from ledger_grps where code = 91"), "Sundry Debtors");
}

TEST_F(AccountWindowTest, ListChoicesNameTheLayoutAndSelection) {
  auto area = ledger_list_choice(1, Display::Screen);
  EXPECT_EQ(area.name, "led_area_list");
  EXPECT_TRUE(area.laser);
  EXPECT_EQ(area.selection, "{ledger_acts.code}>100");
  auto stopped = ledger_list_choice(4, Display::Print);
  EXPECT_EQ(stopped.name, "led_list");
  EXPECT_FALSE(stopped.laser);
  EXPECT_EQ(stopped.selection, "{ledger_acts.stop_billing}=1");
  auto credit = opbal_list_choice(0, 1, Display::Screen);
  EXPECT_EQ(credit.name, "opbal_list_A");
  EXPECT_EQ(credit.selection, "{ledger_acts.opbal}<0");

  // Every layout opens and reads; the selections keep what they promise.
  exec("insert into ledger_acts (code, name, type, opbal, un_opbal, stop_billing) values "
       "(101, 'Zero Book', 24, 0, 500, 0), (102, 'Credit One', 24, -10, 0, 1)");
  // The transaction is local to the call and not committed, as the job just reads. It ends on
  // return, which matters because a pqxx connection takes one transaction at a time.
  auto rows_of = [&](const ListChoice& c) {
    auto job = make_list_job(c, "Firm");
    pqxx::work tx(conn());
    return job.fetch(tx).rows.size();
  };
  const long all = value<long>("select count(*) from ledger_acts");
  for (int f = 0; f < 5; ++f)
    for (auto d : {Display::Screen, Display::Preview}) EXPECT_GT(rows_of(ledger_list_choice(f, d)), 0u) << f;
  // The counts follow from the two rows inserted above. By area, codes above 100 give 101 and 102;
  // stopped billing gives 102 alone; credit balances give 102 with its -10. Zero balances are then
  // all accounts but 102.
  EXPECT_EQ(rows_of(ledger_list_choice(0, Display::Preview)), static_cast<size_t>(all));
  EXPECT_EQ(rows_of(ledger_list_choice(1, Display::Preview)), 2u) << "no default accounts by area";
  EXPECT_EQ(rows_of(ledger_list_choice(4, Display::Preview)), 1u);
  EXPECT_EQ(rows_of(opbal_list_choice(1, 1, Display::Screen)), 1u);
  EXPECT_EQ(rows_of(opbal_list_choice(0, 3, Display::Preview)), static_cast<size_t>(all - 1))
      << "an account with only a No Accounts balance is a zero balance";

  AccountListWindow w(conn(), AccountListWindow::Kind::OpeningBalance);
  EXPECT_EQ(w.objectName(), "opbal_list");
  show(w);
  child<QRadioButton>(w, "Frame3_1")->setChecked(true);
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  ASSERT_NE(report::ReportPreview::current(), nullptr);
  EXPECT_GE(report::ReportPreview::current()->page_count(), 1);
  // Left open, this preview could itself satisfy the next non-null check even if Return opened
  // nothing.
  report::ReportPreview::current()->close();
  QApplication::processEvents();
  // Enter on SHOW did nothing at all: it presses it, as everywhere.
  auto* show_button = child<QPushButton>(w, "Command1");
  show_button->setFocus();
  QTest::keyClick(show_button, Qt::Key_Return);
  ASSERT_NE(report::ReportPreview::current(), nullptr);
  report::ReportPreview::current()->close();
}

}  // namespace
}  // namespace pelm::masters::accounts
