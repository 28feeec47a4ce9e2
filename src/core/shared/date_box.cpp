// The date box and its calendar; see date_box.h.
#include "core/shared/date_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <QTextCharFormat>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"

namespace pelm::core {

namespace {

// Works in two steps: a key press seen before the box handles it arms the object, and the caret's
// arrival at 8 then moves the focus on. A caret set to 8 by a click or by code finds it unarmed
// and does nothing. The box owns it as its parent.
class LastDigitAdvance : public QObject {
 public:
  explicit LastDigitAdvance(QLineEdit* box) : QObject(box), box_(box) {
    box->installEventFilter(this);
    connect(box, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
      if (!armed_ || now != 8) return;
      armed_ = false;
      // After the key has been handled: the box holds its last digit.
      QPointer<QLineEdit> keep(box_);
      // The focus may have gone elsewhere by the time the event loop runs this, so it is tested
      // again; otherwise Tab would be sent from a field already left.
      QTimer::singleShot(0, this, [keep] {
        if (keep && keep->hasFocus()) enter_moves_on(keep);
      });
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString typed = static_cast<QKeyEvent*>(event)->text();
      const QString left = box_->displayText().left(box_->cursorPosition());
      // With "31/12/2_" and the caret at 7, `left` is "31/12/2", with slashes at 2 and 5, so a
      // digit arms it. displayText() keeps the mask's blanks, so caret positions match its
      // indexes. Any other key disarms.
      armed_ = box_->cursorPosition() == 7 && left.size() == 7 && left[2] == '/' && left[5] == '/' &&
               typed.size() == 1 && typed[0].isDigit();
    } else if (event->type() == QEvent::FocusOut) {
      armed_ = false;
    }
    return false;
  }

 private:
  QLineEdit* box_;
  bool armed_ = false;
};

}  // namespace

void advance_on_last_digit(QLineEdit* box) { new LastDigitAdvance(box); }

DateBox::DateBox(const QString& name, QWidget* parent) : QLineEdit(parent) {
  setObjectName(name);
  setInputMask("99/99/99;_");
  setMaximumWidth(90);
  advance_on_last_digit(this);
}

QDate DateBox::date() const { return parse_short_date(text(), year_.start); }

void DateBox::set_date(const QDate& date) {
  if (date.isValid()) setText(short_date(date));
  else blank();
}

void DateBox::blank() { setText(""); }

Calendar::Calendar(DateBox* box, QWidget* window, QWidget* next) : QCalendarWidget(window), box_(box), next_(next) {
  setObjectName("Calendar1");
  setGridVisible(true);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  hide();
  window->installEventFilter(this);
  connect(this, &QCalendarWidget::clicked, this, [this](QDate day) { pick(day); });
  connect(this, &QCalendarWidget::activated, this, [this](QDate day) { pick(day); });
}

bool Calendar::open() {
  if (!box_->isEnabled()) return false;
  const QDate shown = box_->date();
  // A box without a valid date opens the calendar at today.
  setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
  // Under the box, kept inside the window.
  QWidget* window = parentWidget();
  const QSize size = sizeHint().expandedTo(QSize(300, 220));
  QPoint at = box_->mapTo(window, QPoint(0, box_->height()));
  // In a window 800 wide, a calendar 300 wide under a box at x 600 moves left to 500. The outer
  // max keeps the left edge at 0 when the window is narrower than the calendar.
  at.setX(std::max(0, std::min(at.x(), window->width() - size.width())));
  at.setY(std::max(0, std::min(at.y(), window->height() - size.height())));
  setGeometry(QRect(at, size));
  raise();
  show();
  setFocus();
  return true;
}

void Calendar::pick(const QDate& day) {
  // Empty year bounds let every day through. A refusal returns before the box is touched.
  if (!box_->year().empty() && !box_->year().contains(day)) {
    show_message({"Pelm", kOutOfYearText, Icon::Critical}, parentWidget());
    return;
  }
  box_->set_date(day);
  // Sent after the box is written, so that a receiver reading date() finds the new day.
  emit box_->picked(day);
  hide();
  // Comes after hide(), because Qt moves the focus itself when the widget holding it is hidden.
  if (next_) next_->setFocus();
}

bool Calendar::eventFilter(QObject* watched, QEvent* event) {
  // With the calendar hidden, Escape passes through to the window's own handling.
  if (takes_escape_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
    close_if_shown();
    if (box_->isEnabled()) box_->setFocus();
    return true;
  }
  return QCalendarWidget::eventFilter(watched, event);
}

bool Calendar::close_if_shown() {
  if (isHidden()) return false;
  hide();
  return true;
}

namespace {

class CalendarLabel : public QLabel {
 public:
  CalendarLabel(Calendar* calendar, QWidget* parent) : QLabel("Calender", parent), calendar_(calendar) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("color: blue; text-decoration: underline");
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) calendar_->open();
  }

 private:
  Calendar* calendar_;
};

}  // namespace

QLabel* calendar_label(const char* name, Calendar* calendar, QWidget* parent) {
  auto* label = new CalendarLabel(calendar, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace pelm::core
