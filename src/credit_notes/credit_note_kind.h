// The two credit-note windows are one design configured by trade: own stock
// (`credit_note`, F6) and agent stock (`credit_note_CA`). What differs
// between them is here, in one place.
#pragma once

#include "schema/counters.h"
#include "stock_in/trade.h"

namespace pelm::credit_notes {

using stock_in::Trade;

inline constexpr const char* kVoucherType = "CN";
inline constexpr int kUnsavedKind = 3;   // `unsaved` of a credit note's unsaved line
inline constexpr int kReturnLotKind = 3; // `op` of a credit-note return lot

inline const char* window_name(Trade t) { return t == Trade::Agent ? "credit_note_CA" : "credit_note"; }
inline const char* heading_of(Trade t) { return t == Trade::Agent ? "CREDIT NOTE ENTRY CA" : "CREDIT NOTE ENTRY"; }
// The right that lets a user reopen and change saved notes.
inline const char* right_item(Trade t) { return t == Trade::Agent ? "mnu_CA_cr_mod" : "mnu_cr_note_mod"; }
inline schema::Counter note_counter(Trade t) {
  return t == Trade::Agent ? schema::Counter::CreditNoteNoAgent : schema::Counter::CreditNoteNo;
}

}  // namespace pelm::credit_notes
