// The settings windows on the offscreen platform: their saves and messages,
// Enter, Escape and the light cyan of the focused field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "core/settings/cust_options.h"
#include "core/settings/form_behaviour.h"
#include "core/settings/settings_windows.h"
#include "core/settings/users.h"
#include "settings_fixture.h"
#include "support/keyboard.h"
#include "support/second_user.h"

namespace pelm::core::settings {
namespace {

// Drives the settings windows through their own widgets, found by object name, and checks what a
// user would notice (messages, focus, colours) together with what the data file then holds. show()
// takes a window into the fixture, and child(), click() and type() look inside that window, so a
// window must be in place before them. Messages go to a recorder that answers Yes until a test
// changes its answer. Several tests also set or read state outside the window: the log-on state,
// the options kept in cust_opt() and the code prompt. TearDown removes the window and the prompt
// before the base class lets the administrator's connection go.
class SettingsWindowTest : public SettingsTest {
 protected:
  void TearDown() override {
    // PELM_SCREENSHOT_DIR=<folder>: keep a picture of the last window shown.
    if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOT_DIR"); !dir.isEmpty() && window)
      window->grab().save(dir + "/" + window->objectName() + ".png");
    // The window holds on to a connection, so it goes while that is still open. The prompt is
    // cleared because a test may have installed a lambda that refers to its own locals, which are
    // gone by now.
    window.reset();
    set_code_prompt({});
  }
  // Takes ownership of w. The next window is already built when reset() deletes the former one, so
  // pointers got from child() before a second show() are dangling after it. The wait for
  // activation matters because hasFocus() is true only inside the active window.
  QWidget* show(QWidget* w) {
    window.reset(w);
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    QApplication::processEvents();
    return w;
  }
  // Searches the whole widget tree below the window, not just its direct children. A missing name
  // is reported but null is still returned, since ASSERT cannot be used in a function that returns
  // a value; a caller that goes on to use it crashes after the report.
  template <typename T = QWidget>
  T* child(const char* name) {
    T* c = window->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
  // Selecting everything first makes the typed text replace what the box held; without it a second
  // type() into the same box would add to the first.
  void type(const char* name, const QString& text) {
    auto* e = child<QLineEdit>(name);
    e->setFocus();
    e->selectAll();
    test::type_as_keyboard(e, text);
  }
  // Gives an empty string when nothing has been said. An old message stays the last one, so a test
  // that expects silence has to look at messages.seen instead.
  QString last_text() const { return messages.last() ? messages.last()->text : QString(); }
  QString last_title() const { return messages.last() ? messages.last()->title : QString(); }
  static bool cyan(QWidget* w) { return w->palette().color(QPalette::Base) == kFocusColour; }

  // Yes lets a confirming question go through to the save; a test that wants the refusal sets
  // answer to No. Declared before window, so it is destroyed after it and can still take a message
  // from a closing window.
  MessageRecorder messages{Answer::Yes};
  std::unique_ptr<QWidget> window;
};

TEST_F(SettingsWindowTest, UserAddWindowKeysColoursAndSave) {
  show(make_user_window(admin()));
  auto* text1 = child<QLineEdit>("Text1");
  // The colour is put on as the box takes the focus, so the events are processed before the
  // palette is read.
  text1->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(cyan(text1));
  EXPECT_EQ(child<QLabel>("Label3")->text(), "Type new user name. Max Len - 50");
  const QString name = unique_name("Typist");
  // unique_name() gives small letters already. Typing it in capitals therefore shows the change:
  // the box must hold the small-letter name again once Enter has moved the focus on.
  test::type_as_keyboard(text1, name.toUpper());
  QTest::keyClick(text1, Qt::Key_Return);
  EXPECT_TRUE(child<QLineEdit>("Text2")->hasFocus());
  EXPECT_FALSE(cyan(text1));
  EXPECT_EQ(text1->text(), name);  // lower-cased when left

  QTest::keyClicks(child<QLineEdit>("Text2"), "abc");
  // One letter differs from Text2, so the save must stop at the comparison and put the focus in
  // the confirming box.
  type("Text3", "abd");
  click("Command1");
  EXPECT_EQ(last_text(), "CONFIRM YOUR NEW PASSWORD AGAIN.");
  EXPECT_EQ(last_title(), "Pelm : REGRET");
  EXPECT_TRUE(child<QLineEdit>("Text3")->hasFocus());

  type("Text3", "abc");
  click("Command1");
  // The question is still the last message after the save: a successful add says nothing more. The
  // recorder has answered it Yes.
  EXPECT_EQ(last_text(), "ACCEPT ?");
  EXPECT_EQ(last_title(), "Pelm : CONFIRMATION");
  // user_id_of() gives 0 for an unknown name and the administrator is 1, so a number above 1 means
  // a new row.
  EXPECT_GT(user_id_of(name), 1);
  EXPECT_TRUE(text1->text().isEmpty());
  // Opens a real connection as the new user's server role, which proves that the role was made
  // with this password and not just the row in users.
  EXPECT_NO_THROW(sign_on(name, "abc"));

  // The administrator's list shows names, never a password.
  click("Command2");
  auto* g1 = child<QTableWidget>("G1");
  bool listed = false;
  // item() returns null for a cell that was never filled, hence the checks before each text is
  // read.
  for (int r = 0; r < g1->rowCount(); ++r) {
    if (g1->item(r, 1) && g1->item(r, 1)->text() == name) listed = true;
    if (g1->item(r, 2)) {
      EXPECT_NE(g1->item(r, 2)->text(), "abc");
    }
  }
  EXPECT_TRUE(listed);
  EXPECT_EQ(child<QPushButton>("Command2")->text(), "Clear List ( &1 )");

  // Escape closes the window without deleting it; the fixture still owns it, which is why
  // isVisible() can be asked afterwards.
  QTest::keyClick(text1, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

// The add window's own check, before its question: a name that looks like
// another user's in capitals or small letters exists, and the message says
// whose; one with a character that does not show as itself (typed or pasted)
// is not accepted, and it says which; nothing is added, the box has the focus.
TEST_F(SettingsWindowTest, UserAddWindowRefusesNamesThatLookLikeAnothers) {
  show(make_user_window(admin()));
  const int users = value<int>("select count(*) from users");
  // The messages show how the typed name is treated. ADM1N and adrnin are quoted as typed, but in
  // the Cyrillic case the capital U+0410 goes in and the message names its small letter U+0430.
  const struct {
    QString name;
    const char* text;
    const char* title;
  } cases[] = {
      {"ADM1N", "THIS USER NAME EXISTS. ADM1N LOOKS LIKE THE USER ADMIN.", "Pelm : REGRET"},
      {"adrnin", "THIS USER NAME EXISTS. adrnin LOOKS LIKE THE USER admin.", "Pelm : REGRET"},
      {"ADMIN", "THIS USER NAME EXISTS.", "Pelm : REGRET"},
      {QString::fromUtf8("\u0410D\u041CIN"),
       "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u0430\" (U+0430) IS NOT TAKEN IN A NAME.",
       "Pelm : INVALID DATA"},
      {QString::fromUtf8("admin\u2800"),
       "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u2800\" (U+2800) IS NOT TAKEN IN A NAME.",
       "Pelm : INVALID DATA"},
      {QString::fromUtf8("jos\u00E9"),
       "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u00E9\" (U+00E9) IS NOT TAKEN IN A NAME.",
       "Pelm : INVALID DATA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // Typed where a keyboard types it; pasted where it cannot.
    bool typeable = true;
    for (const QChar ch : c.name) typeable = typeable && ch.unicode() < 128;
    if (typeable) {
      type("Text1", c.name);
    } else {
      auto* name = child<QLineEdit>("Text1");
      name->setFocus();
      name->setText(c.name);
    }
    type("Text2", "abc");
    type("Text3", "abc");
    // Exactly one more message must come from the click. A count is needed because the text alone
    // would not show that the question had been asked as well.
    const auto before = messages.seen.size();
    click("Command1");
    ASSERT_EQ(messages.seen.size(), before + 1) << "one message, and no question";
    EXPECT_EQ(last_text(), c.text);
    EXPECT_EQ(last_title(), c.title);
    EXPECT_TRUE(child<QLineEdit>("Text1")->hasFocus());
  }
  // Counted once after all the cases, so a row added by any one of them shows here.
  EXPECT_EQ(value<int>("select count(*) from users"), users);
}

TEST_F(SettingsWindowTest, OnlyTheAdministratorListsUsers) {
  // Only the log-on's user id changes; the connection is still the administrator's. The refusal
  // therefore comes from cur_user_id and not from the server role.
  logon_state().cur_user_id = 2;
  show(make_user_window(admin()));
  click("Command2");
  EXPECT_EQ(last_text(), "SUPER USER COMMAND. YOU ARE NOT ALLOWED TO VIEW DETAILS.");
  EXPECT_EQ(last_title(), "Pelm : PERMISSION DENIED.");
  auto* g1 = child<QTableWidget>("G1");
  // The grid keeps one row with no item in its name column: the refusal came before anything was
  // listed.
  EXPECT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, 1), nullptr);
}

// A clerk holding Users > Modify gives the old password of the user whose
// password he changes.
TEST_F(SettingsWindowTest, UserModifyWindowChangesPasswordAndRefusesDeletingTheAdministrator) {
  const QString name = unique_name("mod");
  ASSERT_TRUE(add_user(admin(), 1, name, "old").ok);
  test::SecondUser clerk(admin(), file, "modifier");
  // The item is given together with both menus above it, because an item that is not a rights item
  // counts only when every menu over it is allowed too.
  clerk.allow({"mfile", "mnu_usr", "mnu_usr_mod"});
  auto as_clerk = clerk.connect();
  // The window goes by two things that must name the same person: the log-on state for who is
  // asking, and the connection for what the server lets him do.
  logon_state().cur_user_id = clerk.id();
  show(make_usr_mod_window(*as_clerk));
  auto* combo = child<QComboBox>("Combo1");
  EXPECT_FALSE(child<QLineEdit>("Text1")->isEnabled());
  combo->setCurrentIndex(combo->findText(name));
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so
  // the test emits it to make the window load the chosen user.
  emit combo->activated(combo->currentIndex());
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), name);
  EXPECT_TRUE(child<QLineEdit>("Text2")->isEnabled());
  type("Text2", "wrong");
  type("Text3", "new");
  type("Text4", "new");
  click("Command1");
  EXPECT_EQ(last_text(), "INVALID OLD PASSWORD. HENCE PERMISSION TO CHANGE PASSWORD DENIED.");
  EXPECT_TRUE(child<QLineEdit>("Text2")->hasFocus());

  // Only the old password is typed again. The refusal left "new" in Text3 and Text4, and the
  // second click relies on that.
  type("Text2", "old");
  click("Command1");
  EXPECT_EQ(last_text(), "SUCCESSFULLY CHANGED.");
  EXPECT_EQ(last_title(), "Brask Pelm");
  EXPECT_NO_THROW(sign_on(name, "new"));

  combo->setCurrentIndex(combo->findText("admin"));
  emit combo->activated(combo->currentIndex());
  // The refusal must be the last message even though the recorder says Yes to any question, so a
  // confirming answer cannot get the administrator deleted.
  click("Command2");
  EXPECT_EQ(last_text(), "SUPER USER CAN ONLY BE MODIFIED. THIS ACCOUNT CAN NOT BE DELETED.");
  EXPECT_EQ(last_title(), "Pelm : INVALID OPERATION.");
  window.reset();  // before the clerk's connection goes
}

// The administrator sets another user's password without the old one, its
// box disabled (a user the books name, who cannot be deleted, is shut out
// so); for his own password the box is asked again.
TEST_F(SettingsWindowTest, UserModifyWindowAsksTheAdministratorNoOldPasswordOfAnotherUser) {
  const QString name = unique_name("leaver");
  ASSERT_TRUE(add_user(admin(), 1, name, "old").ok);
  // A day book row under his id makes him a user the books name, the case in which a new password
  // is the way to shut him out.
  exec("insert into daybok (vno, userid, recact, payact) values (1, " + std::to_string(user_id_of(name)) + ", 1, 2)");
  show(make_usr_mod_window(admin()));
  auto* combo = child<QComboBox>("Combo1");
  auto* text2 = child<QLineEdit>("Text2");
  combo->setCurrentIndex(combo->findText(name));
  emit combo->activated(combo->currentIndex());
  EXPECT_FALSE(text2->isEnabled());
  // Starting from the list, Tab has to skip the disabled Text2 and land in Text3.
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Tab);
  EXPECT_TRUE(child<QLineEdit>("Text3")->hasFocus()) << "the old password's box is passed by";
  type("Text3", "new1");
  type("Text4", "new1");
  click("Command1");
  EXPECT_EQ(last_text(), "SUCCESSFULLY CHANGED.");
  EXPECT_THROW(sign_on(name, "old"), std::exception) << "his old password opens nothing";
  EXPECT_NO_THROW(sign_on(name, "new1"));
  // The save fills the list again and drops the choice, so the box is enabled until another user
  // is chosen. The administrator must be picked afresh below.
  EXPECT_TRUE(text2->isEnabled()) << "the list filled again, nobody chosen";

  combo->setCurrentIndex(combo->findText("admin"));
  emit combo->activated(combo->currentIndex());
  EXPECT_TRUE(text2->isEnabled());
  // Text2 is left empty on purpose. Choosing himself brings the check of the old password back,
  // and the sign-on at the end shows that his password did not change.
  type("Text3", "new1");
  type("Text4", "new1");
  click("Command1");
  EXPECT_EQ(last_text(), "INVALID OLD PASSWORD.");
  EXPECT_TRUE(text2->hasFocus());
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword));
}

TEST_F(SettingsWindowTest, PermissionsWindowWithNoOtherUserSaysSoAndClosesItselfOnly) {
  // show() is not used here, because it waits for the window to become active and this one closes
  // itself at once. The short wait runs the event loop so that the message and the closing can
  // happen.
  window.reset(make_permissions_window(admin()));
  window->show();
  QTest::qWait(50);
  EXPECT_EQ(last_text(), "NO USERS FOUND. ADD USERS FROM MAIN SOFTWARE");
  EXPECT_EQ(last_title(), "Pelm ");
  EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowTest, PermissionsWindowListsAndSwitchesRights) {
  const QString name = unique_name("perm");
  ASSERT_TRUE(add_user(admin(), 1, name, "pw").ok);
  show(make_permissions_window(admin()));
  auto* combo = child<QComboBox>("Combo1");
  // The administrator is in the file as well, yet the list offers only the user just added.
  ASSERT_EQ(combo->count(), 1);
  combo->setCurrentIndex(0);
  click("Command1");
  auto* g1 = child<QTableWidget>("g1");
  ASSERT_GT(g1->rowCount(), 10);
  // In each row columns 0 to 3 hold the caption at its level, column 4 the item's name and column
  // 5 its state. A new user starts with DENY.
  EXPECT_EQ(g1->item(0, 5)->text(), "DENY");
  EXPECT_EQ(g1->item(0, 4)->text(), "mfile");
  EXPECT_EQ(g1->item(0, 0)->text(), "System") << "the caption as the menu shows it, without its \"&\"";
  // The pattern finds a "&" followed directly by a character other than a space, which is a menu's
  // shortcut mark. A "&" with a space after it is ordinary text and passes.
  for (int r = 0; r < g1->rowCount(); ++r)
    for (int c = 0; c < 4; ++c)
      if (g1->item(r, c)) EXPECT_FALSE(g1->item(r, c)->text().contains(QRegularExpression("&\\S"))) << r;
  // The signal is emitted directly, on the caption's column: the whole line switches, not just its
  // state cell. An allowed item is stored as permit -1.
  emit g1->cellDoubleClicked(0, 0);
  EXPECT_EQ(g1->item(0, 5)->text(), "ALLOW");
  EXPECT_EQ(value<int>("select permit from protect where mnu_name = 'mfile' and user_id = " +
                       std::to_string(user_id_of(name))),
            -1);
  // Answering No must leave the grid as it was. Only the second click, answered Yes, removes the
  // rights and reports it.
  messages.answer = Answer::No;
  click("Command2");
  EXPECT_EQ(last_text(), "THIS WILL REMOVE ALL PERMISSIONS FOR SELECTED USER. PROCEED");
  EXPECT_EQ(g1->item(0, 5)->text(), "ALLOW");
  messages.answer = Answer::Yes;
  click("Command2");
  EXPECT_EQ(last_text(), "PERMISSIONS REMOVED.");
  EXPECT_EQ(g1->item(0, 5)->text(), "DENY");
}

// Each line stands in the column of its row's level, so that the items kept
// at level 0 ("Month Lock", "AIOCD Import" and the like) stand in the first
// column as menus do. Exit is switched as any line is, by a double-click.
TEST_F(SettingsWindowTest, PermissionsTreeStandsByTheStoredLevelsAndExitSwitches) {
  const QString name = unique_name("tree");
  ASSERT_TRUE(add_user(admin(), 1, name, "pw").ok);
  show(make_permissions_window(admin()));
  auto* combo = child<QComboBox>("Combo1");
  combo->setCurrentIndex(0);
  click("Command1");
  auto* g1 = child<QTableWidget>("g1");
  // Finds a line by the item name in column 4, or gives -1. Callers assert on that before using
  // the row, since item(-1, ...) would be null.
  const auto row_of = [&](const char* item) {
    for (int r = 0; r < g1->rowCount(); ++r)
      if (g1->item(r, 4) && g1->item(r, 4)->text() == item) return r;
    return -1;
  };
  // The level is read from the grid itself: the first of the four caption columns with text in it.
  // Stock Out in column 1 and Sale Invoice in column 2 are thus one level apart.
  const auto column_of = [&](int row) {
    for (int c = 0; c < 4; ++c)
      if (g1->item(row, c) && !g1->item(row, c)->text().isEmpty()) return c;
    return -1;
  };
  struct Case {
    const char* item;
    const char* caption;
    int column;
  };
  for (const Case& c : {Case{"mfile", "System", 0}, Case{"mnu_m_lock", "Month Lock", 0},
                        Case{"mmpur", "Stock Manager", 0}, Case{"stkinmm", "Stock In", 1},
                        Case{"ocd_imp", "AIOCD Import", 0}, Case{"stkoutmm", "Stock Out", 1},
                        Case{"mnu_sale", "Sale Invoice", 2}, Case{"mnu_sal_salesman", "Sales WRT Salesman", 0},
                        Case{"prod_led_ca", "Product Ledger CA", 0}, Case{"mnu_led_prt", "Ledger Printing", 3}}) {
    const int r = row_of(c.item);
    ASSERT_GE(r, 0) << c.item;
    EXPECT_EQ(column_of(r), c.column) << c.item;
    EXPECT_EQ(g1->item(r, column_of(r))->text().toStdString(), c.caption);
  }
  const int exit = row_of("mexit");
  ASSERT_GE(exit, 0);
  EXPECT_EQ(g1->item(exit, 5)->text(), "DENY");
  // Uses real mouse events on the viewport, where the table takes them. The row is scrolled into
  // view first, because a position outside the viewport would hit nothing, and the itemAt() check
  // proves that the point lies on the intended cell.
  const auto double_click = [&](int row) {
    g1->scrollToItem(g1->item(row, 5));
    QApplication::processEvents();
    const QPoint at = g1->visualItemRect(g1->item(row, 5)).center();
    ASSERT_EQ(g1->itemAt(at), g1->item(row, 5));
    QTest::mouseClick(g1->viewport(), Qt::LeftButton, {}, at);  // the line chosen, then double-clicked
    QTest::mouseDClick(g1->viewport(), Qt::LeftButton, {}, at);
  };
  // Reads the row afresh at each call, so it shows what was stored and not what the grid says: -1
  // for ALLOW, 0 for DENY.
  const auto stored = [&] {
    return value_of<int>("select permit from protect where mnu_name = 'mexit' and user_id = $1", user_id_of(name));
  };
  double_click(exit);
  EXPECT_EQ(g1->item(exit, 5)->text(), "ALLOW");
  EXPECT_EQ(stored(), -1);
  double_click(exit);
  EXPECT_EQ(g1->item(exit, 5)->text(), "DENY");
  EXPECT_EQ(stored(), 0);
}

TEST_F(SettingsWindowTest, FirmDetailsSaveStaysOpenAndAFailureIsReported) {
  // A name that is not in the file, so any change to it by the save would be noticed.
  logon_state().firm_name = "LOGGED ON NAME";
  auto* dialog = make_firm_details_window(admin());
  show(dialog);
  auto* text1 = child<QLineEdit>("Text1");
  text1->setFocus();
  text1->selectAll();
  // The box turns a typed "&" into "And " with a space after it, so R, & and K become "RAnd K".
  test::type_as_keyboard(text1, "R&K");
  EXPECT_EQ(text1->text(), "RAnd K");
  click("Command2");
  EXPECT_EQ(last_text(), "MASTER'S INFORMATION SAVED.");
  EXPECT_EQ(last_title(), "Pelm");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(logon_state().firm_name, "LOGGED ON NAME");  // the new name from the next log-on
  EXPECT_EQ(value<std::string>("select co_name from super"), "RAnd K");

  // Makes the server itself refuse one particular name, which brings about a failed save without
  // breaking the connection. The row holds "RAnd K" at this point, so the constraint can be added.
  exec("alter table super add constraint pelm_test_no_x check (co_name <> 'X')");
  type("Text1", "X");
  click("Command2");
  EXPECT_EQ(last_text(), "MASTER'S INFORMATION NOT SAVED. TRY AGAIN.");
  EXPECT_TRUE(dialog->isVisible());
  // The typed text must survive the failure so that the user can try again.
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), "X");
}

TEST_F(SettingsWindowTest, StartNumbersResetAllShowsTheNewNumbers) {
  // A value other than the default shows that the box is filled from the row.
  exec("update sequences set cash_bill_no = 77");
  show(make_start_numbers_window(admin()));
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), "77");
  type("Text2", "250");
  click("Command2");
  EXPECT_EQ(value<int>("select credit_bill_no from sequences"), 250);
  // Setting one number is silent, unlike the reset of all of them, which reports. Both boxes must
  // then show 1 in place of 77 and 250.
  EXPECT_TRUE(messages.seen.empty());
  click("Command6");
  EXPECT_EQ(last_text(), "ALL START NO.s ARE SET TO THE DEFAULT VALUES.");
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), "1");
  EXPECT_EQ(child<QLineEdit>("Text2")->text(), "1");
}

TEST_F(SettingsWindowTest, StartNumberAtANumberAlreadyGivenIsRefusedWithAMessage) {
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, tax_rate, "
       "tax_act, sale_act, stk_status) values (1, 7, 2, 100, 0, 'B1', '2027-06-01', 80, 100, 105, 1, 5, 12, 2, 1)");
  // A cash bill numbered 57 is the highest number given, so 58 is the lowest start that may be
  // set. The 5 typed below must be refused and the stored 58 kept.
  exec("insert into bills (code, invt_ref, sqty, fqty, rate, op, inv_no_cash) values (1, 1, 1, 0, 10, 2, 57)");
  exec("update sequences set cash_bill_no = 58");
  show(make_start_numbers_window(admin()));
  type("Text1", "5");
  click("Command1");
  EXPECT_EQ(last_title(), "Pelm : INVALID DATA");
  EXPECT_EQ(last_text(), "NUMBERS UP TO 57 ARE ALREADY GIVEN. START NO. SHOULD BE ABOVE 57.");
  EXPECT_EQ(value<int>("select cash_bill_no from sequences"), 58);
  EXPECT_TRUE(child<QLineEdit>("Text1")->hasFocus());
}

// 2147483647 was taken as a start number: the series could give no number
// after it, and every later save of the series was refused "INVALID DATA".
// The largest number a series can go on from is allowed; one above is
// refused saying which is the largest, and the series stays.
TEST_F(SettingsWindowTest, StartNumberTheSeriesCannotGoOnFromIsRefusedNamingTheLargest) {
  show(make_start_numbers_window(admin()));
  type("Text1", "2147483647");
  // The box must not cut the number short, or the check of its size would never see the value that
  // is too large.
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), "2147483647") << "the box takes every number a series may hold";
  click("Command1");
  EXPECT_EQ(last_title(), "Pelm : INVALID DATA");
  EXPECT_EQ(last_text(), "START NO. IS TOO LARGE. THE LARGEST START NO. ALLOWED IS 2147483646.");
  EXPECT_EQ(value<long>("select cash_bill_no from sequences"), 1);
  EXPECT_TRUE(child<QLineEdit>("Text1")->hasFocus());
  // The refusal stays the last message, so acceptance is shown by the count not growing.
  const auto told = messages.seen.size();
  type("Text1", "2147483646");
  click("Command1");
  EXPECT_EQ(messages.seen.size(), told) << "no message follows a SET";
  EXPECT_EQ(value<long>("select cash_bill_no from sequences"), 2147483646);
}

TEST_F(SettingsWindowTest, MonthLockAndNarrations) {
  show(make_month_lock_window(admin()));
  // The tenth entry is stored as month 1: the place in the list is not the number of the month.
  child<QComboBox>("Combo1")->setCurrentIndex(9);
  click("Command1");
  EXPECT_EQ(last_text(), "LOCKED");
  EXPECT_EQ(value<int>("select month from datalock"), 1);

  // Replaces and deletes the month lock window; from here on the helpers look in the narrations
  // window.
  show(make_narrations_window(admin()));
  type("rv_cash_narration", "BY CASH");
  click("cmd_receipts");
  EXPECT_EQ(value<std::string>("select memo from narrations where count = 1"), "BY CASH");
  // Moves on from the receipts frame to the payments frame; one is hidden as the other appears.
  click("Command1");
  EXPECT_FALSE(child("frame_rv")->isVisible());
  EXPECT_TRUE(child("frame_pv")->isVisible());
}

TEST_F(SettingsWindowTest, PrintOptionsWithoutARowWarnThenSaveMakesIt) {
  // With the row gone the window has nothing to load, and SAVE must insert a row where it would
  // otherwise update one. The wait lets the warning appear after the window is shown.
  exec("delete from cust_options");
  show(make_print_options_window(admin()));
  QTest::qWait(50);
  EXPECT_TRUE(last_text().startsWith("FILL IN YOUR PRINTING OPTIONS NOW."));
  EXPECT_EQ(last_title(), "Pelm : CRITICAL ERROR");
  child<QCheckBox>("Check1")->setChecked(true);
  child<QComboBox>("Combo2")->setCurrentIndex(3);
  // Option7 is the third format of the delivery note, hence dc_format 3 below.
  child<QRadioButton>("Option7")->setChecked(true);
  type("Text2", "2");
  child<QCheckBox>("Check6")->setChecked(true);
  type("Text5", "7.5");
  click("Command1");
  EXPECT_EQ(value<int>("select count(*) from cust_options"), 1);
  EXPECT_EQ(value<std::string>("select dc_paper from cust_options"), "eight_by_four");
  // The options kept in memory must follow the save at once, without a new log-on.
  EXPECT_EQ(cust_opt().dc_paper, "eight_by_four");
  EXPECT_EQ(cust_opt().dc_format, 3);
  EXPECT_EQ(cust_opt().dc_copies, 2);
  EXPECT_EQ(cust_opt().ask_paper, 1);
  EXPECT_EQ(cust_opt().low_profit, *Percent::parse("7.5"));
  EXPECT_TRUE(child("Check9")->isEnabled());
}

TEST_F(SettingsWindowTest, ConfAndTaxationOptions) {
  show(make_conf_window(admin()));
  type("Text1", "/srv/backups");
  child<QComboBox>("Combo1")->setCurrentText("30");
  click("Command1");
  EXPECT_EQ(value<std::string>("select auto_back from cust_options"), "/srv/backups");
  EXPECT_EQ(value<double>("select back_int from cust_options"), 30.0);
  EXPECT_EQ(cust_opt().opt_back_int, 30.0);

  // An interval the list does not offer is shown as stored and kept by SAVE.
  exec("update cust_options set back_int = 45");
  // The window is built again so that it reads the interval just changed behind its back.
  show(make_conf_window(admin()));
  EXPECT_EQ(child<QComboBox>("Combo1")->currentText().toStdString(), "45");
  click("Command1");
  EXPECT_EQ(value<double>("select back_int from cust_options"), 45.0);

  QString prompt, title, answer = "100";
  // The lambda holds the locals by reference, so changing answer later changes what the next
  // prompt returns. The first answer is simply the offered default.
  set_code_prompt([&](const QString& p, const QString& t, const QString& def) -> std::optional<QString> {
    prompt = p;
    title = t;
    EXPECT_EQ(def, "100");
    return answer;
  });
  show(make_tax_options_window(admin(), sys::Secrets{}));
  EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
  child<QRadioButton>("Option5")->setChecked(true);
  click("Command1");
  EXPECT_EQ(prompt, "PASSWORD");
  EXPECT_EQ(title, "Pelm");
  // With the default as answer the type stays 1 although Option5 is marked, and no message says
  // so.
  EXPECT_EQ(value<int>("select taxation_type from cust_options"), 1);
  answer = "gubrel";
  click("Command1");
  EXPECT_EQ(value<int>("select taxation_type from cust_options"), 5);
  EXPECT_EQ(cust_opt().opt_taxation_type, 5);
  EXPECT_TRUE(messages.seen.empty());
}

// Every value the option windows' controls offer passes the server (the
// administrator is held to what the windows write, as every user is): the
// most and the least of each box, every paper, format and check box, a
// printer as long as its column takes. A number outside what its column
// takes is refused at its box, nothing written.
TEST_F(SettingsWindowTest, PrintOptionsSaveTheUtmostTheirControlsOfferAndRefuseANumberBeyond) {
  // Fills every control to its limit. With all five printers at 255 characters their joined length
  // is 1275.
  show(make_print_options_window(admin()));
  type("Text1", "9999");
  type("Text3", "0");
  child<QLineEdit>("Text2")->clear();  // no number: 0
  type("Text4", "9999");
  for (const char* printer : {"Combo5", "Combo6", "Combo7", "Combo8", "Combo9"})
    child<QComboBox>(printer)->setCurrentText(QString(255, QChar('P')));
  for (auto* check : window->findChildren<QCheckBox*>()) check->setChecked(true);
  type("Text5", "9999.999");
  const auto stored = [&] {
    // Puts the row into one string so that a single comparison covers it. concat_ws leaves out
    // nulls, so a null column would shorten the string and fail the test. The check box columns
    // are added together: 11 with every box ticked, 10 once Check6 is off.
    return value<std::string>(
        "select concat_ws(' ', cr_inv_copies, ca_inv_copies, dc_copies, db_no_copies, low_profit, "
        "ask_paper_bef_print + disp_pre_sale_rate + ret_typ_inv + disp_low_profit_msg + sort_batch + conv_qty + "
        "no_accounts + tot_ban + lock_bill + auto_batch + p_inv + d_inv, length(cash_printer || cr_printer || "
        "dc_printer || db_printer || inkjet_printer), cash_paper, cr_paper, dc_paper, db_paper, bill_format, "
        "dc_format, db_format) from cust_options");
  };
  // The row after a save that is to pass: nothing said, and what it holds.
  const auto saved = [&] {
    // Each save is judged alone: it must say nothing, and the record is emptied for the next one.
    click("Command1");
    EXPECT_TRUE(messages.seen.empty()) << last_text().toStdString();
    messages.seen.clear();
    return stored();
  };
  // In the order in which the query lists the papers (cash, credit, delivery note, debit note),
  // which is why Combo3 stands before Combo2.
  QComboBox* papers[] = {child<QComboBox>("Combo1"), child<QComboBox>("Combo3"), child<QComboBox>("Combo2"),
                         child<QComboBox>("Combo4")};
  // Each row is one format, and its three buttons belong to the bill, the delivery note and the
  // debit note.
  const char* formats[][3] = {{"Option1", "Option5", "Option13"}, {"Option2", "Option6", "Option14"},
                              {"Option3", "Option7", "Option15"}, {"Option4", "Option8", "Option16"}};
  // Six rounds cover the longest list. A shorter one stays at its last entry, and the formats stop
  // at the fourth, so rounds 3, 4 and 5 all expect "4 4 4".
  for (int i = 0; i < 6; ++i) {  // each paper of each list, each format
    SCOPED_TRACE(i);
    QStringList names;
    for (QComboBox* paper : papers) {
      paper->setCurrentIndex(std::min(i, paper->count() - 1));
      // The stored name is the entry's data, not the caption shown.
      names << paper->currentData().toString();
    }
    const int format = std::min(i, 3);
    for (const char* button : formats[format]) child<QRadioButton>(button)->setChecked(true);
    const std::string f = std::to_string(format + 1);
    EXPECT_EQ(saved(), "9999 0 0 9999 9999.999 11 1275 " + names.join(' ').toStdString() + " " + f + " " + f + " " + f);
  }
  // The row that each refusal below must leave untouched.
  const std::string row = saved();

  // "INVALID DATA" named no box and the focus stayed where the clerk had
  // gone on to: the refusal names the box, and the focus goes there.
  struct Beyond {
    const char* box;
    const char* typed;
    const char* text;
  };
  // 9999.9995 lies under 10000 but has a fourth decimal; rounded to the column's three it would
  // become 10000.000, which does not fit.
  for (const Beyond& b : {Beyond{"Text1", "-5", "INVALID DATA IN Credit Invoice Copies / Print."},
                          Beyond{"Text3", "-1", "INVALID DATA IN Cash Invoice Copies / Print."},
                          Beyond{"Text2", "-999", "INVALID DATA IN Delivery Note Copies / Print."},
                          Beyond{"Text4", "-1", "INVALID DATA IN Debit Note Copies / Print."},
                          Beyond{"Text5", "-10000", "INVALID DATA IN Low Profit Margin %."},
                          Beyond{"Text5", "10000", "INVALID DATA IN Low Profit Margin %."},
                          Beyond{"Text5", "9999.9995", "INVALID DATA IN Low Profit Margin %."}}) {
    SCOPED_TRACE(std::string(b.box) + " " + b.typed);
    auto* box = child<QLineEdit>(b.box);
    const QString before = box->text();
    type(b.box, b.typed);
    // Takes the focus away first, since otherwise its being in the box after the click would prove
    // nothing.
    QTest::keyClick(box, Qt::Key_Return);  // on to the next box, one already right
    EXPECT_FALSE(box->hasFocus());
    click("Command1");
    EXPECT_EQ(last_text(), b.text);
    EXPECT_EQ(last_title(), "Pelm : INVALID DATA");
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(stored(), row) << "nothing written";
    messages.seen.clear();
    // Puts the good value back so that the next refusal can come from its own box alone.
    box->setText(before);
  }
  // A negative margin (a warning only below the cost less 5 %) is stored as
  // typed, and the least the column holds.
  for (const auto& [typed, kept] : {std::pair{"-5", "-5.000"}, {"-9999.999", "-9999.999"}}) {
    SCOPED_TRACE(typed);
    type("Text5", typed);
    // 17 is the 14 characters of "9999 0 0 9999 " and the 3 of " 11". With "-5.000" the first 23
    // characters are compared, which leaves out printers, papers and formats.
    EXPECT_EQ(saved().substr(0, 17 + std::string(kept).size()), "9999 0 0 9999 " + std::string(kept) + " 11");
    EXPECT_EQ(cust_opt().low_profit, *Percent::parse(kept));
  }
  // With its warning off the margin is not written, whatever the box holds.
  child<QCheckBox>("Check6")->setChecked(false);
  // The row held -9999.999 from the save before. Now it must show 0.000, neither that nor the -7
  // typed.
  type("Text5", "-7");
  EXPECT_EQ(saved().substr(0, 22), "9999 0 0 9999 0.000 10");
}

TEST_F(SettingsWindowTest, ConfAndTaxationSaveEveryChoiceTheyOffer) {
  show(make_conf_window(admin()));
  type("Text1", QString(300, QChar('d')));
  auto* combo = child<QComboBox>("Combo1");
  // The captions are the numbers themselves, so each one is compared directly with what was
  // stored.
  for (int i = 0; i < combo->count(); ++i) {
    combo->setCurrentIndex(i);
    click("Command1");
    EXPECT_EQ(value<double>("select back_int from cust_options"), combo->itemText(i).toDouble());
  }
  child<QLineEdit>("Text1")->clear();  // no folder: "-", every minute
  click("Command1");
  EXPECT_EQ(value<std::string>("select auto_back || ' ' || back_int from cust_options"), "- 1.00");

  set_code_prompt([](const QString&, const QString&, const QString&) -> std::optional<QString> { return "gubrel"; });
  show(make_tax_options_window(admin(), sys::Secrets{}));
  // The button's number is the type stored. The temporary byte array lives until the end of the
  // statement, so the pointer given to child() stays valid.
  for (int type = 1; type <= 5; ++type) {
    child<QRadioButton>(QString("Option%1").arg(type).toUtf8().constData())->setChecked(true);
    click("Command1");
    EXPECT_EQ(value<int>("select taxation_type from cust_options"), type);
  }
  // The same recorder served both windows, so this covers every save in the test.
  EXPECT_TRUE(messages.seen.empty());
}

// Every box of Firm Details full: each column takes what its box holds.
TEST_F(SettingsWindowTest, FirmDetailsSaveEveryBoxFull) {
  show(make_firm_details_window(admin()));
  // Each box is filled to its own maxLength. A box that took more than its column holds would make
  // the server refuse the save, and the message below would differ.
  for (auto* box : window->findChildren<QLineEdit*>()) box->setText(QString(box->maxLength(), QChar('W')));
  child<QCheckBox>("Check1")->setChecked(true);
  click("Command2");
  EXPECT_EQ(last_text(), "MASTER'S INFORMATION SAVED.");
  EXPECT_EQ(value<std::string>("select length(co_name) || ' ' || length(addr1) || ' ' || length(pin) || ' ' || "
                               "length(wish) || ' ' || web_list from super"),
            "50 75 8 150 1");
}

}  // namespace
}  // namespace pelm::core::settings
