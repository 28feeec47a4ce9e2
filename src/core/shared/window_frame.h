// Where a window of the program lives inside the main window: each window
// sits in a scroll area inside its frame (a QMdiSubWindow), so that a window
// taller or wider than the screen keeps every field at its readable size and
// scrolls instead of squeezing. The frame opens sized to its window, never
// larger than the main window's area, and placed inside the visible area;
// it grows when its window grows (more fields shown), up to that area.
#pragma once

class QLineEdit;
class QMdiArea;
class QString;
class QMdiSubWindow;
class QWidget;

namespace pelm::core {

// Puts `window` in its scroll area and frame inside `area`; returns the frame.
// A window's messages of the moment go when another window of the area comes
// to the front: its message lines (`lbl_msg`, `lbl_msg1`, `err_msg`) are
// emptied, and the status line's message when the window put it there.
QMdiSubWindow* add_framed(QMdiArea* area, QWidget* window);

// `box` is never narrower than it needs to show `longest` (the longest
// figure it takes, "99999.99") whole.
void show_whole(QLineEdit* box, const QString& longest);

// The status line's properties naming the frame that put its message there
// (show_on_status_line) and the message, read when another window comes to
// the front.
inline constexpr const char* kStatusOwner = "pelm_status_owner";
inline constexpr const char* kStatusText = "pelm_status_text";

// The frame holding `window` inside the main window, or null.
QMdiSubWindow* mdi_frame(const QWidget* window);

// The window inside a frame made by add_framed (or the frame's own widget).
QWidget* framed_window(const QMdiSubWindow* frame);

// Sizes the frame to its window and its whole title, bounded by the area,
// and moves it inside the visible area.
void fit_frame(QMdiSubWindow* frame);

// The width at which `frame` shows its whole title beside its buttons.
int width_for_title(const QMdiSubWindow* frame);

// The window's frame fills the main window's area when it is shown and
// whenever it becomes the active window there (kept in the normal state, so
// that no other window changes with it; see window_frame.cpp).
void maximise_on_activation(QWidget* window);

// The window moves its frame to the top left corner of the main window's
// area when it is first shown and, with `every_activation`, every time it
// becomes the active window there (not while maximised or minimised). A
// window outside the main window stays where it is.
void top_left_when_shown(QWidget* window, bool every_activation);

// Gives the focus back to `field` (its text selected with `select_all`) once
// the event under way is done: a box that refuses to be left keeps the
// focus. Nothing happens when the clerk has meanwhile gone on to another
// window (a click in it, a menu choice, its key), which keeps the focus it
// took and stays the active window.
void return_focus(QWidget* field, bool select_all = false);
// The test return_focus makes: the clerk is still in the window of `field`.
bool focus_may_return(const QWidget* field);

// Closes the window: its frame when it has one, else the window itself.
void close_window(QWidget* window);

}  // namespace pelm::core
