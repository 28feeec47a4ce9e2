// The line amounts of every tax type and VAT class, the rounding edges and
// the currency type's conversions.
#include "core/shared/line_amounts.h"

#include <gtest/gtest.h>

namespace pelm::core {
namespace {

Currency cur(const char* text) { return *Currency::parse(text); }

struct TaxableCase {
  const char* what;
  LineInput line;
  int tax_type;
  double tax_rate;
  const char* expected;  // exact, four decimals
};

const LineInput kStandard{100, 3, 1, 5, 5, 150};  // N = 90

TEST(LineTaxableAmount, TableOfTypesClassesAndRoundings) {
  const TaxableCase cases[] = {
      {"trp s.qty low", kStandard, 1, 4, "270.0000"},
      {"trp s.qty high", kStandard, 1, 12.5, "270.0000"},
      {"trp s+f low taxes free qty", kStandard, 2, 4, "360.0000"},
      {"trp s+f high ignores free qty", kStandard, 2, 12.5, "270.0000"},
      {"mrp s.qty low, discounts ignored", kStandard, 3, 5, "450.0000"},
      {"mrp s.qty high taxes net rate", kStandard, 3, 13.5, "270.0000"},
      {"mrp s+f low", kStandard, 4, 5, "600.0000"},
      {"mrp s+f high", kStandard, 4, 14, "270.0000"},
      {"undefined low", kStandard, 5, 4, "0.0000"},
      {"undefined high", kStandard, 5, 12.5, "0.0000"},
      {"cst any rate", kStandard, 6, 2, "270.0000"},
      {"cst zero rate", kStandard, 6, 0, "270.0000"},
      {"trp zero rate", kStandard, 1, 0, "270.0000"},
      {"type out of range", kStandard, 7, 4, "0.0000"},
      {"type zero", kStandard, 0, 4, "0.0000"},
      {"rate of neither class, mrp type", kStandard, 3, 12.49, "0.0000"},
      {"rate of neither class, mrp s+f", kStandard, 4, 5.0001, "0.0000"},
      {"rate of neither class, trp s+f", kStandard, 2, 12.49, "0.0000"},
      {"net rate to 4 places, then paisa", {10.123456, 3, 0, 0, 0, 0}, 1, 4, "30.3700"},
      {"tiny rate", {0.33333, 1, 0, 0, 0, 0}, 1, 5, "0.3300"},
      {"mrp keeps four decimals", {0, 1, 0, 0, 0, 12.345}, 3, 4, "12.3450"},
      {"discounts of 100 % on trp", {80, 2, 1, 60, 40, 99}, 2, 5, "0.0000"},
      {"discounts of 100 % on mrp low", {80, 2, 1, 60, 40, 99}, 4, 5, "297.0000"},
      {"discounts of 100 % on mrp high", {80, 2, 1, 60, 40, 99}, 4, 12.5, "0.0000"},
      // 0.5 paisa ties go away from zero: N = 0.125 (exact), 0.125 * 1 -> 0.13.
      {"half paisa up", {0.125, 1, 0, 0, 0, 0}, 1, 4, "0.1300"},
      // 2.675 is 2.67499999... in binary; the money formatting reads it as 2.675.
      {"decimal tie, not binary", {2.675, 1, 0, 0, 0, 0}, 1, 4, "2.6800"},
      {"negative quantity (a return) rounds away from zero", {0.125, -1, 0, 0, 0, 0}, 1, 4, "-0.1300"},
      {"two discounts added, not compounded", {100, 1, 0, 10, 10, 0}, 1, 4, "80.0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_taxable_amount(c.line, c.tax_type, c.tax_rate).to_string(4), c.expected) << c.what;
  }
}

TEST(DiscountedAmounts, DoubleAndCurrencyRoutes) {
  EXPECT_EQ(net_unit_rate(kStandard), cur("90"));
  EXPECT_DOUBLE_EQ(discounted_amount(kStandard), 270);
  EXPECT_DOUBLE_EQ(discounted_value(kStandard), 270);
  EXPECT_EQ(discounted_amount_cur(kStandard), cur("270"));

  const LineInput fine{10.123456, 3, 0, 0, 0, 0};
  EXPECT_EQ(net_unit_rate(fine), cur("10.1235"));
  EXPECT_EQ(discounted_amount_cur(fine).to_string(4), "30.3705");
  EXPECT_NEAR(discounted_amount(fine), 30.370368, 1e-9);  // the double route keeps every digit
  EXPECT_EQ(net_unit_rate({0.33333, 1, 0, 0, 0, 0}), cur("0.3333"));
  // free quantity and MRP never enter the discounted value
  EXPECT_DOUBLE_EQ(discounted_amount({100, 3, 50, 5, 5, 999}), 270);
}

TEST(CurrencyType, ConversionsAndPaisaRounding) {
  // double -> currency: nearest ten-thousandth, a tie to the even digit
  EXPECT_EQ(Currency::from_double(0.00005).raw(), 0);  // 0.5 unit -> 0 (even)
  EXPECT_EQ(Currency::from_double(0.00025).raw(), 2);  // 2.5 units -> 2 (even)
  EXPECT_EQ(Currency::from_double(0.00035).raw(), 4);  // 3.5 units -> 4 (even)
  EXPECT_EQ(Currency::from_double(-1.23456).raw(), -12346);
  EXPECT_DOUBLE_EQ(cur("1234567.8912").to_double(), 1234567.8912);

  struct { const char* in; const char* paisa; } rounding[] = {
      {"0.005", "0.01"}, {"-0.005", "-0.01"}, {"0.0049", "0.00"}, {"2.675", "2.68"},
      {"-2.675", "-2.68"}, {"99.9950", "100.00"}, {"-0.0050", "-0.01"}, {"12.3449", "12.34"},
  };
  for (const auto& r : rounding) {
    EXPECT_EQ(round_to_paisa(cur(r.in)).to_string(4), std::string(r.paisa) + "00") << r.in;
    EXPECT_EQ(round_to_paisa(std::stod(r.in)).to_string(2), r.paisa) << r.in << " as double";
  }
  EXPECT_EQ(round_to_paisa(1e-9).raw(), 0);
  EXPECT_EQ(round_to_paisa(123456789.125).to_string(2), "123456789.13");
}

TEST(CurrencyType, ParsesServerTextExactly) {
  EXPECT_EQ(cur("270.00").raw(), 2700000);
  EXPECT_EQ(cur("-0.4").raw(), -4000);
  EXPECT_EQ(cur(".5").raw(), 5000);
  EXPECT_EQ(cur("1.00005").raw(), 10001);  // beyond four places: half away from zero
  EXPECT_EQ(cur("-1.00005").raw(), -10001);
  EXPECT_FALSE(Currency::parse("").has_value());
  EXPECT_FALSE(Currency::parse("12a").has_value());
  EXPECT_FALSE(Currency::parse("-").has_value());
  EXPECT_EQ((cur("0.1") + cur("0.2")), cur("0.3"));  // exact, unlike doubles
  EXPECT_EQ(cur("-5").to_string(2), "-5.00");
  EXPECT_EQ(cur("-0.004").to_string(2), "0.00");
}

}  // namespace
}  // namespace pelm::core
