// A read that failed, as the user is told of it: its own text, or, where
// another workstation held what the read needs past a save's bound, the
// read's own words (db::kReadHeldText), whatever the text says.
#pragma once

#include <QString>
#include <exception>

#include "platform/db/db_error.h"

class QWidget;

namespace pelm::core {

// The text of a failed read: `text`, or db::kReadHeldText for a lock not had.
inline QString read_failure_text(const QString& text, const std::exception& e) {
  return db::is_lock_held(e) ? QString(db::kReadHeldText) : text;
}

// The failed read told as `fail` tells it (core/shared/messages.h), the
// server's words as details, its text read_failure_text's.
void read_failed(const QString& title, const QString& text, const std::exception& e, QWidget* parent = nullptr);

}  // namespace pelm::core
