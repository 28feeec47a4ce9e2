// The box that asks the logged-on user for his password of another data
// file, where his password of this file does not open it (each file's
// users are their own). Named `file_password`, its box `txt_file_password`.
#pragma once

#include <QString>
#include <optional>

#include "core/startup/user_on_files.h"

class QWidget;

namespace pelm::core {

// His password of `refused.database`, as typed (password_as_set); nothing
// on Cancel, and nothing asked where no password of his can open it (he
// has no log-on there) or the one he gave was refused.
std::optional<std::string> ask_file_password(QWidget* parent, const SignOnRefused& refused);

}  // namespace pelm::core
