// Report dates; see report_period.h.
#include "report_window/report_period.h"

#include "core/shared/short_date.h"

namespace pelm::report_window {

// Needs a valid date: QDate gives 0 for each part of a null one, which would come out as
// date(0,0,0).
std::string formula_date(const QDate& date) {
  return "date(" + std::to_string(date.year()) + "," + std::to_string(date.month()) + "," + std::to_string(date.day()) +
         ")";
}

std::string sql_date(const QDate& date) { return core::iso_date(date); }

}  // namespace pelm::report_window
