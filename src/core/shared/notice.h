// What an operation tells the window that called it: a message with its
// exact title and text, how it is shown, the control that takes the focus
// after it, and the server's own words. Operations hold no widget; the
// windows turn a notice into a message box (core's message function) or,
// for a help-line notice, into the text of their help line.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "platform/db/db_error.h"

namespace pelm::core {

enum class NoticeIcon {
  None,
  Information,
  Critical,
  HelpLine,  // no box: the text goes to the window's help line
};

// `Focus` names the control to focus: an objectName (QString), or a
// window family's own enum of its fields (the masters' Field).
template <class Focus>
struct BasicNotice {
  QString title;
  QString text;
  NoticeIcon icon = NoticeIcon::Information;
  Focus focus{};
  QString details;  // the server's own words, for the details part
  bool operator==(const BasicNotice&) const = default;
};

using Notice = BasicNotice<QString>;

// The title the program's refusal of a right stands under.
inline constexpr const char* kNotAllowedTitle = "Pelm : PERMISSION DENIED.";

// A notice as the user is told it: the server's refusal of a right (the
// data file asks the rights he logged on with, db::kNotAllowedText) reads
// as the program's own refusal, whichever operation met it.
inline Notice as_told(Notice n) {
  if (n.text == db::kNotAllowedText) {
    n.title = kNotAllowedTitle;
    n.icon = NoticeIcon::Critical;
  }
  return n;
}

// The outcome of a step: ok, or refused/failed with the notice to show.
struct Outcome {
  bool ok = true;
  std::optional<Notice> notice;  // also set on success where the step says so

  static Outcome success(std::optional<Notice> n = std::nullopt) { return {true, std::move(n)}; }
  static Outcome refused(Notice n) { return {false, as_told(std::move(n))}; }
};

// An operation's refusal: a check before any write failed, nothing was
// written, and the notice says why and which control takes the focus. Not a
// database failure: the retry pattern lets it through at once, and the
// window's runner (core::run) shows it and focuses the control.
class Refused : public std::exception {
 public:
  explicit Refused(Notice notice) : notice_(as_told(std::move(notice))), what_(notice_.text.toStdString()) {}
  // The usual refusal: "Pelm" over the text, the focus to `focus`.
  Refused(const QString& text, const QString& focus, const QString& title = "Pelm",
          NoticeIcon icon = NoticeIcon::Information)
      : Refused(Notice{title, text, icon, focus, {}}) {}
  const Notice& notice() const { return notice_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Notice notice_;
  std::string what_;
};

}  // namespace pelm::core
