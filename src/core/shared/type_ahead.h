// Typing into a closed drop-down list chooses the first entry whose name
// begins with everything typed since the list took the focus, blanks
// included: "CASH DISCOUNT R" finds "CASH DISCOUNT RECEIVED", not "CASH".
// Upper and lower case alike. A letter that no name continues with is not
// taken (the entry found so far stays chosen); Backspace takes back the last
// letter. The typed text starts again when the list takes the focus, when
// an entry is chosen otherwise (arrows, mouse, the program) and after any
// key that is not a letter; a modifier key alone (Shift of a capital, Ctrl)
// changes nothing in it. With the list dropped down, typing moves the
// highlight the same way and Enter takes it. A blank typed first opens the
// list, as before. Lists the user types into (editable) are left alone.
//
// Installed once on the application, for every list of every window;
// later calls do nothing.
#pragma once

namespace pelm::core {

void type_ahead_in_every_list();

}  // namespace pelm::core
