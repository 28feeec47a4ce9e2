// Report dates; see report_period.h.
#include "report_window/report_period.h"

#include <cstdlib>

namespace pelm::report_window {

QString box_text(const QDate& date) { return date.toString("dd/MM/yy"); }

QDate read_box_date(const QString& text, const QDate& near) {
  const QString t = text.trimmed();
  if (QDate d = QDate::fromString(t, "dd/MM/yyyy"); d.isValid()) return d;
  const QStringList parts = t.split('/');
  if (parts.size() != 3 || parts[2].size() != 2) return {};
  for (const QString& part : parts)
    for (QChar c : part)
      if (!c.isDigit()) return {};
  bool ok_d = false, ok_m = false, ok_y = false;
  const int day = parts[0].toInt(&ok_d), month = parts[1].toInt(&ok_m), yy = parts[2].toInt(&ok_y);
  if (!ok_d || !ok_m || !ok_y || parts[0].size() != 2 || parts[1].size() != 2) return {};
  const int base_year = near.isValid() ? near.year() : QDate::currentDate().year();
  QDate best;
  for (int century = (base_year / 100 - 1) * 100; century <= (base_year / 100 + 1) * 100; century += 100) {
    const QDate candidate(century + yy, month, day);
    if (!candidate.isValid()) continue;  // 29/02 of a year that has none
    if (!best.isValid() || std::abs(candidate.year() - base_year) < std::abs(best.year() - base_year)) best = candidate;
  }
  return best;
}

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
