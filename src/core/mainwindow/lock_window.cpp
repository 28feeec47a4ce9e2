/*
 * Shows the lock dialog: a list of users, a password field and a way to leave the program. The
 * password goes to the check function handed in by the caller, together with the administrator's
 * name picked out of the user list. The list selection plays no part in that check. Unlocking and
 * exiting both close the dialog with accept(), so exit_requested_ is what tells them apart.
 */
#include "core/mainwindow/lock_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shared/messages.h"

namespace pelm::core {

LockWindow::LockWindow(std::vector<std::pair<int, QString>> users, int cur_user_id, PasswordCheck check,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), check_(std::move(check)) {
  setObjectName("Form2");
  setWindowTitle("Log Off Pelm");
  auto* layout = new QVBoxLayout(this);
  auto* list = new QListWidget(this);
  list->setObjectName("List1");
  for (const auto& [id, name] : users) {
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, id);
    if (id == cur_user_id) list->setCurrentItem(item);
    // The administrator is the user with id 1, whatever the name. If the list has no such user the
    // name stays empty and unlock() refuses every password.
    if (id == 1) administrator_ = name;
  }
  layout->addWidget(list);
  text_ = new QLineEdit(this);
  text_->setObjectName("Text1");
  text_->setEchoMode(QLineEdit::Password);
  layout->addWidget(text_);
  auto* buttons = new QHBoxLayout;
  auto* exit = new QPushButton("Exit Pelm", this);
  exit->setObjectName("Command1");
  // Enter in the password field must only run unlock(). An auto-default button in a dialog would
  // be pressed by the same key.
  exit->setAutoDefault(false);
  auto* logon = new QPushButton("Log On", this);
  logon->setObjectName("Command2");
  logon->setAutoDefault(false);
  buttons->addWidget(exit);
  buttons->addStretch();
  buttons->addWidget(logon);
  layout->addLayout(buttons);
  connect(text_, &QLineEdit::returnPressed, this, &LockWindow::unlock);
  connect(exit, &QPushButton::clicked, this, &LockWindow::exit_pelm);
  setFixedSize(320, 260);
}

void LockWindow::unlock() {
  // Only the administrator opens the lock: with his password, not merely by
  // being the user logged on, which would leave an administrator's locked
  // program open to anyone pressing Enter.
  const QString password = text_->text();
  // Cleared before the check, so that a refused password does not remain in the field for the next
  // try.
  text_->clear();
  // The tests run left to right: calling an empty check_ would throw, so it is tested first.
  if (check_ && !administrator_.isEmpty() && check_(administrator_, password)) {
    accept();
    return;
  }
  show_message({"Log Off Pelm", "Invalid Password, try again!", Icon::Warning}, this);
  text_->setFocus();
}

void LockWindow::exit_pelm() {
  Message question{"Pelm LOG OFF", "EXIT FROM Pelm ?", Icon::Question, Buttons::YesNo};
  question.yes_default = true;
  if (show_message(question, this) == Answer::Yes) {
    // Set before accept(), so that the flag already holds when the dialog ends.
    exit_requested_ = true;
    accept();
  }
}

}  // namespace pelm::core
