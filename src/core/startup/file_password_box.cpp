/*
 * Gives a refused sign-on one more try: the user types another password for that file, and the
 * line goes back to the caller to sign on with.
 */
#include "core/startup/file_password_box.h"

#include <QLineEdit>

#include "core/shared/messages.h"
#include "core/startup/logon.h"

namespace pelm::core {

std::optional<std::string> ask_file_password(QWidget* parent, const SignOnRefused& refused) {
  // Tested before the box is shown, so asking again after a second refusal ends here.
  if (refused.no_log_on || refused.password_given) return std::nullopt;
  const QString file = QString::fromStdString(refused.database), user = QString::fromStdString(refused.user);
  const auto typed = ask_line(parent, "file_password",
                              "YOUR PASSWORD OF THIS FILE DOES NOT OPEN DATA FILE " + file + ".\nPASSWORD OF USER " +
                                  user + " IN DATA FILE " + file + ":",
                              "txt_file_password", [](QLineEdit* line) { line->setEchoMode(QLineEdit::Password); });
  if (!typed) return std::nullopt;
  return password_as_set(*typed).toStdString();
}

}  // namespace pelm::core
