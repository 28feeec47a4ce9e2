// The one reading and writing of a date typed as dd/MM/yy (dd/MM/yyyy also
// read), and the tests a date box makes of it: a date at all, and, where the
// box asks for it, a day of the open financial year. A two-digit year is
// taken in the century that puts it nearest to a given day (the financial
// year's first day, else today), so "29/02/00" is 29 February 2000 and
// "01/04/99" is 1999 beside a 1999 year. Plain routines: no widgets here.
#pragma once

#include <QDate>
#include <QString>
#include <string>

namespace pelm::core {

inline constexpr const char* kEmptyDateText = "__/__/__";
inline constexpr const char* kInvalidDateText = "INVALID DATE";
inline constexpr const char* kOutsideYearText = "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.";
inline constexpr const char* kOutOfYearText = "OUT OF FINANCIAL YEAR";  // a calendar day outside the year

// The date a dd/MM/yy (or dd/MM/yyyy) text stands for; invalid when none.
QDate parse_short_date(const QString& text, const QDate& near = {});
// "dd/MM/yy"; empty for an invalid date.
QString short_date(const QDate& date);
// "yyyy-MM-dd", as statements take a date; empty for an invalid date.
inline std::string iso_date(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

// The open financial year: both days belong to it. Empty: no year to test.
struct YearBounds {
  QDate start, end;
  bool empty() const { return !start.isValid() || !end.isValid(); }
  bool contains(const QDate& d) const { return d.isValid() && (empty() || (d >= start && d <= end)); }
};

enum class DateProblem { None, Invalid, OutsideYear };

struct DateReading {
  QDate date;  // valid unless the problem is Invalid
  DateProblem problem = DateProblem::None;
  bool ok() const { return problem == DateProblem::None; }
  QString message() const;  // kInvalidDateText, kOutsideYearText, or empty
};

// Reads `text`: a date at all, and inside `year` unless the year is empty.
DateReading read_date(const QString& text, const YearBounds& year);

}  // namespace pelm::core
