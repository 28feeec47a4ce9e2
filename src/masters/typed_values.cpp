// Checks of typed values; see typed_values.h.
#include "masters/typed_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pelm::masters {

bool has_control_characters(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) return true;
  }
  return false;
}

bool fits(const QString& text, int width) { return text.size() <= width && !has_control_characters(text); }


bool fits_integer(double value) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  return whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
}

}  // namespace pelm::masters
