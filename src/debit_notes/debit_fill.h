// The two operations of a debit note that work on many lines at once:
// FILL NON SALABLE PRODUCTS, which turns the whole non-salable stock of one
// manufacturer in the window's trade into lines of the note (own window:
// statuses 6 to 12 of own lots; agent window: status 14 of agent lots), and
// DIS %, which gives every line of the note one discount and one sale type.
// Each runs in one transaction: all lines or none. On a saved note reopened
// for change both need the right to modify debit notes and a month not
// locked.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "debit_notes/debit_lines.h"

namespace pelm::debit {

struct FillRequest {
  int man_code = 0;  // a real manufacturer (the pick's "ALL" is 0)
  int party = 0;
  int vno = 0;       // the reopened note's VNO, else 0
  QDate note_date;   // the note's date (the lines carry it; a reopened note's month is checked)
  int tax_type = 0;  // the sale type 1..4
};

struct FillResult {
  core::Outcome outcome;
  std::vector<DebitLine> lines;  // the lines written, by product name and lot
};

// Each batch becomes one line of its whole available sale and free
// quantity, valued at the lot's sale rate with no discount by the one line
// routine. A batch whose rate has no class in the window refuses the fill.
FillResult fill_non_salable(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                            const FillRequest& request);

// Every unsaved line of the owner's window takes discount `disc1` and sale
// type `tax_type`, and is figured again. Returns the lines as they now are.
struct DiscountResult {
  core::Outcome outcome;
  std::vector<DebitLine> lines;
};
DiscountResult apply_note_discount(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                                   Percent disc1, int tax_type);

}  // namespace pelm::debit
