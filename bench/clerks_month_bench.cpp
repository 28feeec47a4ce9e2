// Plays months of clerks (tests/books/clerks_month.h) from consecutive seeds
// and prints the first seed and step that break the books.
//
//   bench_clerks_month --seeds 200 --from 1000 [--steps 120] [--log]
//                      [--avoid-cut] [--avoid-customer-change] [--avoid-no-accounts-credits]   (keep away from a known corner)
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "books/clerks_month.h"

int main(int argc, char** argv) {
  long seeds = 20, from = 1, steps = 120;
  bool log = false;
  unsigned avoid = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::atol(argv[++i]) : 0L; };
    if (a == "--seeds") seeds = next();
    else if (a == "--from") from = next();
    else if (a == "--steps") steps = next();
    else if (a == "--log") log = true;
    else if (a == "--avoid-cut") avoid |= pelm::books::kAvoidCutBelowPaid;
    else if (a == "--avoid-customer-change") avoid |= pelm::books::kAvoidCreditsToOtherCustomer;
    else if (a == "--avoid-no-accounts-credits") avoid |= pelm::books::kAvoidNoAccountsCredits;
    else {
      std::cerr << "usage: bench_clerks_month [--seeds N] [--from S] [--steps K] [--log] [--avoid-cut] [--avoid-customer-change] [--avoid-no-accounts-credits]\n";
      return 2;
    }
  }
  for (long s = from; s < from + seeds; ++s) {
    const auto o = pelm::books::play_month(static_cast<std::uint32_t>(s), static_cast<int>(steps), avoid);
    if (log) std::cout << "seed " << s << ", steps done:\n" << o.log;
    if (!o.whole) {
      std::cout << "BROKEN " << o.report;
      return 1;
    }
    std::cout << "seed " << s << ": whole after " << steps << " steps\n";
  }
  std::cout << "all " << seeds << " seeds whole\n";
  return 0;
}
