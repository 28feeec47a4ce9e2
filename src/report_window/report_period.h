// Dates of the report windows: the dd/MM/yy text of a date box read and
// tested against the open financial year, and the bounds of a period. The
// reading, the test and their messages are the window kit's (short_date.h),
// under the names the report windows use. A period runs from its from date
// up to its end bound, the day after its to date, compared with "<":
// postings on both the from and the to date count. Bounds always travel to
// the server as bound date parameters.
#pragma once

#include <QDate>
#include <QString>
#include <string>

#include "core/shared/short_date.h"

namespace pelm::report_window {

inline constexpr const char* kInvalidDate = core::kInvalidDateText;
inline constexpr const char* kOutsideYear = core::kOutsideYearText;
// The title of date errors shown in a message box when a report is asked for.
inline constexpr const char* kInvalidDataTitle = "Pelm : INVALID DATA";

// The open financial year: both days belong to it.
using FinancialYear = core::YearBounds;

// The text a date box shows: dd/MM/yy.
inline QString box_text(const QDate& date) { return core::short_date(date); }

// Reads a date box's dd/MM/yy text (dd/MM/yyyy also). A two-digit year is
// taken in the century that puts it nearest to `near` (the financial year),
// so "01/04/99" is 1999 beside a 1999 year and 2099 beside a 2099 year.
// Null when the text is no date.
inline QDate read_box_date(const QString& text, const QDate& near) { return core::parse_short_date(text, near); }

using DateProblem = core::DateProblem;
// date: valid unless the problem is Invalid; message(): kInvalidDate,
// kOutsideYear, or empty.
using DateCheck = core::DateReading;

// The test of one date box, alone: a date, and inside the year.
inline DateCheck check_date(const QString& text, const FinancialYear& year) { return core::read_date(text, year); }

struct Period {
  QDate from, to;
  QDate end_bound() const { return to.addDays(1); }  // the first day after the period
};

// "date(2024,4,1)": a date inside a report formula or selection.
std::string formula_date(const QDate& date);
// A date as a bound statement parameter ("2024-04-01"; the SQL casts it with ::date).
std::string sql_date(const QDate& date);

}  // namespace pelm::report_window
