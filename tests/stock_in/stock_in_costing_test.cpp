// The money of a stock-in line to the paisa, for every tax type, with and
// without scheme and discounts, on rounding edges; the MRP for tax, the '+'
// step of the VAT box, the live margin and the sale scheme percentage.
#include <gtest/gtest.h>

#include "stock_in/stock_in_costing.h"

namespace pelm::stock_in {
namespace {

Money m(const char* t) { return Money::parse(t).value(); }
Percent p(const char* t) { return Percent::parse(t).value(); }

TEST(StockInCosting, CellsToThePaisa) {
  struct Case {
    const char* what;
    int type;
    std::int64_t qty, free;
    const char *rate, *excise, *disc, *sch, *ptax, *mrp;
    bool excise_in_base;
    const char *basic, *excise_cell, *sub, *discount, *tax, *total, *col_on;
  };
  const Case cases[] = {
      // rate 100, qty 10 + 2, excise 5, disc 10, scheme 5, P.TAX 4, MRP 120: discount per unit 14.5
      {"type 1 own", 1, 10, 2, "100", "5", "10", "5", "4", "120", true, "1000.00", "50.00", "1050.00", "145.00", "36.20", "941.20", "905.00"},
      {"type 1 agent", 1, 10, 2, "100", "5", "10", "5", "4", "120", false, "1000.00", "50.00", "1050.00", "145.00", "34.20", "939.20", "855.00"},
      {"type 2", 2, 10, 2, "100", "5", "10", "5", "4", "120", true, "1000.00", "50.00", "1050.00", "145.00", "41.04", "946.04", "1026.00"},
      {"type 3", 3, 10, 2, "100", "5", "10", "5", "4", "120", true, "1000.00", "50.00", "1050.00", "145.00", "48.00", "953.00", "1200.00"},
      {"type 4", 4, 10, 2, "100", "5", "10", "5", "4", "120", true, "1000.00", "50.00", "1050.00", "145.00", "57.60", "962.60", "1440.00"},
      // free goods only: types 1 and 3 tax nothing, 2 and 4 tax the free quantity
      {"free only, type 1", 1, 0, 6, "10", "0", "0", "0", "5", "12", true, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
      {"free only, type 2", 2, 0, 6, "10", "0", "0", "0", "5", "12", true, "0.00", "0.00", "0.00", "0.00", "3.00", "3.00", "60.00"},
      {"free only, type 4", 4, 0, 6, "10", "0", "0", "0", "5", "12", true, "0.00", "0.00", "0.00", "0.00", "3.60", "3.60", "72.00"},
      // no scheme, no discount
      {"plain", 1, 3, 0, "33.33", "0", "0", "0", "12.5", "40", true, "99.99", "0.00", "99.99", "0.00", "12.50", "112.49", "99.99"},
      // half a paisa rounds away from zero
      {"half paisa up", 1, 1, 0, "10.125", "0", "0", "0", "0", "0", true, "10.13", "0.00", "10.13", "0.00", "0.00", "10.13", "10.13"},
      // 7 + 1 x 1.07 with 3 % scheme and 7.5 % discount: s = 0.0321, d = 0.1099425
      {"compound discounts", 2, 7, 1, "1.07", "0", "7.5", "3", "5", "0", true, "7.49", "0.00", "7.49", "0.77", "0.38", "7.10", "7.68"},
      // rate and excise 0.335 a unit: the cells are rounded each, SUB TOTAL and TOTAL add the rounded cells
      {"rounded cells add", 1, 3, 0, "0.335", "0.335", "0", "0", "0", "0", true, "1.01", "1.01", "2.02", "0.00", "0.00", "2.02", "2.01"},
      // tax type 5 is not a purchase type: no tax, TOTAL without it
      {"type 5", 5, 2, 0, "10", "0", "0", "0", "5", "12", true, "20.00", "0.00", "20.00", "0.00", "", "20.00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StockInLineInput in{c.type, c.qty, c.free, m(c.rate), m(c.excise), p(c.disc), p(c.sch), p(c.ptax), m(c.mrp),
                        c.excise_in_base};
    const auto out = cost_stock_in_line(in);
    EXPECT_EQ(out.basic.to_string(2), c.basic);
    EXPECT_EQ(out.excise.to_string(2), c.excise_cell);
    EXPECT_EQ(out.sub_total.to_string(2), c.sub);
    EXPECT_EQ(out.discount.to_string(2), c.discount);
    EXPECT_EQ(out.tax ? out.tax->to_string(2) : "", c.tax);
    EXPECT_EQ(out.total.to_string(2), c.total);
    EXPECT_EQ(out.tax_col_on ? out.tax_col_on->to_string(2) : "", c.col_on);
  }
}

TEST(StockInCosting, MrpForTaxByRegime) {
  EXPECT_EQ(derive_mrp_for_tax(m("112.50"), true, p("12.5"), 0)->to_string(2), "100.00");
  EXPECT_EQ(derive_mrp_for_tax(m("112.50"), false, p("12.5"), 0)->to_string(2), "112.50");
  EXPECT_EQ(derive_mrp_for_tax(m("105"), true, p("5"), 2)->to_string(2), "100.00");
  EXPECT_EQ(derive_mrp_for_tax(m("10"), true, p("14"), 3)->to_string(2), "8.77");
  EXPECT_EQ(derive_mrp_for_tax(m("10"), true, p("0"), 1)->to_string(2), "10.00");
  EXPECT_FALSE(derive_mrp_for_tax(m("10"), true, p("13.5"), 2));
  EXPECT_FALSE(derive_mrp_for_tax(m("10"), true, p("7"), 0));
}

TEST(StockInCosting, PlusStepsTheVatRate) {
  EXPECT_EQ(*next_vat_rate(p("0"), 1, false), "5.00");
  EXPECT_EQ(*next_vat_rate(p("5"), 1, false), "13.50");
  EXPECT_EQ(*next_vat_rate(p("13.5"), 1, false), "0.00");
  EXPECT_FALSE(next_vat_rate(p("14"), 1, false));
  EXPECT_EQ(*next_vat_rate(p("4"), 0, false), "12.50");
  EXPECT_EQ(*next_vat_rate(p("0"), 3, false), "5.00");
  EXPECT_EQ(*next_vat_rate(p("5"), 3, false), "14.00");
  EXPECT_EQ(*next_vat_rate(p("14"), 3, false), "0.00");
  EXPECT_EQ(*next_vat_rate(p("0"), 2, true), "4.00");
  EXPECT_FALSE(next_vat_rate(p("5"), 1, true));
}

TEST(StockInCosting, MarginAndSchemePercent) {
  EXPECT_EQ(margin_text(live_margin(m("100"), p("10"), m("5"), m("120"))), "20.83");
  EXPECT_EQ(margin_text(live_margin(m("100"), p("10"), m("5"), m("90"))), "-5.56");
  EXPECT_EQ(margin_text(live_margin(m("100"), p("10"), m("5"), m("0"))), "INVALID PARAMETER");
  EXPECT_EQ(margin_text(live_margin(m("0"), p("10"), m("5"), m("120"))), "INVALID PARAMETER");
  EXPECT_EQ(sale_scheme_percent(m("100"), p("5"), m("120")).to_string(2), "4.17");
  EXPECT_EQ(sale_scheme_percent(m("100"), p("5"), m("0")).to_string(2), "0.00");
}

TEST(StockInCosting, BoxValuesReadTheirLeadingNumber) {
  EXPECT_EQ(leading_money("  12abc").to_string(2), "12.00");
  EXPECT_EQ(leading_money("abc").to_string(2), "0.00");
  EXPECT_EQ(leading_money("-0.40").to_string(2), "-0.40");
  EXPECT_EQ(leading_money("").to_string(2), "0.00");
  EXPECT_EQ(leading_whole("40000"), 40000);  // quantities are not 16-bit
  EXPECT_TRUE(is_number(" 12.5 "));
  EXPECT_FALSE(is_number("12a"));
  EXPECT_FALSE(is_number(""));
}

}  // namespace
}  // namespace pelm::stock_in
