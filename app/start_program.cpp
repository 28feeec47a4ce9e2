// The start of a run; see start_program.h.
#include "start_program.h"

#include <iostream>

#include "core/shared/messages.h"

namespace pelm::app {

// Chooses between a configured server, where it only looks for a data folder, and the embedded
// one. A standard exception from the embedded start is caught here: embedded stays empty, and
// main() then has no server to stop.
ProgramStart start_program(const std::filesystem::path& settings_dir) {
  ProgramStart start;
  if (!embedded_mode(settings_dir)) {
    // With the error code passed, a path that cannot be examined counts as 0 instead of throwing.
    std::error_code ec;
    start.data_folders = std::filesystem::exists(default_data_dir(), ec) ? 1 : 0;
    return start;
  }
  try {
    start.embedded = start_embedded_server(settings_dir, [](const std::string& line) { std::cout << line << std::endl; });
    start.data_folders = 1;
  } catch (const std::exception& e) {
    static const char* const kNotStarted = "THE DATABASE SERVER OF THIS WORKSTATION COULD NOT BE STARTED.";
    std::cerr << kNotStarted << '\n' << e.what() << std::endl;
    core::fail("Pelm : CRITICAL ERROR", kNotStarted, QString::fromStdString(e.what()));
  }
  return start;
}

}  // namespace pelm::app
