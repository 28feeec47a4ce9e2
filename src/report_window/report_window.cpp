// The report window; see report_window.h.
#include "report_window/report_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "platform/db/db_error.h"
#include "platform/print/printers.h"
#include "platform/report/pdf_output.h"
#include "platform/report/preview_window.h"
#include "platform/report/printer_output.h"

namespace pelm::report_window {

// Takes a report from the dates typed to the preview, the printer or a PDF file. A date is tested
// as its box loses the focus (eventFilter, then date_left) and again when the report is asked for
// (checked_date), in both places by the box's DateRule if it has one and by check_date if not.
// run_report then builds the rows and hands them to send, where a PDF target comes before the
// chosen output. The maps date_boxes_ and date_rules_, keyed by box, decide how a fault is told,
// so a box is added before its rule matters.
ReportWindow::ReportWindow(pqxx::connection& conn, const QString& object_name, const QString& caption,
                           QWidget* parent)
    : QWidget(parent), conn_(conn) {
  setObjectName(object_name);
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose);
  // Copied once: a later change of the log-on state's year does not reach an open window, only
  // set_year does.
  year_ = {core::logon_state().fy_start, core::logon_state().fy_end};
  keys_ = new core::FormKeys(this);
}

void ReportWindow::set_key_options(const core::FormKeyOptions& options) {
  delete keys_;
  keys_ = new core::FormKeys(this, options);
}

QLineEdit* ReportWindow::add_date_box(const QString& name, const QDate& initial, DateErrors errors) {
  auto* box = new core::DateBox(name, this);
  box->set_date(initial);
  box->installEventFilter(this);
  date_boxes_[box] = errors;
  // Made now rather than at the first error, so the label exists when the window lays out its
  // controls.
  if (errors == DateErrors::InLabel) error_label();
  return box;
}

QLabel* ReportWindow::error_label() {
  if (!err_msg_) {
    err_msg_ = new QLabel(this);
    err_msg_->setObjectName("err_msg");
    err_msg_->setStyleSheet("color: red; font-weight: bold");
  }
  return err_msg_;
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && date_boxes_.count(box)) {
    if (event->type() == QEvent::FocusIn) {
      core::paint_focus(box, true);
      // After the click or Tab has placed the caret: the whole text, caret at 0.
      QTimer::singleShot(0, box, [box] {
        // Going to the end and selecting backward leaves the caret at 0; selectAll() would leave
        // it at the end.
        box->setCursorPosition(box->text().size());
        box->cursorBackward(true, box->text().size());
      });
    } else if (event->type() == QEvent::FocusOut) {
      core::paint_focus(box, false);
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Leaving for another window or a menu is no leaving of the box; nor
      // is the focus this window moves back into a box that holds a wrong
      // date (else two wrong boxes would pull the focus to and fro).
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          reason != Qt::OtherFocusReason)
        date_left(box);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Clears the label first, so a corrected date leaves no old message standing. Boxes that are
// MessageBox or Silent stop there and are tested only by checked_date.
void ReportWindow::date_left(QLineEdit* box) {
  if (err_msg_) err_msg_->clear();
  if (date_boxes_[box] != DateErrors::InLabel) return;
  if (date_rules_.count(box)) {
    if (const auto fault = rule_fault(box)) tell_rule_fault(box, *fault);
    return;
  }
  const DateCheck check = check_date(box->text(), year_);
  if (!check.ok()) tell_date_error(box, check.message());
}

void ReportWindow::tell_date_error(QLineEdit* box, const QString& text) {
  switch (date_boxes_[box]) {
    case DateErrors::InLabel: error_label()->setText(text); break;
    case DateErrors::MessageBox: core::show_message({kInvalidDataTitle, text, core::Icon::Information}, this); break;
    case DateErrors::Silent: break;
  }
  // The timer runs after the current event, when the box or the label may already be deleted; the
  // guarded pointers then read as null.
  QPointer<QLineEdit> keep(box);
  QPointer<QLabel> label(err_msg_);
  const bool in_label = date_boxes_[box] == DateErrors::InLabel;
  // Deferred because this can run inside the box's own FocusOut, while the focus is still on its
  // way to the next widget.
  QTimer::singleShot(0, this, [keep, label, text, in_label] {
    if (!keep || !core::focus_may_return(keep)) return;
    // The reason matters: eventFilter does not test a box that loses the focus with
    // OtherFocusReason.
    keep->setFocus(Qt::OtherFocusReason);
    if (in_label && label) label->setText(text);  // the focus moving back cleared it
  });
}

// Finds the fault without showing it. The box must have a rule, since at() throws for one that has
// none; both callers look in date_rules_ first.
std::optional<ReportWindow::RuleFault> ReportWindow::rule_fault(QLineEdit* box) const {
  const DateRule& rule = date_rules_.at(box);
  const QDate date = read_box_date(box->text(), year_.start.isValid() ? year_.start : QDate::currentDate());
  if (!date.isValid()) return RuleFault{rule.not_a_date, rule.not_a_date_title};
  // An empty second string sends the text to tell_date_error, a title sends it to a message box;
  // tell_rule_fault makes that choice.
  if (rule.test_year && !year_.contains(date))
    return RuleFault{rule.outside_year, rule.outside_year_in_message_box ? QString(kDateBoxTitle) : QString()};
  return std::nullopt;
}

void ReportWindow::tell_rule_fault(QLineEdit* box, const RuleFault& fault) {
  if (fault.second.isEmpty()) {
    tell_date_error(box, fault.first);
    return;
  }
  // A fault with a title gets its own message box, whatever DateErrors the box was added with.
  core::show_message({fault.second, fault.first, core::Icon::Critical}, this);
  core::return_focus(box);
}

std::optional<QDate> ReportWindow::checked_date(QLineEdit* box) {
  if (date_rules_.count(box)) {
    if (const auto fault = rule_fault(box)) {
      tell_rule_fault(box, *fault);
      return std::nullopt;
    }
    // Read with the same fallback date as in rule_fault, so the date returned is the one that was
    // tested.
    return read_box_date(box->text(), year_.start.isValid() ? year_.start : QDate::currentDate());
  }
  const DateCheck check = check_date(box->text(), year_);
  if (check.ok()) return check.date;
  tell_date_error(box, check.message());
  return std::nullopt;
}

std::optional<Period> ReportWindow::checked_period(QLineEdit* from, QLineEdit* to) {
  const auto f = checked_date(from);
  // Stops at the first wrong box, so the user gets one message and the focus has one place to
  // return to.
  if (!f) return std::nullopt;
  const auto t = checked_date(to);
  if (!t) return std::nullopt;
  return Period{*f, *t};
}

QGroupBox* ReportWindow::add_output_choice(const QStringList& captions, const QString& title) {
  auto* frame = new QGroupBox(title, this);
  frame->setObjectName("Frame_output");
  auto* v = new QVBoxLayout(frame);
  output_ = new QButtonGroup(this);
  const char* names[] = {"Optscr", "Optprv", "Optprt"};
  for (int i = 0; i < 3; ++i) {
    auto* option = new QRadioButton(captions.value(i), frame);
    option->setObjectName(names[i]);
    // The button's id is its Output value, which output() casts back: Optprt has id 2,
    // Output::Print. Keep the names in the order of the enum.
    output_->addButton(option, i);
    v->addWidget(option);
  }
  // Checks Optscr whatever set_output stored before, so a window that starts with another choice
  // calls set_output after this.
  output_->button(0)->setChecked(true);
  return frame;
}

Output ReportWindow::output() const {
  if (!output_ || output_->checkedId() < 0) return fixed_output_;
  return static_cast<Output>(output_->checkedId());
}

void ReportWindow::set_output(Output output) {
  fixed_output_ = output;
  if (output_) output_->button(static_cast<int>(output))->setChecked(true);
}

QProgressBar* ReportWindow::progress_bar() {
  if (!progress_) {
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setVisible(false);
  }
  return progress_;
}

Progress ReportWindow::progress() {
  QPointer<QProgressBar> bar(progress_bar());
  return [bar](int done, int total) {
    if (!bar) return;
    bar->setVisible(true);
    // A range of 0 to 0 would turn the bar into a busy indicator, and Qt ignores a value outside
    // the range. With done 3 of total 0 the range is 0 to 1 and the value 1.
    bar->setRange(0, std::max(total, 1));
    bar->setValue(std::min(done, std::max(total, 1)));
    // Paint only: no key or click may start a second run meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
}

void report_failed(const std::exception& e, QWidget* window) {
  const QString text = db::is_lock_held(e) ? QString(db::kReadHeldText) : QString(kReportFailed);
  core::fail(kReportErrorTitle, text, QString::fromUtf8(e.what()), window);
}

bool ReportWindow::run_report(const ReportRequest& request) {
  std::optional<report::ReportData> data;
  // Kept outside the try so that the message appears only after the cursor is restored and the bar
  // hidden.
  std::optional<db::DbError> failure;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    data = build_report(conn_, request, core::logon_state().firm_name, progress(), reports_dir_);
  } catch (const std::exception& e) {
    // The caught exception ends with this block, so its text is copied; the lock state goes along
    // so that report_failed can still tell a held lock from other errors.
    failure.emplace(e.what(), std::string(), db::is_lock_held(e) ? db::kLockHeldState : "");
  }
  QApplication::restoreOverrideCursor();
  if (progress_) progress_->setVisible(false);
  if (!data) {
    report_failed(*failure, this);
    return false;
  }
  if (!send(std::move(*data))) return false;
  if (pdf_target_.isEmpty() && output() != Output::Print) {
    // The preview's Refresh runs the same request again: the same period
    // and choices, the data file as it is then.
    if (report::ReportPreview* preview = report::ReportPreview::current()) {
      // The preview may outlive this window, which is deleted on close, and conn_ is reached
      // through the window.
      QPointer<ReportWindow> window(this);
      // Request, firm name and folder are captured by value, so later changes in the window's
      // controls do not alter what Refresh asks for.
      preview->set_remake([window, request, firm = core::logon_state().firm_name, dir = reports_dir_] {
        if (!window) throw report::ReportError("The report's window is closed: open it to make the report again.");
        return build_report(window->conn_, request, firm, {}, dir);
      });
    }
  }
  return true;
}

bool ReportWindow::send(report::ReportData data) {
  try {
    send_or_throw(std::move(data));
    return true;
  } catch (const std::exception& e) {
    report_failed(e, this);
    return false;
  }
}

void ReportWindow::send_or_throw(report::ReportData data) {
  // Stored before any output, so last_report() holds these rows even when the printing or the PDF
  // fails.
  last_report_ = data;
  if (!pdf_target_.isEmpty()) {
    report::write_pdf(data, pdf_target_);
    return;
  }
  if (output() == Output::Print) {
    bool no_printer = false;
    const QString printer = print::read_default_printer([this, &no_printer](const QString& text) {
      no_printer = true;
      core::show_message({"", text, core::Icon::None}, this);
    });
    // Returns without throwing, so send gives true and no second message follows.
    if (no_printer) return;  // told; there is nothing to print on
    report::print_report(data, printer, 1);
    return;
  }
  report::ReportPreview::show_report(std::move(data), zoom_);
}

}  // namespace pelm::report_window
