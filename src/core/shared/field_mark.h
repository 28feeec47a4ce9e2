// Telling the user where: the box a message is about, marked so that it is
// seen which box to mend, and the status line of the main window for what a
// window tells after the fact (a saved document's number).
#pragma once

class QString;
class QWidget;

namespace pelm::core {

struct Message;

// The box a message was about: it takes the focus with its text selected
// (a disabled date box is enabled first, to be typed again) and shows the
// focus colour until the focus leaves it, also in a window that does not
// colour its focused box.
void mark_field(QWidget* field);

// A message about one box ("INVALID DATA", "INVALID SELECTION"): shown over
// the box's window, then the box marked.
void refuse_at(QWidget* field, const QString& title, const QString& text);
void refuse_at(QWidget* field, const Message& message);

// Puts `text` on the status line of the main window that holds `from`;
// nothing when no main window holds it. It stays until another window of
// the main window comes to the front (or something else is shown there).
void show_on_status_line(const QWidget* from, const QString& text);
// Takes away the status line's message when `from`'s window put it there
// ("CREDIT BILL NO. 1 SAVED." while the next bill is entered); another
// window's message stays.
void clear_own_status_line(const QWidget* from);

// A sale bill's save as the status line tells it, naming the series its
// number belongs to: "CASH BILL NO. 7 SAVED.  V. NO 12".
QString bill_saved_text(bool cash, int bill_no, int vno);

}  // namespace pelm::core
