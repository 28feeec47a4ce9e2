// Checks of typed values; see typed_values.h.
#include "masters/typed_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pelm::masters {

bool fits_integer(double value) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  return whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
}

}  // namespace pelm::masters
