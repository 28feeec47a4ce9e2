// Dates of the report windows: the dd/MM/yy text of a date box read and
// tested against the open financial year, and the bounds of a period. A
// period runs from its from date up to its end bound, the day after its to
// date, compared with "<": postings on both the from and the to date count.
// Bounds always travel to the server as bound date parameters.
#pragma once

#include <QDate>
#include <QString>
#include <string>

namespace pelm::report_window {

inline constexpr const char* kInvalidDate = "INVALID DATE";
inline constexpr const char* kOutsideYear = "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.";
// The title of date errors shown in a message box when a report is asked for.
inline constexpr const char* kInvalidDataTitle = "Pelm : INVALID DATA";

struct FinancialYear {
  QDate start, end;  // both days belong to the year
  bool contains(const QDate& d) const { return d.isValid() && d >= start && d <= end; }
};

// The text a date box shows: dd/MM/yy.
QString box_text(const QDate& date);

// Reads a date box's dd/MM/yy text (dd/MM/yyyy also). A two-digit year is
// taken in the century that puts it nearest to `near` (the financial year),
// so "01/04/99" is 1999 beside a 1999 year and 2099 beside a 2099 year.
// Null when the text is no date.
QDate read_box_date(const QString& text, const QDate& near);

enum class DateProblem { None, Invalid, OutsideYear };

struct DateCheck {
  QDate date;  // valid when problem is None
  DateProblem problem = DateProblem::None;
  bool ok() const { return problem == DateProblem::None; }
  QString message() const;  // kInvalidDate, kOutsideYear, or empty
};

// The test of one date box, alone: a date, and inside the year.
DateCheck check_date(const QString& text, const FinancialYear& year);

struct Period {
  QDate from, to;
  QDate end_bound() const { return to.addDays(1); }  // the first day after the period
};

// "date(2024,4,1)": a date inside a report formula or selection.
std::string formula_date(const QDate& date);
// A date as a bound statement parameter ("2024-04-01"; the SQL casts it with ::date).
std::string sql_date(const QDate& date);

}  // namespace pelm::report_window
