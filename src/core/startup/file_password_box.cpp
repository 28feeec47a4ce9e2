#include "core/startup/file_password_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/startup/logon.h"

namespace pelm::core {

std::optional<std::string> ask_file_password(QWidget* parent, const SignOnRefused& refused) {
  if (refused.no_log_on || refused.password_given) return std::nullopt;
  QDialog box(parent);
  box.setObjectName("file_password");
  box.setWindowTitle("Pelm");
  const QString file = QString::fromStdString(refused.database), user = QString::fromStdString(refused.user);
  auto* label = new QLabel("YOUR PASSWORD OF THIS FILE DOES NOT OPEN DATA FILE " + file + ".\nPASSWORD OF USER " +
                               user + " IN DATA FILE " + file + ":",
                           &box);
  auto* password = new QLineEdit(&box);
  password->setObjectName("txt_file_password");
  password->setEchoMode(QLineEdit::Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(label);
  layout->addWidget(password);
  layout->addWidget(buttons);
  password->setFocus();
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return password_as_set(password->text()).toStdString();
}

}  // namespace pelm::core
