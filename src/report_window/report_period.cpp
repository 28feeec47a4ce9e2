// Report dates; see report_period.h.
#include "report_window/report_period.h"

#include "core/shared/short_date.h"

namespace pelm::report_window {

QString box_text(const QDate& date) { return date.toString("dd/MM/yy"); }

QDate read_box_date(const QString& text, const QDate& near) { return core::parse_short_date(text, near); }

QString DateCheck::message() const {
  switch (problem) {
    case DateProblem::None: return {};
    case DateProblem::Invalid: return kInvalidDate;
    case DateProblem::OutsideYear: return kOutsideYear;
  }
  return {};
}

DateCheck check_date(const QString& text, const FinancialYear& year) {
  const QDate d = read_box_date(text, year.start);
  if (!d.isValid()) return {{}, DateProblem::Invalid};
  if (!year.contains(d)) return {d, DateProblem::OutsideYear};
  return {d, DateProblem::None};
}


std::string formula_date(const QDate& date) {
  return "date(" + std::to_string(date.year()) + "," + std::to_string(date.month()) + "," + std::to_string(date.day()) +
         ")";
}

std::string sql_date(const QDate& date) { return date.toString("yyyy-MM-dd").toStdString(); }

}  // namespace pelm::report_window
