// A month of clerks from a few fixed seeds (books/clerks_month.h): after
// every step the books are whole, what said it saved wrote what it said and
// what refused wrote nothing. bench/clerks_month_bench.cpp plays as many
// seeds as asked.
#include <gtest/gtest.h>

#include "books/clerks_month.h"

namespace pelm::books {
namespace {

constexpr int kSteps = 90;

class ClerksMonthTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ClerksMonthTest, TheBooksStayWholeStepByStep) {
  const MonthOutcome o = play_month(GetParam(), kSteps);
  EXPECT_TRUE(o.whole) << o.report << "\nsteps done:\n" << o.log;
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, ClerksMonthTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace pelm::books
