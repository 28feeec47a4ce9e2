// A read that failed, as the user is told of it: the read's own text under
// its title, with the server's words as details; where another workstation
// held what the read needs past a save's bound, the read's own words for
// that (db::kReadHeldText), whatever the text says; a lost connection told
// as lost, and the session found again, as show_db_failure does for a save.
//
// A window shows it with show_read_failure; an operation that tells its
// outcome as a Notice gives back read_failure's.
//
//   } catch (const std::exception& e) {
//     core::show_read_failure(this, core::kReadFailedTitle, "THE BILLS COULD NOT BE READ.", e);
//   }
#pragma once

#include <QString>
#include <exception>

#include "core/shared/notice.h"
#include "platform/db/db_error.h"

class QWidget;

namespace pelm::core {

// The title of what a window could not read as it opened.
inline constexpr const char* kReadFailedTitle = "Pelm : CRITICAL ERROR";

inline Notice read_failure(const QString& title, const QString& text, const std::exception& e) {
  return Notice{title, db::is_lock_held(e) ? QString(db::kReadHeldText) : text, NoticeIcon::Critical, {},
                QString::fromUtf8(e.what())};
}

void show_read_failure(QWidget* window, const QString& title, const QString& text, const std::exception& e);

}  // namespace pelm::core
