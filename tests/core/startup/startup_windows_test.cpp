#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#include "core/settings/settings_windows.h"
#include "core/startup/login_window.h"
#include "core/startup/logon.h"
#include "core/shared/messages.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/welcome_window.h"
#include "platform/db/connection.h"
#include "platform/db/retry.h"
#include "startup_fixture.h"
#include "support/held_lock.h"
#include "support/keyboard.h"

namespace pelm::test {
namespace {

// PELM_SCREENSHOT_DIR set: the windows are saved there as pictures.
void snapshot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("PELM_SCREENSHOT_DIR");
  if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

class StartupWindowTest : public StartupTest {
 protected:
  StartupWindowTest() {
    core::set_program_ender([this](int code) { ended.push_back(code); });
    exec("update super set co_name = 'Lotus Pharma', package1 = 11");
    clerk = add_user(2, "clerk", "Pw2x");
  }
  ~StartupWindowTest() override {
    core::set_program_ender({});
    core::end_session();
  }
  std::vector<int> ended;
  std::string clerk;
};

TEST_F(StartupWindowTest, LogOnWindowShowsUsersAndRegimeAndLogsOn) {
  core::MessageRecorder messages;
  auto* w = new core::LoginWindow(test_address(), secrets, QString::fromStdString(file.name()), false);
  ASSERT_TRUE(w->load());
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->objectName(), "frmLogin");
  EXPECT_EQ(w->windowTitle().toStdString(), "Pelm Running for " + file.name());

  auto* users = w->findChild<QListWidget*>("List1");
  auto* password = w->findChild<QLineEdit*>("txtPassword");
  auto* go = w->findChild<QPushButton*>("cmdOK");
  ASSERT_TRUE(users && password && go);
  EXPECT_EQ(go->text(), "GO");
  EXPECT_EQ(password->maxLength(), 8);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  ASSERT_EQ(users->count(), 2);
  EXPECT_EQ(users->item(0)->text(), "ADMIN");
  EXPECT_EQ(users->currentRow(), 0);
  EXPECT_TRUE(w->findChild<QLabel*>("Label1")->isVisible());  // package1 11: the new-taxation note
  EXPECT_EQ(w->findChild<QFrame*>("Shape1")->property("fill").toString(), "#ff0000");
  snapshot(w, "frmLogin");

  // A user picked in the list sends the focus to the password box; Enter
  // there with nothing typed waits for the password (it pressed GO, which
  // could only say "INVALID PASSWORD": no user has an empty one).
  QTest::mousePress(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(users->item(0)).center());
  QTest::mouseRelease(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(users->item(0)).center());
  EXPECT_TRUE(password->hasFocus());
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  EXPECT_TRUE(password->hasFocus());

  // Up on the first user leaves no user selected: GO then names no user.
  password->setFocus();
  QTest::keyClick(password, Qt::Key_Up);
  QTest::mouseClick(go, Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID USER NAME");
  EXPECT_EQ(messages.last()->title, "Pelm : INVALID DATA");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);

  // Down twice: the clerk. A wrong password empties the box.
  QTest::keyClick(password, Qt::Key_Down);
  QTest::keyClick(password, Qt::Key_Down);
  EXPECT_EQ(users->currentItem()->text(), QString::fromStdString(clerk).toUpper());
  test::type_as_keyboard(password, "Pw2");
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(messages.last()->text, "INVALID PASSWORD");
  EXPECT_TRUE(password->text().isEmpty());

  QSignalSpy spy(w, &core::LoginWindow::logged_on);
  const auto before = messages.seen.size();
  test::type_as_keyboard(password, "Pw2x");
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(messages.seen.size(), before);
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(core::logon_state().cur_user_id, 2);
  EXPECT_NE(core::session_connection(), nullptr);
}

// "Clerk1" set in User - Add New was stored as "clerk1", and the log-on
// refused "Clerk1" with "INVALID PASSWORD". A password is set, changed and
// typed at the log-on alike, letter case and all; a user whose password was
// stored in small letters before logs on as he always did.
TEST_F(StartupWindowTest, APasswordIsTypedAtTheLogOnAsItWasSet) {
  core::MessageRecorder messages(core::Answer::Yes);
  // The user the old window made of "Clerk1": the verifier of "clerk1".
  const std::string old_hand = add_user(3, "oldhand", "clerk1");
  auto admin = file.connect();
  core::logon_state().cur_user_id = 1;
  const auto window_of = [](QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return std::unique_ptr<QWidget>(w);
  };
  const auto box = [](QWidget& w, const char* name) {
    auto* b = w.findChild<QLineEdit*>(name);
    EXPECT_NE(b, nullptr) << name;
    b->setFocus();
    b->selectAll();
    return b;
  };
  // Logs on through the log-on window, typing as a keyboard does; true when it let the user in.
  const auto logs_on = [&](const std::string& user, const QString& typed) {
    core::end_session();
    auto* w = new core::LoginWindow(test_address(), secrets, QString::fromStdString(file.name()), false);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<core::LoginWindow> owner(w);
    EXPECT_TRUE(w->load());
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    auto* users = w->findChild<QListWidget*>("List1");
    const auto found = users->findItems(QString::fromStdString(user).toUpper(), Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1);
    if (found.isEmpty()) return false;
    users->setCurrentItem(found.first());
    QSignalSpy in(w, &core::LoginWindow::logged_on);
    auto* password = box(*w, "txtPassword");
    test::type_as_keyboard(password, typed);
    QTest::keyClick(password, Qt::Key_Return);
    return in.count() == 1;
  };

  // Added through User - Add New with capitals in the password.
  {
    auto w = window_of(core::settings::make_user_window(*admin));
    auto* name = box(*w, "Text1");
    test::type_as_keyboard(name, "Typist" + QString::fromStdString(file.name()));
    QTest::keyClick(name, Qt::Key_Return);
    auto* first = w->findChild<QLineEdit*>("Text2");
    ASSERT_TRUE(first->hasFocus());
    test::type_as_keyboard(first, "Clerk1");
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->text(), "Clerk1") << "kept as typed";
    test::type_as_keyboard(box(*w, "Text3"), "Clerk1");
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    ASSERT_EQ(messages.last()->text, "ACCEPT ?");
  }
  const std::string typist = "typist" + file.name();
  EXPECT_FALSE(logs_on(typist, "clerk1"));
  EXPECT_EQ(messages.last()->text, "INVALID PASSWORD");
  EXPECT_TRUE(logs_on(typist, "Clerk1")) << messages.last()->text.toStdString();
  EXPECT_EQ(core::logon_state().cur_user_password, "Clerk1") << "his own connections sign on with it";

  // The user of before logs on as he always did.
  EXPECT_TRUE(logs_on(old_hand, "clerk1")) << messages.last()->text.toStdString();

  // Changed through User - Modify, the new password is typed as it was set.
  core::logon_state().cur_user_id = 1;
  {
    auto w = window_of(core::settings::make_usr_mod_window(*admin));
    auto* users = w->findChild<QComboBox*>("Combo1");
    users->setCurrentIndex(users->findText(QString::fromStdString(typist)));
    emit users->activated(users->currentIndex());
    test::type_as_keyboard(box(*w, "Text2"), "Clerk1");
    test::type_as_keyboard(box(*w, "Text3"), "NewPw9");
    test::type_as_keyboard(box(*w, "Text4"), "NewPw9");
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_EQ(messages.last()->text, "SUCCESSFULLY CHANGED.");
  }
  EXPECT_FALSE(logs_on(typist, "newpw9"));
  EXPECT_TRUE(logs_on(typist, "NewPw9")) << messages.last()->text.toStdString();
  core::end_session();
}

TEST_F(StartupWindowTest, LogOnWindowRefusesAForeignFileAndEndsTheProgram) {
  exec("update super set package1 = 7");
  core::MessageRecorder messages;
  auto* w = new core::LoginWindow(test_address(), secrets, QString::fromStdString(file.name()), false);
  EXPECT_FALSE(w->load());
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "NOT A WHOLESALE DATABASE");
  EXPECT_EQ(messages.last()->title, "Pelm");
  EXPECT_EQ(ended, std::vector<int>{1});
  delete w;
}

// A clerk who may change the Firm Details (whose window writes the firm's
// header) held `lock table super` from his SQL client in an open
// transaction: GO waited as long as the lock was held. It waits as long as
// a save would, says that another workstation holds the file, and the
// window stays for GO to be pressed again.
TEST_F(StartupWindowTest, GoBesideAHeldFileSaysSoAndTheWindowStaysForAnotherTry) {
  core::MessageRecorder messages;
  auto* w = new core::LoginWindow(test_address(), secrets, QString::fromStdString(file.name()), false);
  ASSERT_TRUE(w->load());
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  auto* users = w->findChild<QListWidget*>("List1");
  auto* password = w->findChild<QLineEdit*>("txtPassword");
  users->setCurrentRow(1);  // the clerk
  password->setFocus();
  test::type_as_keyboard(password, "Pw2x");

  // His right, as the rights window gives it and as he logged on with it.
  exec("select pelm_make_rights_rows(2, json_build_array(json_build_object('n', 'mmaster', 'c', 'mmaster', 'o', 0, "
       "'l', 0)))");
  exec("select pelm_set_permission(2, (select code from protect where user_id = 2 and mnu_name = 'mmaster'), true)");
  exec("select pelm_take_rights(2)");
  std::optional<test::ShortLockWait> short_wait(std::in_place);
  db::Target as_clerk = file.target();
  as_clerk.role = role_of(clerk);
  as_clerk.password = "Pw2x";
  auto other = db::open(as_clerk);
  auto held = std::make_unique<pqxx::work>(*other);
  held->exec0("lock table super");
  QSignalSpy spy(w, &core::LoginWindow::logged_on);
  QTest::keyClick(password, Qt::Key_Return);
  short_wait.reset();
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->title, core::kFileHeldTitle);
  EXPECT_EQ(messages.last()->text, core::kFileHeldText);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(ended.empty()) << "the program goes on";
  EXPECT_TRUE(w->isVisible()) << "the window stays";
  EXPECT_TRUE(password->hasFocus());
  snapshot(w, "frmLogin_held");

  held.reset();
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(spy.count(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(core::logon_state().cur_user_id, 2);
}

TEST_F(StartupWindowTest, WelcomeListsTheServersFirmsAndOpensTheLogOn) {
  QTemporaryDir settings;
  {
    QFile a(settings.filePath("adrs.txt"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray::fromStdString(TestServer::get().socket_dir()));
    QFile p(settings.filePath("port.txt"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(QByteArray::number(TestServer::get().port()));
  }
  core::MessageRecorder messages;
  core::WelcomeWindow w(settings.path().toStdString(), secrets, 1);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Brask Pelm Softwares");
  EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->text().toStdString(), TestServer::get().socket_dir());
  EXPECT_FALSE(w.findChild<QPushButton*>("Command5")->isEnabled());   // a data folder exists
  EXPECT_FALSE(w.findChild<QPushButton*>("Command10")->isEnabled());  // never

  // Nothing listed yet: no data-file row.
  QTest::mouseClick(w.findChild<QPushButton*>("Command6"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");
  EXPECT_EQ(messages.last()->title, "Pelm ERROR");
  QTest::mouseClick(w.findChild<QPushButton*>("Command2"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, "NO DATA FILE SELCTED");

  QTest::mouseClick(w.findChild<QPushButton*>("Command13"), Qt::LeftButton);
  auto* grid = w.findChild<QTableWidget*>("g");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Company Name");
  // Each file's name is shown: two files of one firm and year would read alike.
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Data File Name");
  EXPECT_FALSE(grid->isColumnHidden(0));
  EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(QString::fromStdString(file.name())));
  int row = -1;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0)->text().toStdString() == file.name()) row = r;
  ASSERT_GE(row, 0);
  EXPECT_EQ(grid->item(row, 1)->text(), "LOTUS PHARMA");
  EXPECT_TRUE(core::logon_state().data_files.contains(QString::fromStdString(file.name())));
  snapshot(&w, "welcome");

  grid->setCurrentCell(row, 1);
  grid->selectRow(row);
  QTest::mouseClick(w.findChild<QPushButton*>("Command6"), Qt::LeftButton);
  ASSERT_NE(w.login_window(), nullptr);
  EXPECT_TRUE(w.login_window()->isVisible());
  EXPECT_EQ(core::logon_state().data_file.toStdString(), file.name());
  w.login_window()->close();
  EXPECT_TRUE(ended.empty());
}

TEST_F(StartupWindowTest, WithoutADataFolderOnlyTheMakingToolsAreOffered) {
  QTemporaryDir settings;
  core::WelcomeWindow w(settings.path().toStdString(), secrets, 0);
  for (const char* off : {"Command2", "Command3", "Command6", "Command8", "Command10"})
    EXPECT_FALSE(w.findChild<QPushButton*>(off)->isEnabled()) << off;
  for (const char* on : {"Command4", "Command5", "Command7", "Command11", "Command1", "Command13"})
    EXPECT_TRUE(w.findChild<QPushButton*>(on)->isEnabled()) << on;
  auto* box = w.findChild<QLineEdit*>("Text1");
  box->clear();
  QTest::keyClicks(box, "l");
  EXPECT_EQ(box->text(), "localhost");
}

}  // namespace
}  // namespace pelm::test
