// Journal vouchers (v_type "JV"): each ADD posts one line at once, in a
// transaction of its own, as one day-book row between the journal account
// and the other account, and, when the line settles one of the journal
// account's open items or leaves an advance, one open-item row. The first
// line takes the voucher number; a voucher is the rows of one VNO, numbered
// by sl_no. Also: reloading a voucher by number and deleting one line.
//
//   JournalLine line{...};
//   AddOutcome done = add_journal_line(conn, vno_on_screen, line, fy);
//   if (done.outcome.ok) grid.append(done.row);   // done.vno is the voucher's number
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "vouchers/journal/saved_vouchers.h"
#include "vouchers/journal/voucher_references.h"

namespace pelm::vouchers::journal {

inline constexpr const char* kVoucherType = "JV";
inline constexpr const char* kWindowItem = "mmul_jv";  // the menu item whose right changes journals

// The side of the journal account, as chosen in `combo_cr_dr`.
enum class Side { Credit = 0, Debit = 1 };  // "CREDIT A/C", "DEBIT A/C"

// The bill list of a side (vouchers/bill_lists.h).
inline VoucherKind bills_of(Side side) { return lists::settling_kind(side == Side::Credit); }

struct FinancialYear {
  QDate start, end;
};

// One line as the window holds it.
struct JournalLine {
  QDate vdate;          // invalid when `tex` holds no date
  int party = 0;        // `combo_accounts`, 0 none
  Side side = Side::Credit;
  int counter = 0;      // `combo_cash`, 0 none
  QString counter_name;
  RefKind kind = RefKind::None;
  QString reference;    // the text of `combo_bills`
  int bill_vno = 0;     // the picked open item's VNO (AGST REF), 0 none
  std::int64_t bill_code = 0;  // and its code, which the settlement names
  QDate due;            // `tex1`, for an ADVANCE
  QString amount;       // `txt_rec_amt` as typed
  bool post_date = false;
  bool no_accounts = false;
  QString narration;
};

// A line of the grid `g1` (the columns of the window).
struct GridLine {
  QString account_name;  // 0: the account shown
  int account = 0;       // 1
  QString reference;     // 2
  int ref_code = 0;      // 3
  Money amount;          // 7
  bool post_date = false;    // 8 "POST" / "CURRENT"
  bool no_accounts = false;  // 9 "YES" / "NO"
  QString narration;     // 10
  int sl_no = 0;         // 11
};

struct AddOutcome {
  core::Outcome outcome;  // refused: the notice names the control to focus (and a text when shown)
  int vno = 0;
  GridLine row;
};

// ADD. `vno` is the number on screen (0: the line starts a new voucher and
// takes the next number). Checks first, in the window's order, then writes
// in one transaction; nothing is written when a check refuses.
AddOutcome add_journal_line(pqxx::connection& conn, int vno, const JournalLine& line, const FinancialYear& fy);

struct JournalVoucher {
  int vno = 0;
  QDate vdate;
  Side side = Side::Credit;  // of the first row: every line is shown by it
  int party = 0;             // the journal account of the first row
  std::vector<GridLine> lines;
};

// The saved journal voucher `vno`, lines in sl_no order; nullopt when it has no JV row.
std::optional<JournalVoucher> load_journal_voucher(pqxx::transaction_base& tx, int vno);

// Reopens voucher `vno` for changing it: "NO VOUCHER FOUND" (title "Pelm")
// without JV rows; refused without the right "Voucher Modification" or in
// a locked month.
std::variant<JournalVoucher, core::Notice> open_journal_voucher(pqxx::connection& conn, int vno);

// Deletes line `sl_no` of journal voucher `vno` (its day-book row and its
// open-item row) in one transaction; refused as open_journal_voucher, and
// when another document settles the advance the line opened, a bill took
// it, or the line settles part of a credit a bill has taken since.
core::Outcome delete_journal_line(pqxx::connection& conn, int vno, int sl_no);

// Texts of the window.
inline constexpr const char* kInvalidDate = "INVALID DATE";
inline constexpr const char* kInvalidDateTitle = "Pelm INVALID DATA";

}  // namespace pelm::vouchers::journal
