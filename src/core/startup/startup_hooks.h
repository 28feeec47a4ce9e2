// What the start-up and log-on windows hand on to the rest of the program.
#pragma once

#include <functional>
#include <optional>

#include "core/mainwindow/main_window_startup.h"

namespace pelm::core {

// Opens the main window after a successful log-on; the log-on state is
// complete and the session connection kept (core/logon.h). `reads`: what
// the log-on ran and read for it (start_reads); without them the window
// reads for itself. Implemented by the main window.
void open_main_window(std::optional<StartReads> reads = std::nullopt);

// Ends the program with `code` (the windows' "end the program"). Tests
// replace it so that nothing quits under them.
void end_program(int code);
void set_program_ender(std::function<void(int)> ender);  // empty: quit the application

}  // namespace pelm::core
