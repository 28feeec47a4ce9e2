// A month of clerks from a few fixed seeds (books/clerks_month.h): over the
// whole books and into the next year, after every step the books are
// whole, what said it saved wrote what it said and what refused wrote
// nothing; at the year's end the new file's books are whole too and every
// party opens there at his old closing. bench/clerks_month_bench.cpp plays
// as many seeds as asked.
#include <gtest/gtest.h>

#include <regex>

#include "books/clerks_month.h"

namespace pelm::books {
namespace {

constexpr int kSteps = 150;

class ClerksMonthTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ClerksMonthTest, TheBooksStayWholeStepByStepIntoTheNextYear) {
  const MonthOutcome o = play_month(GetParam(), kSteps);
  EXPECT_TRUE(o.whole) << o.report << "\nsteps done:\n" << o.log;
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, ClerksMonthTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// The sale side alone, as the month played it before it went over the
// whole books: seed 32 reopens a credit bill in a month locked meanwhile
// and ticks its credits afresh: the save is refused and the bill saved
// back as it was, nothing else written.
TEST(ClerksMonthSeeds, ABillOfALockedMonthWithItsCreditsTickedAfresh) {
  const MonthOutcome o = play_month(32, 49, {.scope = MonthScope::SaleSide});
  EXPECT_TRUE(o.whole) << o.report << "\nsteps done:\n" << o.log;
  EXPECT_TRUE(std::regex_search(o.log, std::regex(R"(\d+: clerk \d reopens VAT credit bill VNO \d+ of \d+ \(credits )"
                                                  R"([^)]+\)[^;\n]* ticks [^;\n]+; refused: MONTH LOCKED\.[^\n]*; )"
                                                  R"(saved back as it was)")))
      << o.log;
}

// Seed 101 of the sale side cut bill VNO 8 (30 x 10.00, 315.00 in the day
// book) to 2 x 10.00 at its 16th step; both SAVEs were refused and the
// month let go of the cut lines, which no window does. The clerk now puts
// the bill back as it was and saves it; the check sees any bill whose lines
// and day book part.
TEST(ClerksMonthSeeds, ACutBillRefusedTwiceIsPutBackAsTheWindowKeepsIt) {
  const MonthOutcome o = play_month(101, 30, {.scope = MonthScope::SaleSide});
  EXPECT_TRUE(o.whole) << o.report << "\nsteps done:\n" << o.log;
  EXPECT_NE(o.log.find("16: clerk 0 reopens VAT credit bill VNO 8"), std::string::npos) << o.log;
  EXPECT_NE(o.log.find("its lines put back and saved as it was"), std::string::npos) << o.log;
}

}  // namespace
}  // namespace pelm::books
