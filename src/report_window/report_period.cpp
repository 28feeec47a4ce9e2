// Report dates; see report_period.h.
#include "report_window/report_period.h"

namespace pelm::report_window {

std::string formula_date(const QDate& date) {
  return "date(" + std::to_string(date.year()) + "," + std::to_string(date.month()) + "," + std::to_string(date.day()) +
         ")";
}

std::string sql_date(const QDate& date) { return date.toString("yyyy-MM-dd").toStdString(); }

}  // namespace pelm::report_window
