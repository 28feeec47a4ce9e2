// Files beside the program: the settings folder 8.3txt, the creation scripts
// and the report folders. Everything is looked up relative to one folder, the
// program's own, which tests may point elsewhere.
#pragma once

#include <filesystem>

namespace pelm::sys {

// The folder the program runs from (app_path of the log-on state).
std::filesystem::path app_dir();

// Tests and tools that do not run from the build folder set it explicitly.
void set_app_dir(std::filesystem::path dir);

// A path beside the program, e.g. beside_program("8.3txt/adrs.txt").
std::filesystem::path beside_program(const std::filesystem::path& relative);

}  // namespace pelm::sys
