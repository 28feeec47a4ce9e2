// The supervisor password prompt `frmLogin1` ("Secured Zone"): asks for the
// administrator's password before a user other than the administrator may do
// what document windows reserve for a supervisor. The password is checked
// by the server (the check function signs on as the administrator's role).
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

namespace pelm::core {

class SupervisorPrompt : public QDialog {
  Q_OBJECT
 public:
  using PasswordCheck = std::function<bool(const QString& password)>;
  explicit SupervisorPrompt(PasswordCheck check, QWidget* parent = nullptr);

  // secured_zone_answer: true only after the right password.
  bool answered() const { return answered_; }

  // Shows the prompt modally; true when the administrator's password was given.
  // A user 1 caller never needs it; callers test their user first.
  static bool ask(PasswordCheck check, QWidget* parent = nullptr);

 private:
  void ok();
  void cancel();

  PasswordCheck check_;
  QLineEdit* password_;
  bool answered_ = false;
};

// The check against the administrator's (user 1) role on the open data file.
SupervisorPrompt::PasswordCheck administrator_password_check();

}  // namespace pelm::core
