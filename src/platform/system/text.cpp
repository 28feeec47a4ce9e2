// Plain text routines; see text.h.
#include "platform/system/text.h"

#include <algorithm>
#include <cctype>

namespace pelm::sys {

std::string trim(std::string s) {
  auto not_space = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
  // base() points just past the last non-blank, index 2 for "ab  ", so only the tail goes.
  s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
  return s;
}

std::string lower(std::string s) {
  // Bytes from 0x80 up bypass tolower, which under a single-byte locale could change them and
  // break UTF-8.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
  return s;
}

}  // namespace pelm::sys
