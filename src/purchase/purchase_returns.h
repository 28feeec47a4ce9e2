// Returns netted on a purchase bill: the supplier's credit note for goods
// sent back, typed by tax head into the returns panel. The returns move no
// stock; SAVE posts them as the bill's "DN" day-book rows under the bill's
// own number (supplier debited), and the supplier's open item is the bill's
// TOTAL less the returns total. A reopened bill's rows are rewritten in
// place by the row codes kept here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/money/money.h"
#include "posting/day_book.h"
#include "purchase/purchase_heads.h"

namespace pelm::purchase {

struct PurchaseBill;

// The returns heads in the order they are posted. Additions (`txt_rtn_debit`)
// credit the chosen account, deductions (`txt_rtn_credit`) debit it.
enum class ReturnHead : int {
  Prtn4, Vrtn4, Prtn12, Vrtn12, Rtn0, RtnIs, RtnCst, RtnNovat, RtnRound, Additions, Deductions, Count
};
inline constexpr int kReturnHeadCount = static_cast<int>(ReturnHead::Count);

// The box of each head (`txt_prtn_4` ... `txt_rtn_credit`).
const char* return_box(ReturnHead head);
// The purchase account a returns head credits (0 for round-off, additions
// and deductions, whose accounts depend on the row).
int return_account(ReturnHead head);

struct PurchaseReturns {
  std::array<Money, kReturnHeadCount> amount{};  // by ReturnHead
  Money mrp_tot_4;
  Money mrp_tot_12;
  int additions_act = 0;   // `combo_rtn_debit`, 0 for none
  int deductions_act = 0;  // `combo_rtn_credit`, 0 for none
  std::string note_no;     // the supplier's note number, as typed
  // The day-book row of each head from the last save (0: none).
  std::array<std::int64_t, kReturnHeadCount> codes{};
  Money& operator[](ReturnHead h) { return amount[static_cast<int>(h)]; }
  Money operator[](ReturnHead h) const { return amount[static_cast<int>(h)]; }
};

// The returns total: the nine heads (the round-off with its sign), plus
// additions, less deductions. The MRP totals take no part.
Money returns_total(const PurchaseReturns& returns);

// The first returns figure that may not be saved: a head below 0 other than
// the round-off ("INVALID DATA"), additions or deductions below 0 ("INVALID
// VALUE") or above 0 without an account, and a total below 0 ("INVALID
// DATA", on the first head: the total box itself cannot be typed in).
std::optional<HeadRefusal> refused_returns(const PurchaseReturns& returns);

// The bill's "DN" rows, one per head, in the order they are posted; each
// debits the supplier with the head's amount (a negative round-off and the
// deductions credit it).
posting::PostingMap return_posting_map(const PurchaseBill& bill, int vno);

}  // namespace pelm::purchase
