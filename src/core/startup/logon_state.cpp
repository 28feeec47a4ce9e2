#include "core/startup/logon_state.h"

namespace pelm::core {

LogOnState& logon_state() {
  static LogOnState state;
  return state;
}

int vat_regime_of(int package1) {
  switch (package1) {
    case 1: return 0;
    case 11: return 1;
    case 111: return 2;
    case 1111: return 3;
    default: return -1;
  }
}

std::pair<double, double> vat_rates(int regime) {
  switch (regime) {
    case 0: return {4, 12.5};
    case 1: return {5, 13.5};
    case 2: return {5, 12.5};
    default: return {5, 14};
  }
}

}  // namespace pelm::core
