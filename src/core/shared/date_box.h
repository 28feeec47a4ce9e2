// The date box of every window: a masked dd/MM/yy box ("__/__/__" when
// empty) that reads and writes its date through short_date.h, tests it as a
// date or, with a financial year set, as a day of that year; and its month
// calendar `Calendar1`, opened by a click on its label "Calender" while the
// box is enabled. A day picked outside the year is refused with "OUT OF
// FINANCIAL YEAR" (title "Pelm", the calendar stays); a day inside is written
// into the box (a change of the box like a typed one, and `picked`), the
// focus moves on to the field the window names and the calendar hides.
#pragma once

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/shared/short_date.h"

namespace pelm::core {

// A date typed in full moves on by itself: the digit typed with the caret
// just before the year's last digit ("??/??/?" to its left) takes the focus
// on to the next field once it stands in the box. Every DateBox does so.
void advance_on_last_digit(QLineEdit* box);

class DateBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateBox(const QString& name, QWidget* parent = nullptr);

  QDate date() const;  // invalid when the box holds no date
  void set_date(const QDate& date);  // an invalid date blanks the box
  void blank();

  // The financial year the box's dates must fall in (and that two-digit
  // years are read near). Without one the box tests only for a date.
  void set_year(const YearBounds& year) { year_ = year; }
  const YearBounds& year() const { return year_; }
  DateReading reading() const { return read_date(text(), year_); }

 signals:
  // A day chosen in the calendar was written into the box.
  void picked(const QDate& date);

 private:
  YearBounds year_;
};

class Calendar : public QCalendarWidget {
 public:
  // A calendar for `box`, hidden, a child of `window`; a day picked inside
  // the year moves the focus to `next` (nothing moves when null).
  Calendar(DateBox* box, QWidget* window, QWidget* next = nullptr);

  // Shows the calendar under the box, in front of the other controls, when
  // the box is enabled; false (nothing shown) when it is not.
  bool open();
  // A day chosen, as a click on it does.
  void pick(const QDate& day);
  // Escape of a voucher window: hides the calendar; false when it was hidden.
  bool close_if_shown();

  void set_next(QWidget* next) { next_ = next; }
  // The window's own Escape puts the calendar away (close_if_shown) and goes
  // on by its own rules; the calendar no longer takes the key first.
  void leave_escape_to_window() { takes_escape_ = false; }

 protected:
  // Escape anywhere in the window hides the shown calendar, gives the focus
  // to the box and goes no further.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DateBox* box_;
  QPointer<QWidget> next_;
  bool takes_escape_ = true;
};

// The clickable label "Calender" (`name`) that opens `calendar`.
QLabel* calendar_label(const char* name, Calendar* calendar, QWidget* parent);

}  // namespace pelm::core
