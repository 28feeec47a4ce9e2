// Plain text routines for the platform layers (settings files, report
// files): blanks off both ends, ASCII lower case. The windows' conversions
// between Qt and database text are in core/shared/text_helpers.h.
#pragma once

#include <string>

namespace pelm::sys {

// `s` without the white space (isspace) at either end.
std::string trim(std::string s);

// `s` with A-Z made a-z; other bytes (UTF-8 included) unchanged.
std::string lower(std::string s);

}  // namespace pelm::sys
