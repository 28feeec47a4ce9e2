// Reading and writing dd/MM/yy dates; see short_date.h.
#include "core/shared/short_date.h"

#include <QStringList>
#include <cstdlib>

namespace pelm::core {

namespace {

bool all_digits(const QString& part) {
  if (part.isEmpty()) return false;
  for (QChar c : part)
    if (!c.isDigit()) return false;
  return true;
}

}  // namespace

QDate parse_short_date(const QString& text, const QDate& near) {
  const QStringList parts = text.trimmed().split('/');
  if (parts.size() != 3 || parts[0].size() != 2 || parts[1].size() != 2) return {};
  for (const QString& part : parts)
    if (!all_digits(part)) return {};
  const int day = parts[0].toInt(), month = parts[1].toInt(), year = parts[2].toInt();
  if (parts[2].size() == 4) return QDate(year, month, day);
  if (parts[2].size() != 2) return {};
  const int base_year = near.isValid() ? near.year() : QDate::currentDate().year();
  // Of the centuries around the base year, the one nearest to it that has
  // the day (29/02 is no day of a century year that is not a leap year).
  QDate best;
  for (int century = (base_year / 100 - 1) * 100; century <= (base_year / 100 + 1) * 100; century += 100) {
    const QDate candidate(century + year, month, day);
    if (!candidate.isValid()) continue;
    if (!best.isValid() || std::abs(candidate.year() - base_year) < std::abs(best.year() - base_year)) best = candidate;
  }
  return best;
}

QString short_date(const QDate& date) { return date.isValid() ? date.toString("dd/MM/yy") : QString(); }

QString DateReading::message() const {
  switch (problem) {
    case DateProblem::None: return {};
    case DateProblem::Invalid: return kInvalidDateText;
    case DateProblem::OutsideYear: return kOutsideYearText;
  }
  return {};
}

DateReading read_date(const QString& text, const YearBounds& year) {
  const QDate d = parse_short_date(text, year.start);
  if (!d.isValid()) return {{}, DateProblem::Invalid};
  if (!year.contains(d)) return {d, DateProblem::OutsideYear};
  return {d, DateProblem::None};
}

}  // namespace pelm::core
