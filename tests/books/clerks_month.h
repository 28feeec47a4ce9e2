// A month of clerks, played from a seed on one data file: three users of the
// file on their own log-on connections (the administrator, a sales clerk
// and an accountant with the rights of their work) raise VAT, central-sales-tax and agent invoices,
// cash and credit, ticking and unticking their customers' credits; raise
// credit notes, reopen and change them or give them back; take receipts
// against a bill and on account; reopen bills for another customer, cut
// them below what was paid or move their date back; lock the month for a
// while; and now and then one clerk's SAVE is held just before its commit
// while another clerk saves the credit note it takes. "No Accounts" bills
// come among the others. Everything goes through the operations the
// windows call.
//
// After every step the books are checked (posting/books_check.h); an
// operation that reported success must have written what it said (a
// credit bill's open item is what it billed less the credits it took and
// what receipts paid), and one that refused must have written nothing.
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

// Plays `steps` steps of the month drawn from `seed` on a fresh data file.
MonthOutcome play_month(std::uint32_t seed, int steps, unsigned avoid = 0);

}  // namespace pelm::books
