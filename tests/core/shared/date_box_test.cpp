// The date box and its calendar: typed texts read as the one reading says
// (two-digit years near the financial year, 29 February, nothing that is
// no date), tested against the year where the box has one; days picked in
// the calendar written into the box and the focus moved on, a day outside
// the year refused with "OUT OF FINANCIAL YEAR" and the box unchanged, and
// no calendar while the box is disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/shared/date_box.h"
#include "core/shared/messages.h"

namespace pelm::core {
namespace {

const YearBounds kYear{QDate(2024, 4, 1), QDate(2025, 3, 31)};

struct Typed {
  const char* text;
  YearBounds year;
  QDate date;  // invalid: no date
  DateProblem problem;
};

TEST(DateBoxTest, TypedDatesAreReadAndTestedAgainstTheYear) {
  const Typed cases[] = {
      {"01/04/24", kYear, QDate(2024, 4, 1), DateProblem::None},
      {"31/03/25", kYear, QDate(2025, 3, 31), DateProblem::None},
      {"31/03/24", kYear, QDate(2024, 3, 31), DateProblem::OutsideYear},
      {"01/04/25", kYear, QDate(2025, 4, 1), DateProblem::OutsideYear},
      {"29/02/24", {}, QDate(2024, 2, 29), DateProblem::None},
      {"29/02/25", kYear, {}, DateProblem::Invalid},
      {"29/02/00", {QDate(1999, 4, 1), QDate(2000, 3, 31)}, QDate(2000, 2, 29), DateProblem::None},
      {"01/04/99", {QDate(1999, 4, 1), QDate(2000, 3, 31)}, QDate(1999, 4, 1), DateProblem::None},
      {"01/04/99", {QDate(2099, 4, 1), QDate(2100, 3, 31)}, QDate(2099, 4, 1), DateProblem::None},
      {"32/01/25", kYear, {}, DateProblem::Invalid},
      {"12/13/24", kYear, {}, DateProblem::Invalid},
      {"1/4/24", kYear, {}, DateProblem::Invalid},
      {"__/__/__", kYear, {}, DateProblem::Invalid},
      {"", {}, {}, DateProblem::Invalid},
  };
  for (const Typed& c : cases) {
    DateBox box("tex");
    box.set_year(c.year);
    box.setText(c.text);
    const DateReading r = box.reading();
    EXPECT_EQ(r.problem, c.problem) << c.text;
    EXPECT_EQ(box.date(), c.date) << c.text;
    if (c.problem == DateProblem::OutsideYear) EXPECT_EQ(r.message(), kOutsideYearText);
    if (c.problem == DateProblem::Invalid) EXPECT_EQ(r.message(), kInvalidDateText);
  }
}

TEST(DateBoxTest, ADateWrittenReadsBackAndAnInvalidOneBlanksTheBox) {
  DateBox box("tex");
  box.set_date(QDate(2024, 2, 29));
  EXPECT_EQ(box.text(), "29/02/24");
  EXPECT_EQ(box.date(), QDate(2024, 2, 29));
  box.set_date(QDate());
  EXPECT_EQ(box.displayText(), "__/__/__");
  EXPECT_FALSE(box.date().isValid());
  // Four-digit years are read too (a date pasted from elsewhere).
  EXPECT_EQ(parse_short_date("15/08/2024"), QDate(2024, 8, 15));
  EXPECT_EQ(parse_short_date("29/02/2023"), QDate());
}

class CalendarTest : public ::testing::Test {
 protected:
  CalendarTest() {
    window.resize(600, 500);
    auto* v = new QVBoxLayout(&window);
    box = new DateBox("tex", &window);
    box->set_year(kYear);
    box->set_date(QDate(2024, 5, 10));
    next = new QLineEdit(&window);
    next->setObjectName("combo_accounts");
    calendar = new Calendar(box, &window, next);
    label = calendar_label("Label17", calendar, &window);
    v->addWidget(label);
    v->addWidget(box);
    v->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  QWidget window;
  DateBox* box;
  QLineEdit* next;
  Calendar* calendar;
  QLabel* label;
};

// A date typed in full moves on by itself with its last digit; a digit
// typed anywhere else keeps the focus in the box.
TEST_F(CalendarTest, TheLastDigitOfADateMovesTheFocusOn) {
  {
    QLineEdit* date = box;
    date->setFocus();
    date->setText("");
    date->setCursorPosition(0);
    QTest::keyClicks(date, "12052");
    QApplication::processEvents();
    EXPECT_TRUE(date->hasFocus()) << "not yet whole";
    QTest::keyClicks(date, "4");
    QApplication::processEvents();
    EXPECT_EQ(date->text(), "12/05/24");
    EXPECT_TRUE(next->hasFocus()) << "moved on";
    date->setFocus();
    date->setCursorPosition(1);
    QTest::keyClicks(date, "3");
    QApplication::processEvents();
    EXPECT_TRUE(date->hasFocus()) << "a day's digit changed";
  }
}

TEST_F(CalendarTest, PickedDaysInsideTheYearGoIntoTheBoxAndTheFocusMovesOn) {
  const QDate days[] = {QDate(2024, 4, 1), QDate(2025, 2, 28), QDate(2025, 3, 31)};
  for (const QDate& day : days) {
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->objectName(), "Calendar1");
    EXPECT_EQ(calendar->selectedDate(), box->date()) << "opens on the box's date";
    QSignalSpy picked(box, &DateBox::picked);
    MessageRecorder messages;
    calendar->pick(day);
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(box->text(), short_date(day));
    EXPECT_EQ(picked.count(), 1);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(next->hasFocus());
  }
}

TEST_F(CalendarTest, ADayOutsideTheYearIsRefusedAndTheCalendarStays) {
  const QDate days[] = {QDate(2024, 3, 31), QDate(2025, 4, 1), QDate(2024, 2, 29)};
  for (const QDate& day : days) {
    ASSERT_TRUE(calendar->open());
    MessageRecorder messages;
    calendar->pick(day);
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].title, "Pelm");
    EXPECT_EQ(messages.seen[0].text, "OUT OF FINANCIAL YEAR");
    EXPECT_EQ(messages.seen[0].icon, Icon::Critical);
    EXPECT_EQ(box->text(), "10/05/24") << "the box keeps its date";
    EXPECT_TRUE(calendar->isVisible());
  }
  EXPECT_TRUE(calendar->close_if_shown());
  EXPECT_FALSE(calendar->close_if_shown());
}

TEST_F(CalendarTest, ADisabledBoxOpensNoCalendar) {
  box->setEnabled(false);
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_FALSE(calendar->isVisible());
  EXPECT_FALSE(calendar->open());
}

}  // namespace
}  // namespace pelm::core
