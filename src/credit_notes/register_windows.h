// Registers the credit-note windows `credit_note` and `credit_note_CA` with
// the main window's registry, so that the menu items "Credit Note" (F6) and
// "Credit Note CA" open them.
#pragma once

namespace pelm::credit_notes {

void register_windows();

}  // namespace pelm::credit_notes
