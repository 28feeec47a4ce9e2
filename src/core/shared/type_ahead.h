// Typing into a closed drop-down list chooses the first entry whose name
// begins with everything typed since the list took the focus, blanks
// included: "CASH DISCOUNT R" finds "CASH DISCOUNT RECEIVED", not "CASH".
// Upper and lower case alike, and a run of blanks as one blank. A typed name that no entry begins with chooses
// nothing, whatever was chosen before, and the list says so in red:
// "NOT IN THE LIST: CITY MEDICALS"; Backspace takes back the last letter (and
// with it the entry it found). The typed text starts again when the list
// takes the focus, when an entry is chosen otherwise (arrows, mouse, the
// program) and after any key that is not a letter; when the list's entries
// are taken away or others put in (the window emptying it for the next
// line), the red words go with it; a modifier key alone
// (Shift of a capital, Ctrl) changes nothing in it. With the list dropped
// down, typing moves the highlight the same way (none when nothing matches)
// and Enter takes it; Enter with nothing highlighted closes the list with
// nothing chosen. A blank typed first opens the list, as before.
//
// A list the user types into (editable) keeps its own completion; left with
// a text (Enter, Tab, another field) it chooses the entry of that text, and
// a text that names no entry leaves none chosen, the text kept: the entry
// chosen before never stays chosen behind another name.
//
// An entry found by typing is a choice as a click is: Enter, Tab or leaving
// the list for another field sends the list's `activated` for it once, so
// that a window that follows its lists' choices (a ledger group showing its
// fields, a supplier his bills) follows a typed one alike.
//
// Installed once on the application, for every list of every window;
// later calls do nothing.
#pragma once

#include <QString>

namespace pelm::core {

void type_ahead_in_every_list();

// The words a list shows while a typed name matches none of its entries.
QString not_in_list_text(const QString& typed);

}  // namespace pelm::core
