// The purchase-return voucher with VAT break-up (`debit_note_vat`): a debit
// note to a supplier entered in the accounts alone. Each amount box is one
// day-book row of v_type "DN", vat_dn 1, between the supplier and the box's
// account; the note's total is its open item (settling a bill, an advance,
// or none on account). A recalled note is rewritten in place: each box's row
// keeps its code, a box set to 0 loses its row.
//
//   ReturnNote note = ...;                       // from the window's boxes
//   SaveOutcome done = save_purchase_return(conn, note, fy);
//   auto again = recall_purchase_return(tx, done.vno);
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <pqxx/pqxx>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "vouchers/journal/saved_vouchers.h"

namespace pelm::vouchers::purchase_return {

inline constexpr const char* kWindowItem = "mnu_dr_vat";  // saving notes

// The amount boxes, in the order they are posted.
enum class Box { PurLow, VatLow, PurHigh, VatHigh, Exempt, InterState, Cst, NonVat, Round, Additions, Deductions };
inline constexpr int kBoxCount = 11;
inline constexpr std::array<const char*, kBoxCount> kBoxNames = {
    "txt_prtn_4", "txt_vrtn_4", "txt_prtn_12", "txt_vrtn_12", "txt_rtn_0",     "txt_rtn_is",
    "txt_rtn_cst", "txt_rtn_novat", "txt_rtn_round", "txt_rtn_debit", "txt_rtn_credit"};
inline int index_of(Box b) { return static_cast<int>(b); }

using journal::RefKind;

struct ReturnNote {
  int vno = 0;  // 0: a new note, which takes the next number
  QDate date;
  int supplier = 0;
  RefKind kind = RefKind::None;
  QString reference;    // the text of `combo_bills`
  int settled_vno = 0;  // AGST REF: the VNO of the supplier's open item it settles
  std::int64_t settled_code = 0;  // and that item's code
  QDate due;            // ADVANCE: `tex1`
  std::array<QString, kBoxCount> amounts;  // as typed
  std::array<int, kBoxCount> codes{};      // day-book row of each box of a recalled note, 0 none
  int addition_account = 0;                // `combo_rtn_debit`
  int deduction_account = 0;               // `combo_rtn_credit`
  QString mrp_low, mrp_high;               // `txt_mrp_rtn_tot4`, `txt_mrp_rtn_tot12`
  QString note_no;
  QString narration;
};

// The note's total: the nine class boxes, less the deductions, plus the
// additions. Nullopt when a box holds no amount (the caller shows 0 for
// an empty box).
std::optional<Money> note_total(const std::array<QString, kBoxCount>& amounts);
// The same for the window's " TOTAL" box as it is typed: unreadable boxes count 0.
Money shown_total(const std::array<QString, kBoxCount>& amounts);

// The amount of a box as the checks read it: empty is 0.
std::optional<Money> box_amount(const QString& typed);
// Whether `box` may hold a negative amount (only the rounding).
inline bool takes_negative(Box box) { return box == Box::Round; }

struct SaveOutcome {
  core::Outcome outcome;  // refused: the notice names the control to focus
  int vno = 0;
};

// SAVE: checks (date, supplier, reference, due date, every amount), then one
// transaction: the number (new note), the rows, the open item. A failure is
// rolled back whole and tried again a few times; nothing is half saved.
SaveOutcome save_purchase_return(pqxx::connection& conn, const ReturnNote& note, const QDate& fy_start,
                                 const QDate& fy_end);

// The saved note `vno` with its rows' codes, narration and reference;
// nullopt when `vno` has no purchase-return row.
std::optional<ReturnNote> recall_purchase_return(pqxx::transaction_base& tx, int vno);

// Recalls note `vno` for changing it: "NO VOUCHER FOUND" (title "Pelm")
// when it is no purchase-return note; refused without the right "Voucher
// Modification" or in a locked month. Saving a recalled note and deleting
// one check the same.
std::variant<ReturnNote, core::Notice> open_purchase_return(pqxx::connection& conn, int vno);

// Deletes note `vno` (rows and open item) in one transaction.
core::Outcome delete_purchase_return(pqxx::connection& conn, int vno);

using journal::kNoVoucher;
using journal::kSystemErrorTitle;
using journal::kUnknownError;

}  // namespace pelm::vouchers::purchase_return
