// How a window reports a failure of its database work: the user's text and
// the server's details through the one message function; a read that
// waited its bound for another workstation's lock says so
// (db::kReadHeldText). A lost connection is said to be lost; the session
// connection is then opened again with its second-log-on lock, and when
// that lock went to another log-on of the same user (found here, or by the
// operation itself while finding its lost connection again) the session
// ends: that is said, and the main window closes.
#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace pelm::core {

void show_db_failure(const std::exception& e, const QString& failure_text, QWidget* parent = nullptr);

}  // namespace pelm::core
