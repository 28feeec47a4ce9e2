// Report dates: the test of a date box against the financial year, the
// century of a two-digit year, and the bounds of a period.
#include <gtest/gtest.h>

#include "report_window/report_period.h"

namespace pelm::report_window {
namespace {

const FinancialYear kYear{QDate(2023, 4, 1), QDate(2024, 3, 31)};

TEST(ReportDates, EachBoxIsTestedAloneAgainstTheYear) {
  struct Case {
    const char* text;
    DateProblem problem;
    QDate date;
  } cases[] = {
      {"01/04/23", DateProblem::None, QDate(2023, 4, 1)},         // the first day of the year
      {"31/03/24", DateProblem::None, QDate(2024, 3, 31)},        // and the last
      {"29/02/24", DateProblem::None, QDate(2024, 2, 29)},        // a leap day inside the year
      {"31/03/23", DateProblem::OutsideYear, QDate(2023, 3, 31)},  // one day before
      {"01/04/24", DateProblem::OutsideYear, QDate(2024, 4, 1)},   // one day after
      {"30/02/24", DateProblem::Invalid, QDate()},
      {"  /  /  ", DateProblem::Invalid, QDate()},
      {"1 /04/23", DateProblem::Invalid, QDate()},
      {"ab/cd/ef", DateProblem::Invalid, QDate()},
      {"01/04/2023", DateProblem::None, QDate(2023, 4, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateCheck check = check_date(c.text, kYear);
    EXPECT_EQ(check.problem, c.problem);
    if (c.date.isValid()) EXPECT_EQ(check.date, c.date);
  }
  EXPECT_EQ(check_date("ab/cd/ef", kYear).message(), "INVALID DATE");
  EXPECT_EQ(check_date("01/04/24", kYear).message(), "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.");
  EXPECT_TRUE(check_date("01/04/23", kYear).message().isEmpty());
}

TEST(ReportDates, TwoDigitYearsFallInTheCenturyOfTheFinancialYear) {
  EXPECT_EQ(read_box_date("01/04/99", QDate(1999, 4, 1)), QDate(1999, 4, 1));
  EXPECT_EQ(read_box_date("31/03/00", QDate(1999, 4, 1)), QDate(2000, 3, 31));
  EXPECT_EQ(read_box_date("01/04/23", QDate(2023, 4, 1)), QDate(2023, 4, 1));
  EXPECT_EQ(box_text(QDate(2024, 2, 29)), "29/02/24");
}

TEST(ReportDates, BoundsOfAPeriod) {
  const Period p{QDate(2023, 4, 1), QDate(2024, 3, 31)};
  EXPECT_EQ(p.end_bound(), QDate(2024, 4, 1));  // postings on the to date count
  EXPECT_EQ(formula_date(p.to), "date(2024,3,31)");
  EXPECT_EQ(sql_date(p.end_bound()), "2024-04-01");
}

}  // namespace
}  // namespace pelm::report_window
