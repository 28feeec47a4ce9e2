// What an operation tells the window that called it: a message with its
// exact title and text, how it is shown, the control that takes the focus
// after it, and the server's own words. Operations hold no widget; the
// windows turn a notice into a message box (core's message function) or,
// for a help-line notice, into the text of their help line.
#pragma once

#include <QString>
#include <optional>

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

// The outcome of a step: ok, or refused/failed with the notice to show.
struct Outcome {
  bool ok = true;
  std::optional<Notice> notice;  // also set on success where the step says so

  static Outcome success(std::optional<Notice> n = std::nullopt) { return {true, std::move(n)}; }
  static Outcome refused(Notice n) { return {false, std::move(n)}; }
};

}  // namespace pelm::core
