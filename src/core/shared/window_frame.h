// Where a window of the program lives inside the main window: each window
// sits in a scroll area inside its frame (a QMdiSubWindow), so that a window
// taller or wider than the screen keeps every field at its readable size and
// scrolls instead of squeezing. The frame opens sized to its window, never
// larger than the main window's area, and placed inside the visible area;
// it grows when its window grows (more fields shown), up to that area.
#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace pelm::core {

// Puts `window` in its scroll area and frame inside `area`; returns the frame.
QMdiSubWindow* add_framed(QMdiArea* area, QWidget* window);

// The frame holding `window` inside the main window, or null.
QMdiSubWindow* mdi_frame(const QWidget* window);

// The window inside a frame made by add_framed (or the frame's own widget).
QWidget* framed_window(const QMdiSubWindow* frame);

// Sizes the frame to its window, bounded by the area, and moves it inside
// the visible area.
void fit_frame(QMdiSubWindow* frame);

// The window maximises its frame inside the main window when it is shown
// and whenever it is activated.
void maximise_on_activation(QWidget* window);

// The window moves its frame to the top left corner of the main window's
// area when it is first shown and, with `every_activation`, every time it
// becomes the active window there (not while maximised or minimised). A
// window outside the main window stays where it is.
void top_left_when_shown(QWidget* window, bool every_activation);

// Closes the window: its frame when it has one, else the window itself.
void close_window(QWidget* window);

}  // namespace pelm::core
