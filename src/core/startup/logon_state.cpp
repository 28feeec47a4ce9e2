/*
 * Holds the program's one log-on state and the VAT rules that go with it: package1 becomes a
 * regime index, and the index becomes a low and a high rate.
 */
#include "core/startup/logon_state.h"

namespace pelm::core {

LogOnState& logon_state() {
  static LogOnState state;
  return state;
}

std::function<bool(const std::string& file)> earlier_year_files(const LogOnState& state) {
  // Copies what it needs, so the returned function outlives `state` and does not see later changes
  // to it.
  return [rows = state.data_file_rows, own = state.data_file.toStdString(), firm = state.firm_name,
          start = state.fy_start, end = state.fy_end](const std::string& file) {
    const DataFileRow* listed = nullptr;
    for (const auto& row : rows)
      if (row.database.toStdString() == file) listed = &row;
    return may_be_earlier_year_of(file, listed, own, firm, start, end);
  };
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

std::pair<Percent, Percent> vat_rates(int regime) {
  const Percent four = Percent::whole(4), five = Percent::whole(5);
  switch (regime) {
    // Raw units are ten-thousandths of a percent: 125000 is 12.5.
    case 0: return {four, Percent::from_raw(125000)};
    case 1: return {five, Percent::from_raw(135000)};
    case 2: return {five, Percent::from_raw(125000)};
    default: return {five, Percent::whole(14)};
  }
}

}  // namespace pelm::core
