// The supervisor prompt and the lock window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/mainwindow/lock_window.h"
#include "core/shared/messages.h"
#include "core/mainwindow/supervisor_prompt.h"

namespace pelm::core {
namespace {

// Works the supervisor prompt and the lock window through simulated clicks and keys and checks
// which passwords let the user through. Both windows take their password check as a callback, so
// each test decides what counts as right: the prompt passes the password alone, the lock window a
// role and a password. Widgets are looked up by object name, and the wording of refusals and
// questions is read back from a MessageRecorder that also supplies the answer.
TEST(SupervisorPrompt, OnlyTheExactPasswordOpensTheSecuredZone) {
  MessageRecorder messages;
  SupervisorPrompt prompt([](const QString& p) { return p == "Secret1"; });
  EXPECT_EQ(prompt.objectName(), "frmLogin1");
  EXPECT_EQ(prompt.windowTitle(), "Secured Zone");
  auto* password = prompt.findChild<QLineEdit*>("txtPassword");
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  prompt.show();

  password->setText("secret1");  // other letter case
  QTest::mouseClick(prompt.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(prompt.answered());
  EXPECT_TRUE(prompt.isVisible());
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "Invalid Password, try again!");
  EXPECT_EQ(messages.last()->title, "Login");
  // After a refusal the prompt stays open with the whole text selected, so that the next typing
  // replaces it.
  EXPECT_EQ(password->selectedText(), "secret1");

  password->setText("Secret1");
  QTest::mouseClick(prompt.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_TRUE(prompt.answered());
  EXPECT_FALSE(prompt.isVisible());
  EXPECT_TRUE(password->text().isEmpty());
}

TEST(SupervisorPrompt, CancelGivesNoAnswer) {
  // This check accepts everything, so only Cancel itself can be the reason why the prompt stays
  // unanswered.
  SupervisorPrompt prompt([](const QString&) { return true; });
  prompt.show();
  prompt.findChild<QLineEdit*>("txtPassword")->setText("x");
  QTest::mouseClick(prompt.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
  EXPECT_FALSE(prompt.answered());
  EXPECT_TRUE(prompt.findChild<QLineEdit*>("txtPassword")->text().isEmpty());
}

class LockWindowTest : public ::testing::Test {
 protected:
  std::vector<std::pair<int, QString>> users{{1, "admin"}, {2, "clerk"}, {3, "other"}};
  std::vector<std::pair<QString, QString>> checks;
  // The right password depends on the role the window passes in: "pw-clerk" passes for the role
  // clerk but not for admin. A refusal of it therefore shows which role was asked about, and the
  // calls are kept in checks to confirm it.
  LockWindow::PasswordCheck check = [this](const QString& role, const QString& password) {
    checks.emplace_back(role, password);
    return password == "pw-" + role;
  };
  MessageRecorder messages;
};

// The fault: the clerk's own password opened the lock he had left, and
// an administrator's lock opened on Enter alone.
TEST_F(LockWindowTest, OnlyTheAdministratorsPasswordOpensTheLock) {
  // One round for the clerk (2) and one for the administrator (1). checks is emptied in each, so
  // its entries belong to the current lock window.
  for (int logged_on : {2, 1}) {
    SCOPED_TRACE(logged_on);
    checks.clear();
    LockWindow lock(users, logged_on, check);
    lock.show();
    auto* list = lock.findChild<QListWidget*>("List1");
    auto* text = lock.findChild<QLineEdit*>("Text1");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toInt(), logged_on);  // the user logged on is chosen

    for (const char* refused : {"", "pw-clerk", "pw-other"}) {
      text->setText(refused);
      QTest::keyClick(text, Qt::Key_Return);
      EXPECT_EQ(lock.result(), QDialog::Rejected) << refused;
      EXPECT_TRUE(text->text().isEmpty());
    }
    EXPECT_EQ(messages.last()->text, "Invalid Password, try again!");
    // "Log On" does nothing, whatever the box holds.
    text->setText("pw-admin");
    QTest::mouseClick(lock.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // A QDialog's result is Rejected until it is accepted, so this value means that the lock still
    // holds and not that the window was closed.
    EXPECT_EQ(lock.result(), QDialog::Rejected);
    EXPECT_EQ(lock.findChild<QPushButton*>("Command2")->text(), "Log On");

    list->setCurrentRow(2);  // the row chosen does not matter
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_EQ(checks.back(), std::make_pair(QString("admin"), QString("pw-admin")));
    for (const auto& [role, password] : checks) EXPECT_EQ(role, "admin");
    EXPECT_FALSE(lock.exit_requested());
  }
}

TEST_F(LockWindowTest, ExitPelmAsksFirst) {
  LockWindow lock(users, 2, check);
  lock.show();
  // The recorder gives this answer to the question that the click raises. It has to be set before
  // the click, and with No the window must stay open.
  messages.answer = Answer::No;
  QTest::mouseClick(lock.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, "EXIT FROM Pelm ?");
  EXPECT_EQ(messages.last()->title, "Pelm LOG OFF");
  EXPECT_TRUE(messages.last()->yes_default);
  EXPECT_FALSE(lock.exit_requested());
  EXPECT_TRUE(lock.isVisible());
  messages.answer = Answer::Yes;
  QTest::mouseClick(lock.findChild<QPushButton*>("Command1"), Qt::LeftButton);
  EXPECT_TRUE(lock.exit_requested());
  // Escape does not unlock.
  LockWindow again(users, 2, check);
  again.show();
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_TRUE(again.isVisible());
}

}  // namespace
}  // namespace pelm::core
