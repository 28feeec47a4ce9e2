// The line amounts of every tax type and VAT class and their rounding edges.
#include "core/shared/line_amounts.h"

#include <gtest/gtest.h>

namespace pelm::core {
namespace {

// The parse result is dereferenced unchecked, so the text must be a literal that parses.
Money m(const char* text) { return *Money::parse(text); }
Percent pc(const char* text) { return *Percent::parse(text); }

// Quantities and discounts sit side by side with the same types, so a swapped pair still compiles;
// the order is charged quantity, free quantity, first discount, second discount.
LineInput line(const char* rate, std::int64_t sqty, std::int64_t fqty, const char* disc1, const char* disc2,
               const char* mrp) {
  return {m(rate), sqty, fqty, pc(disc1), pc(disc2), m(mrp)};
}

// One row of the table; tax_type may lie outside the defined types, since the rows for 0 and 7
// expect a zero amount.
struct TaxableCase {
  const char* what;
  LineInput line;
  int tax_type;
  const char* tax_rate;
  const char* expected;  // exact, four decimals
};

// The discounts add up to 10 %, so N = 100 - 10 = 90. The figures keep the routes apart: 3 x 90 =
// 270 on the charged quantity, 4 x 90 = 360 with the free one, 3 x 150 = 450 and 4 x 150 = 600 on
// the MRP.
const LineInput kStandard = line("100", 3, 1, "5", "5", "150");  // N = 90

TEST(LineTaxableAmount, TableOfTypesClassesAndRoundings) {
  // Types 2, 3 and 4 leave the plain 270 only at a low rate (4 or 5 here). A rate just beside a
  // class, such as 5.0001 or 12.49, gives zero for them instead of falling into the nearest class.
  const TaxableCase cases[] = {
      {"trp s.qty low", kStandard, 1, "4", "270.0000"},
      {"trp s.qty high", kStandard, 1, "12.5", "270.0000"},
      {"trp s+f low taxes free qty", kStandard, 2, "4", "360.0000"},
      {"trp s+f high ignores free qty", kStandard, 2, "12.5", "270.0000"},
      {"mrp s.qty low, discounts ignored", kStandard, 3, "5", "450.0000"},
      {"mrp s.qty high taxes net rate", kStandard, 3, "13.5", "270.0000"},
      {"mrp s+f low", kStandard, 4, "5", "600.0000"},
      {"mrp s+f high", kStandard, 4, "14", "270.0000"},
      {"undefined low", kStandard, 5, "4", "0.0000"},
      {"undefined high", kStandard, 5, "12.5", "0.0000"},
      {"cst any rate", kStandard, 6, "2", "270.0000"},
      {"cst zero rate", kStandard, 6, "0", "270.0000"},
      {"trp zero rate", kStandard, 1, "0", "270.0000"},
      {"type out of range", kStandard, 7, "4", "0.0000"},
      {"type zero", kStandard, 0, "4", "0.0000"},
      {"rate of neither class, mrp type", kStandard, 3, "12.49", "0.0000"},
      {"rate of neither class, mrp s+f", kStandard, 4, "5.0001", "0.0000"},
      {"rate of neither class, trp s+f", kStandard, 2, "12.49", "0.0000"},
      {"rate read to 4 places, then paisa", line("10.123456", 3, 0, "0", "0", "0"), 1, "4", "30.3700"},
      {"tiny rate", line("0.33333", 1, 0, "0", "0", "0"), 1, "5", "0.3300"},
      {"mrp keeps four decimals", line("0", 1, 0, "0", "0", "12.345"), 3, "4", "12.3450"},
      {"discounts of 100 % on trp", line("80", 2, 1, "60", "40", "99"), 2, "5", "0.0000"},
      {"discounts of 100 % on mrp low", line("80", 2, 1, "60", "40", "99"), 4, "5", "297.0000"},
      {"discounts of 100 % on mrp high", line("80", 2, 1, "60", "40", "99"), 4, "12.5", "0.0000"},
      {"half paisa goes away from zero", line("0.125", 1, 0, "0", "0", "0"), 1, "4", "0.1300"},
      {"decimal tie, read exactly", line("2.675", 1, 0, "0", "0", "0"), 1, "4", "2.6800"},
      {"negative quantity (a return) rounds away from zero", line("0.125", -1, 0, "0", "0", "0"), 1, "4",
       "-0.1300"},
      {"two discounts added, not compounded", line("100", 1, 0, "10", "10", "0"), 1, "4", "80.0000"},
      // N = 9.617325 -> 9.6173 (one rounding), times 3 = 28.8519 -> 28.85.
      {"net rate rounded once before the quantity", line("10.1235", 3, 0, "5", "0", "0"), 1, "12.5", "28.8500"},
  };
  for (const auto& c : cases) {
    // Four decimals show whether the amount was rounded to paisa: 28.8519 must come out as
    // 28.8500, while the MRP amount 12.3450 keeps its third decimal. The text is compared, so
    // trailing zeros count.
    EXPECT_EQ(line_taxable_amount(c.line, c.tax_type, pc(c.tax_rate)).to_string(4), c.expected) << c.what;
  }
}

TEST(DiscountedAmounts, ExactAndNetRateRoutes) {
  // On this line no step needs rounding, so all the routes agree at 270; the finer rate below is
  // what separates them.
  EXPECT_EQ(net_unit_rate(kStandard), m("90"));
  EXPECT_EQ(discounted_amount(kStandard), m("270"));
  EXPECT_EQ(discounted_value(kStandard), m("270"));
  EXPECT_EQ(discounted_amount_cur(kStandard), m("270"));

  // N = 9.617325: the exact route rounds 28.851975 once; the net-rate route
  // rounds N first and multiplies exactly.
  const LineInput fine = line("10.1235", 3, 0, "5", "0", "0");
  EXPECT_EQ(net_unit_rate(fine), m("9.6173"));
  // 3 x 9.617325 = 28.851975, which rounds up to 28.8520.
  EXPECT_EQ(discounted_amount(fine).to_string(4), "28.8520");
  // 3 x 9.6173 = 28.8519, one ten-thousandth below the exact route.
  EXPECT_EQ(discounted_amount_cur(fine).to_string(4), "28.8519");
  // A return: half a ten-thousandth goes away from zero on both sides.
  EXPECT_EQ(discounted_amount(line("0.0001", -1, 0, "50", "0", "0")).to_string(4), "-0.0001");
  // Half of 0.0001 is 0.00005, an exact tie; rounding half to even would give 0.0000.
  EXPECT_EQ(discounted_amount(line("0.0001", 1, 0, "50", "0", "0")).to_string(4), "0.0001");
  // free quantity and MRP never enter the discounted value
  EXPECT_EQ(discounted_amount(line("100", 3, 50, "5", "5", "999")), m("270"));
}

}  // namespace
}  // namespace pelm::core
