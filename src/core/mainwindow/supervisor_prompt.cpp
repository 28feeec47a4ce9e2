/*
 * Asks for a password in a modal dialog and leaves the judgement to a check supplied by the
 * caller. ask() runs the dialog and returns answered_, which becomes true only in ok() after the
 * check has passed. A wrong password keeps the dialog open for another try. The supplied
 * administrator check looks up the name of user 1 and has the server judge the password.
 */
#include "core/mainwindow/supervisor_prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/mainwindow/supervisor_prompt_check.h"
#include "platform/db/connection.h"

namespace pelm::core {

// The window hints leave a title bar without a close button. Esc still rejects the dialog, and
// answered_ is then false as well.
SupervisorPrompt::SupervisorPrompt(PasswordCheck check, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), check_(std::move(check)) {
  setObjectName("frmLogin1");
  setWindowTitle("Secured Zone");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  password_ = new QLineEdit(this);
  password_->setObjectName("txtPassword");
  password_->setEchoMode(QLineEdit::Password);
  auto* label = new QLabel("&Password:", this);
  label->setBuddy(password_);
  form->addRow(label, password_);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cmdCancel");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &SupervisorPrompt::ok);
  connect(cancel, &QPushButton::clicked, this, &SupervisorPrompt::cancel);
  setFixedSize(sizeHint());
}

void SupervisorPrompt::ok() {
  // An empty check counts as a wrong password; testing it first avoids the exception that calling
  // an empty std::function throws.
  if (check_ && check_(password_->text())) {
    answered_ = true;
    password_->clear();
    accept();
    return;
  }
  answered_ = false;
  show_message({"Login", "Invalid Password, try again!", Icon::Warning, Buttons::Ok}, this);
  password_->setFocus();
  password_->selectAll();
}

void SupervisorPrompt::cancel() {
  password_->clear();
  answered_ = false;
  reject();
}

bool SupervisorPrompt::ask(PasswordCheck check, QWidget* parent) {
  SupervisorPrompt prompt(std::move(check), parent);
  prompt.exec();
  return prompt.answered();
}

SupervisorPrompt::PasswordCheck administrator_password_check() {
  return [](const QString& password) {
    // Read when the check runs, not when it is made, so it uses the data file open at that moment.
    const auto& s = logon_state();
    try {
      auto conn = db::open(user_target(s.data_file));
      // Stays empty when there is no user 1, and password_accepted() refuses an empty name.
      QString admin;
      for (const auto& [id, name] : read_user_list(*conn))
        if (id == 1) admin = name;
      return password_accepted(s.server, s.data_file, admin, password);
    } catch (const std::exception&) {
      // A check that could not be carried out counts as a wrong password.
      return false;
    }
  };
}

}  // namespace pelm::core
