// Changes to the lines of a delivery note that stand in its window: a line
// deleted, one unit added to a line's sale or free quantity or taken from
// its free quantity, and the first discount of the entry box applied to all
// lines ("DIS %"). Each change is one transaction on the lines the window
// holds, and every change rewrites the line's stored amounts (`disc_4` ..
// `vat12_amt`, `tax_col_on`) by the one line routine of the sale invoice,
// so what is stored is always what the window shows and what a conversion
// posts.
//
// A line the note had when it was reopened (it carries the note's number)
// changes only with "Delivery Note Modification" (user 1 always holds it),
// asked on the server inside the transaction; lines added since, and lines
// of a new note, change freely.
//
//   LineChange c = change_quantity(conn, owner, code, QuantityKey::AddSale);
//   if (!c.outcome.ok) show(*c.outcome.notice); else redraw(c.line);
#pragma once

#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "stock_out/bill_lines.h"

namespace pelm::delivery {

inline constexpr const char* kNoteModificationItem = "mnu_del_note_mod";
inline constexpr const char* kDeletionDeniedText = "DELETION DENIED";
inline constexpr const char* kLastRowText =
    "LAST ROW IN DELIVERY NOTE CAN NOT BE DELETED. USE 'DELETE' BUTTON INSTEAD.";
inline constexpr const char* kLineGoneText = "THIS LINE IS NO LONGER IN THE DELIVERY NOTE.";
inline constexpr const char* kNoStockText = "NOT ENOUGH STOCK IN THE BATCH.";
inline constexpr const char* kChangeFailedText = "DATA CAN NOT BE UPDATE. RETRY.";
inline constexpr int kChangeAttempts = 25;

enum class QuantityKey {
  AddSale,   // F11: sale quantity + 1
  AddFree,   // F12: free quantity + 1
  TakeFree,  // Shift+F12: free quantity - 1
};

struct LineChange {
  core::Outcome outcome;
  bool changed = false;   // false: nothing to do (Shift+F12 would leave no quantity)
  sale::InvoiceLine line; // the line as stored after the change (figures recomputed)
};

// One unit more or less on the owner's line `code`. Shift+F12 does nothing
// when the free quantity is below 1, or below 2 on a line without sale
// quantity. A lot without the unit refuses the change (help line, nothing
// written).
LineChange change_quantity(pqxx::connection& conn, const sale::LineOwner& owner, int code, QuantityKey key);

// Deletes the owner's line `code`. `reopened` says the window holds a
// saved note: its last line goes only with the note ("DELETE").
core::Outcome delete_note_line(pqxx::connection& conn, const sale::LineOwner& owner, int code, bool reopened);

// "DIS %": every line of `codes` that may be changed takes `disc1` as its
// first discount (0 when its product takes none) and new figures, all in
// one transaction; a line that may not be changed keeps its values. Returns
// the lines as they now are, in the order of `codes`.
struct Rediscounted {
  core::Outcome outcome;
  std::vector<sale::InvoiceLine> lines;
};
Rediscounted rediscount_note(pqxx::connection& conn, const sale::LineOwner& owner, const std::vector<int>& codes,
                             Percent disc1);

// Whether the connected user may change lines a saved note had when it was
// reopened (the window's `may_change_saved_lines`); asked on the server.
bool may_change_saved_lines(pqxx::transaction_base& tx);

// "View mode for modify" (the firm's option): every user but user 1 may
// open a saved note and look at it, never add lines to it or delete it.
// Asked on the server, of the connected user and the stored option.
bool in_view_mode(pqxx::transaction_base& tx);

// The delivery note's check of ADD (the kind's add_check): in view mode a
// line is not added to a reopened note (the line names the note's VNO, or
// the owner's window holds lines of a saved note); refused with the
// permission notice at the product box.
void check_note_add(pqxx::transaction_base& tx, const sale::LineOwner& owner, const sale::NewLine& line);

}  // namespace pelm::delivery
