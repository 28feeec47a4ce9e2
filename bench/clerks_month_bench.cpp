// Plays months of clerks (tests/books/clerks_month.h) from consecutive seeds
// and prints the first seed and step that break the books. Over the whole
// books each seed ends with the year's end unless told not to.
//
//   bench_clerks_month --seeds 200 --from 1000 [--steps 120] [--log] [--all]
//                      [--sale-side] [--no-year-end]
//                      [--avoid-cut] [--avoid-customer-change] [--avoid-no-accounts-credits]
//                      [--avoid-held-note] [--avoid-locked-change] [--avoid-advance-deleted]
//                      [--avoid-advance-redated]
//                      [--avoid-paid-bill-moved] [--avoid-other-book] [--avoid-credit-sale-voucher]
//                      [--avoid-late-entry] [--avoid-carried-check] [--avoid-typed-number]
//                      (keep away from a known corner)
//
// --all plays every seed asked and prints each broken one (else the first
// stops the run).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "books/clerks_month.h"

int main(int argc, char** argv) {
  using namespace pelm::books;
  long seeds = 20, from = 1, steps = 120;
  bool log = false, all = false;
  MonthOptions options;
  const std::map<std::string, unsigned> corners = {
      {"--avoid-cut", kAvoidCutBelowPaid},
      {"--avoid-customer-change", kAvoidCreditsToOtherCustomer},
      {"--avoid-no-accounts-credits", kAvoidNoAccountsCredits},
      {"--avoid-held-note", kAvoidNoteUnderHeldBill},
      {"--avoid-locked-change", kAvoidLockedBillChanged},
      {"--avoid-advance-deleted", kAvoidAdvanceTakenDeleted},
      {"--avoid-advance-redated", kAvoidAdvanceTakenRedated},
      {"--avoid-paid-bill-moved", kAvoidPaidBillMoved},
      {"--avoid-other-book", kAvoidOtherBookSettles},
      {"--avoid-credit-sale-voucher", kAvoidCreditSaleVoucher},
      {"--avoid-late-entry", kAvoidLateEntry},
      {"--avoid-carried-check", kAvoidCarriedFileCheck},
      {"--avoid-typed-number", kAvoidTypedNumberIntoSeries},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::atol(argv[++i]) : 0L; };
    if (a == "--seeds") seeds = next();
    else if (a == "--from") from = next();
    else if (a == "--steps") steps = next();
    else if (a == "--log") log = true;
    else if (a == "--all") all = true;
    else if (a == "--sale-side") options.scope = MonthScope::SaleSide;
    else if (a == "--no-year-end") options.year_end = false;
    else if (corners.count(a)) options.avoid |= corners.at(a);
    else {
      std::cerr << "usage: bench_clerks_month [--seeds N] [--from S] [--steps K] [--log] [--all] [--sale-side] "
                   "[--no-year-end]";
      for (const auto& [flag, corner] : corners) std::cerr << " [" << flag << "]";
      std::cerr << "\n";
      return 2;
    }
  }
  long broken = 0;
  for (long s = from; s < from + seeds; ++s) {
    const auto o = play_month(static_cast<std::uint32_t>(s), static_cast<int>(steps), options);
    if (log) std::cout << "seed " << s << ", steps done:\n" << o.log;
    if (!o.whole) {
      std::cout << "BROKEN " << o.report << std::flush;
      ++broken;
      if (!all) return 1;
      continue;
    }
    std::cout << "seed " << s << ": whole after " << steps << " steps"
              << (options.scope == MonthScope::WholeBooks && options.year_end ? " and the year's end" : "") << "\n"
              << std::flush;
  }
  if (broken) {
    std::cout << broken << " of " << seeds << " seeds broken\n";
    return 1;
  }
  std::cout << "all " << seeds << " seeds whole\n";
  return 0;
}
