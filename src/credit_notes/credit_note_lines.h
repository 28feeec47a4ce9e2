// The lines of a credit note: each returned batch is a stock lot of kind 3
// in `inventory`, written the moment it is added as an unsaved line of the
// user (unsaved 3), changed and deleted under its row lock, and stamped by
// SAVE. Also the money of a line and the note's heads by VAT class.
//
// Every line's goods fall in exactly one class, by its VAT rate: the low
// class, the high class or exempt, as the regime knows them (the agent trade
// always 4, 12.5 and 0). A rate outside the three is refused at ADD and
// MODIFY: such a line would be stocked but credited nowhere. Its tax is
// counted once, under the class of the return tax rate it was worked out at. The own window of a file of
// regime 3 takes only 0, 5 and 14, as the other stock-in windows do.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "credit_notes/credit_note_kind.h"
#include "platform/money/money.h"

namespace pelm::credit_notes {

// One returned batch as the line panel describes it.
struct NoteLine {
  int mcode = 0;
  QString batch;
  QDate expiry;  // the first day of the expiry month
  std::int64_t qty = 0;
  std::int64_t free = 0;
  Money rate;     // the rate at which the goods are credited
  Percent p_tax;  // return tax %
  Money excise;   // per unit (0 from the window)
  Percent disc;
  Money mrp;      // MRP for tax
  Money mrp_in;
  bool inclusive = true;
  Percent vat;    // VAT class
  Percent scheme_disc;
  Percent scheme_sale_percent;
  Money s_rate1, s_rate2;
  QString scheme;
  int tax_type = 1;     // 1..5
  int stk_status = 1;   // 1..14
  int rack = 0;         // `rak.code`
  QString note;         // the narration when the line was added
  bool checked = false;
};

// The seven money cells of a line, each rounded to the paisa.
struct LineAmounts {
  Money basic, excise, sub_total, discount, tax, total, tax_col_on;
};
// Basic q x rate; discount per unit d = rate x (disc + scheme) / 100;
// TAX COL ON (rate - d) x q for type 1, (rate - d) x (q + f) for type 2, the
// MRP x q for type 3, MRP x (q + f) for types 4 and 5; TAX that base x P.TAX.
LineAmounts line_amounts(const NoteLine& line);

enum class VatClass { Low, High, Exempt };
// The class of a VAT rate in the trade and regime; nullopt: outside all three.
std::optional<VatClass> vat_class(Percent vat, Trade trade, int vat_regime);
// Whether a line may be entered at `vat`: a class of the regime, and in the
// own window of regime 3 only 0, 5 or 14.
bool vat_rate_taken(Percent vat, Trade trade, int vat_regime);

// The heads of the note's day-book rows, in posting order.
enum class Head { Pur4, Vat4, Pur12, Vat12, Pur0, PurIs, Cst, Round, Debit, Credit };
inline constexpr int kHeadCount = 10;

struct NoteHeads {
  std::array<Money, kHeadCount> amount{};
  Money mrp_tot4, mrp_tot12;
  Money total;         // the class heads and the round-off
  int debit_act = 0;   // DEDUCTIONS account
  int credit_act = 0;  // ADDITIONS account
  Money& operator[](Head h) { return amount[static_cast<int>(h)]; }
  Money operator[](Head h) const { return amount[static_cast<int>(h)]; }
};

// Recomputes the class heads (goods by VAT class, tax and its MRP total by
// the return tax rate's class, falling back to the goods' class), the
// round-off (to whole rupees, halves away from zero) and TOTAL from the
// lines; the inter-state, CST, ADDITIONS and DEDUCTIONS heads stay as they
// are.
void total_lines(NoteHeads& heads, const std::vector<NoteLine>& lines, Trade trade, int vat_regime);

// What the note credits the customer: every head with its sign, ADDITIONS
// added and DEDUCTIONS taken off. The open item carries this amount.
Money net_credit(const NoteHeads& heads);

// ---- The line store ----

// The refusals of ADD and MODIFY before anything is written (core::Refused
// with the message and the box): the agent window's stock types 13 and 14
// only, a VAT class of the regime ("INVALID TAX RATE"), no negative D. RATE
// and figures the file can hold ("INVALID DATA").
void check_line(const NoteLine& line, Trade trade, int vat_regime);

// ADD: writes the lot as the user's unsaved line of the note `vno` (0 for a
// new note) for `customer`; returns its code. The lot and its code are
// written in one transaction, retried a bounded number of times.
//
// ADD, MODIFY and DELETE ROW on a saved note refuse, with nothing written,
// a change its SAVE would refuse (core::Refused, see refuse_changes): its
// month locked, taken up by another document, or the right withdrawn since
// it was reopened.
long add_note_line(pqxx::connection& conn, Trade trade, int vat_regime, int user, int vno, int customer,
                   const NoteLine& line);

// MODIFY: rewrites the lot `code` (the user's unsaved line). A lot from which
// stock has left keeps its product, and its sale and free quantities each
// still cover what has left.
void modify_note_line(pqxx::connection& conn, Trade trade, int vat_regime, int user, long code,
                      const NoteLine& line);

// DELETE ROW: deletes the lot `code` (the user's unsaved line) while nothing
// has left it, locked, tested and deleted in one transaction. The last line
// of a saved note is never deleted: the note's postings and open item would
// stay without its goods (LineRefused with the texts below).
void delete_note_line(pqxx::connection& conn, int user, long code);
inline constexpr const char* kLastRowTitle = "Pelm : PERMISSION DENIED";
inline constexpr const char* kLastRowText = "LAST ROW IN MODIFICATION NOT PERMITTED.";

// A line as stored, with the lot's code and what is still available of it.
struct StoredLine {
  long code = 0;
  QString product;  // upper case
  QString packing;
  NoteLine line;
  long available_qty = 0;
  long available_free = 0;
};
StoredLine stored_line_of(const pqxx::row& row);
// The select list stored_line_of() reads (inventory i joined to medicines m).
extern const char* const kStoredLineColumns;

}  // namespace pelm::credit_notes
