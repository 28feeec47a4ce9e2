// SAVE of a delivery note: the window's unsaved lines become a numbered
// note in one transaction. The lines are locked and must be exactly the
// window's; they are stamped with the note's date, party, salesman,
// representative, delivery boy and "Not to be converted" mark; a new note
// then takes `del_note_no` and `VNO` in the last statement, under the
// counter row's lock, which stamps the lines with both. A line of another
// saved note (another VNO) is never stamped: the save is refused instead.
// Nothing is posted: the note waits, its stock taken, for a conversion. Only failures caused
// by another workstation are retried, a bounded number of times; a refusal
// or a failure leaves the data file as it was and the window keeps its note.
//
//   NoteHead head{...};
//   SavedNote saved = save_delivery_note(conn, {user, instance}, head);
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "stock_out/bill_lines.h"
#include "stock_out/line_figures.h"

namespace pelm::delivery {

inline constexpr int kNoteSaveAttempts = 50;
inline constexpr const char* kNoteSaveFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
inline constexpr const char* kOtherNoteLinesText =
    "THIS WINDOW HOLDS LINES OF ANOTHER DELIVERY NOTE. NOTHING WAS SAVED.";

// A list with no entry chosen.
inline constexpr int kNotChosen = -1;

struct NoteHead {
  int customer = 0;
  QDate date;
  int mrep = kNotChosen;     // kept on the lines when not chosen
  int srep = kNotChosen;     // kept on the lines when not chosen
  int del_boy = kNotChosen;  // required (code 0 "UNDEFINED" is a choice)
  bool not_to_convert = false;
  std::vector<int> codes;    // the window's lines, in grid order
  // A saved note open for change keeps its number and VNO.
  int saved_vno = 0;
  int saved_dn_no = 0;
};

struct SavedNote {
  core::Outcome outcome;
  int dn_no = 0;
  int vno = 0;
  sale::InvoiceTotals totals;
};

// The checks before anything is written, in the window's order.
core::Outcome check_note_head(const NoteHead& head);

SavedNote save_delivery_note(pqxx::connection& conn, const sale::LineOwner& owner, const NoteHead& head,
                             int attempts = kNoteSaveAttempts);

}  // namespace pelm::delivery
