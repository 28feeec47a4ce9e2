// The start of a run, before the start-up window shows. With no server
// configured beside the program, the workstation's own database server is
// started (embedded_server.h), each step said on the terminal. A server that
// cannot be started is said on the terminal's error output, the reason with
// it, and in a message with the reason behind its details; the run goes on
// to the start-up window without it.
#pragma once

#include <filesystem>
#include <optional>

#include "embedded_server.h"

namespace pelm::app {

struct ProgramStart {
  std::optional<EmbeddedServer> embedded;  // the workstation's own server, once started
  int data_folders = 0;                    // for the start-up window: 1 when there is a data folder
};

ProgramStart start_program(const std::filesystem::path& settings_dir);

}  // namespace pelm::app
