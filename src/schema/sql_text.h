// Small helpers for the SQL texts the schema's statements are made from.
#pragma once

#include <string>

namespace pelm::schema {

// `text` with every `marker` replaced by `value` (a marker inside `value`
// stays as it is).
inline std::string replace_marker(std::string text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

}  // namespace pelm::schema
