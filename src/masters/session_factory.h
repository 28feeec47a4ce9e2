// A window factory that builds the window on the session connection; without
// a logged-on session the main window shows its "not available" window.
#pragma once

#include <pqxx/pqxx>

#include "core/startup/logon.h"
#include "core/mainwindow/window_registry.h"

namespace pelm::masters {

template <typename Make>
core::WindowRegistry::Factory on_session(Make make) {
  return [make]() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? make(*conn) : nullptr;
  };
}

}  // namespace pelm::masters
