// A month of clerks, played from a seed on one data file: three users of the
// file on their own log-on connections (the administrator, a sales clerk
// and an accountant with the rights of their work) go over the whole books
// as the windows do: VAT, central-sales-tax and agent invoices, cash and
// credit, ticking and unticking their customers' credits (credit notes and
// the advances of receipts and journals); credit notes reopened, changed or
// given back; bills reopened for another customer, cut below what was paid
// or moved back in date; delivery notes and their conversion into a bill;
// purchases of own and agent stock with returns netted on them, reopened,
// changed and moved between the books ("No Accounts" ticked and unticked);
// receipts, payments and journal lines against bills of both books, as
// advances and on account; voucher lines deleted and vouchers re-dated
// after a bill took what they opened; sale vouchers; debit notes; opening
// stock; start numbers set; the month locked for a while; and now and then
// one clerk's SAVE held just before its commit while another clerk saves
// the credit note it takes. Now and then a clerk tries a change his rights
// do not allow. Everything goes through the operations the windows call.
// Its last steps end the year on a server that also holds the sample's and
// another firm's files of the year, listed first: a receipt of two
// customers' advances, the next year's file, both carry buttons in it
// (which find the month's own file), a bill there taking one carried
// advance, a late entry and a late bill taking the other advance in the old
// year, both buttons again.
//
// After every step the books are checked (posting/books_check.h); an
// operation that reported success must have written what it said (a
// credit bill's open item is what it billed less the credits it took and
// what receipts paid), and one that refused must have written nothing.
// At the year's end the check runs on the new file too, each advance
// followed its own line, and every party opens there at his old closing in
// both books.
// The first step that breaks ends the month, with the seed, the step and
// what was done.
//
//   MonthOutcome o = play_month(seed, 120);
//   if (!o.whole) std::cout << o.report;
#pragma once

#include <cstdint>
#include <string>

namespace pelm::books {

struct MonthOutcome {
  bool whole = true;
  std::uint32_t seed = 0;
  int step = 0;        // the step that broke the books (1-based), 0 when whole
  std::string report;  // seed, step, what was done and what was found
  std::string log;     // every step done, one a line
};

// Corners the month may be told to keep away from, so that a known fault
// does not hide the next: a bill cut below what receipts paid, a bill that
// took credits saved for another customer, a "No Accounts" bill taking credits,
// a credit note saved while a bill that takes it is held before its commit,
// a bill reopened in a locked month saved with its date or credits changed.
inline constexpr unsigned kAvoidCutBelowPaid = 1;
inline constexpr unsigned kAvoidCreditsToOtherCustomer = 2;
inline constexpr unsigned kAvoidNoAccountsCredits = 4;  // a "No Accounts" bill ticks no credit
inline constexpr unsigned kAvoidNoteUnderHeldBill = 8;   // no held save; the bill is saved alone
inline constexpr unsigned kAvoidLockedBillChanged = 16;  // a bill reopened in a locked month keeps its date and credits
// Over the whole books: a voucher line whose advance a bill took is not
// deleted; a bill (sale or purchase) that something
// of its book settles keeps its book when reopened; a voucher or journal
// line settles only bills of its own book; sale vouchers are cash memos; no
// late entry in the old year after the carry; the new year's file is not
// checked (its openings are still compared); a "No Accounts" sale bill or
// credit note is not moved into the accounts (it kept the number typed for
// it); a voucher whose advance a bill took is not re-dated.
inline constexpr unsigned kAvoidAdvanceTakenDeleted = 32;
inline constexpr unsigned kAvoidPaidBillMoved = 64;
inline constexpr unsigned kAvoidOtherBookSettles = 128;
inline constexpr unsigned kAvoidCreditSaleVoucher = 256;
inline constexpr unsigned kAvoidLateEntry = 512;
inline constexpr unsigned kAvoidCarriedFileCheck = 1024;
inline constexpr unsigned kAvoidTypedNumberIntoSeries = 2048;
inline constexpr unsigned kAvoidAdvanceTakenRedated = 4096;

// What the month plays: the whole books (and, at its end, the year's end),
// or the sale side alone with the draws it had before it went over the
// whole books.
enum class MonthScope { WholeBooks, SaleSide };

struct MonthOptions {
  MonthScope scope = MonthScope::WholeBooks;
  unsigned avoid = 0;
  bool year_end = true;  // the whole books' last steps end the year
};

// Plays `steps` steps of the month drawn from `seed` on a fresh data file
// (then, over the whole books, the year's end).
MonthOutcome play_month(std::uint32_t seed, int steps, const MonthOptions& options = {});

}  // namespace pelm::books
