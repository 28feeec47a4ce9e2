// The lock window `Form2` ("Log Off Pelm"): covers the program while the main
// window is minimised by "Lock Package". It is left by the administrator,
// whose password (checked by the server) typed into `Text1` followed by
// Enter opens it whoever is logged on, or by ending the program with "Exit
// Pelm". "Log On" does nothing.
#pragma once

#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
class QListWidget;

namespace pelm::core {

class LockWindow : public QDialog {
  Q_OBJECT
 public:
  // check(user name, password): whether the server accepts that user's password.
  using PasswordCheck = std::function<bool(const QString& user_name, const QString& password)>;

  // users: (userid, user1) in order, user 1 the administrator; cur_user_id:
  // the logged-on user, chosen in the list.
  LockWindow(std::vector<std::pair<int, QString>> users, int cur_user_id, PasswordCheck check,
             QWidget* parent = nullptr);

  bool exit_requested() const { return exit_requested_; }

 private:
  void unlock();
  void exit_pelm();
  void reject() override {}  // Escape and the close box do not unlock

  QString administrator_;  // the name of user 1, the one whose password opens the lock
  PasswordCheck check_;
  QLineEdit* text_;
  bool exit_requested_ = false;
};

}  // namespace pelm::core
