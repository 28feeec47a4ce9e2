// The summary figures of purchase lines: the pop-up's item-wise figures of a
// worked line (they add up to its TOTAL; the discount is the trade discount
// after the scheme; PROFIT % is the margin on cost; the description's rate
// is P.TAX), and the rate-wise summary grid by P.TAX.
#include <gtest/gtest.h>

#include "purchase/purchase_summary.h"

namespace pelm::purchase {
namespace {

Money m(const char* t) { return *Money::parse(t); }
Percent p(const char* t) { return *Percent::parse(t); }

// P.QTY 10, P.FQTY 2, P.RATE 20, DISC 10, no scheme, P.TAX 5, tax type 2.
PurchaseLine worked_line() {
  PurchaseLine l;
  l.qty = 10;
  l.free = 2;
  l.rate = m("20");
  l.disc = p("10");
  l.ptax = p("5");
  l.tax_rate = p("5");
  l.tax_type = 2;
  l.s_rate1 = m("24");
  l.mrp = m("30");
  return l;
}

TEST(PurchaseSummary, TheWorkedLineOfThePopUp) {
  const LineSummary s = line_summary(worked_line(), PurchaseKind::Own);
  EXPECT_EQ(s.basic, m("200"));
  EXPECT_EQ(s.sub_total, m("200"));
  EXPECT_EQ(s.discount, m("20"));
  EXPECT_EQ(s.scheme_discount, m("0"));
  EXPECT_EQ(s.tax_col_on, m("216"));
  EXPECT_EQ(s.tax, m("10.80"));
  EXPECT_EQ(s.tax_description, "5 % ON TRP AND P.QTY+P.FQTY");
  EXPECT_EQ(s.total, m("190.80"));
  // Cost 20 - 2 = 18; (24 - 18) / 18 = 33.33 %.
  EXPECT_EQ(s.profit, p("33.33"));
}

TEST(PurchaseSummary, SchemeAndTradeDiscountsAddUpToTheTotal) {
  // Rate 100, scheme 10 % (10 a unit), trade 5 % of the 90 left (4.50 a
  // unit), excise 2, 10 units at tax type 1, P.TAX 12.5 but VAT column 5:
  // the description and the tax follow P.TAX.
  PurchaseLine l;
  l.qty = 10;
  l.rate = m("100");
  l.excise = m("2");
  l.scheme_disc = p("10");
  l.disc = p("5");
  l.ptax = p("12.5");
  l.tax_rate = p("5");
  l.tax_type = 1;
  l.s_rate1 = m("120");
  const LineSummary own = line_summary(l, PurchaseKind::Own);
  EXPECT_EQ(own.sub_total, m("1020"));
  EXPECT_EQ(own.scheme_discount, m("100"));
  EXPECT_EQ(own.discount, m("45"));
  EXPECT_EQ(own.tax_col_on, m("875"));  // (100 + 2 - 4.50 - 10) x 10
  EXPECT_EQ(own.tax, m("109.38"));       // 12.5 % of 875 = 109.375
  EXPECT_EQ(own.tax_description, "12.5 % ON TRP AND P.QTY");
  EXPECT_EQ(own.total, own.sub_total - own.discount - own.scheme_discount + *own.tax);
  EXPECT_EQ(own.total, m("984.38"));
  // Margin on cost: cost 100 - 5 + 2 = 97; (120 - 97) / 97 = 23.71 %.
  EXPECT_EQ(own.profit, p("23.71"));
  // The agent window leaves the excise out of the base and shows no margin.
  const LineSummary agent = line_summary(l, PurchaseKind::Agent);
  EXPECT_EQ(agent.tax_col_on, m("855"));
  EXPECT_FALSE(agent.profit.has_value());
}

TEST(PurchaseSummary, NoMarginOnACostOfNothingAndNoTaxOutsideTheTypes) {
  PurchaseLine l = worked_line();
  l.rate = m("0");
  EXPECT_FALSE(line_summary(l, PurchaseKind::Own).profit.has_value());
  l = worked_line();
  l.tax_type = 5;
  const LineSummary s = line_summary(l, PurchaseKind::Own);
  EXPECT_FALSE(s.tax.has_value());
  EXPECT_TRUE(s.tax_description.empty());
  EXPECT_EQ(s.total, m("180"));
}

TEST(PurchaseSummary, RateWiseGridByPurchaseTaxRate) {
  // The worked line fills the 5 % row: the grid takes the discount on the
  // paid quantity only and levies the VAT on all 12 units less it.
  const RateSummary five = rate_summary({worked_line()});
  const auto& r = five.rows[kRate5];
  EXPECT_EQ(r[kPurAmount], m("200"));
  EXPECT_EQ(r[kRateDisc], m("20"));
  EXPECT_EQ(r[kSchDisc], m("0"));
  EXPECT_EQ(r[kTco], m("0"));
  EXPECT_EQ(r[kAccValue], m("180"));
  EXPECT_EQ(r[kIpVat], m("11"));
  EXPECT_EQ(r[kRateTotal], m("191"));

  // At 4 % and tax type 1 it fills row 1, T.C.O included.
  PurchaseLine four = worked_line();
  four.ptax = p("4");
  four.tax_type = 1;
  // A line at 8 % is in no row; a line at 0 % has no T.C.O and no VAT.
  PurchaseLine eight = worked_line();
  eight.ptax = p("8");
  PurchaseLine zero = worked_line();
  zero.ptax = p("0");
  zero.rate = m("10");
  const RateSummary all = rate_summary({four, eight, zero, worked_line()});
  EXPECT_EQ(all.rows[kRate4][kTco], m("180"));
  EXPECT_EQ(all.rows[kRate4][kIpVat], m("7.20"));
  EXPECT_EQ(all.rows[kRate4][kRateTotal], m("187.20"));
  EXPECT_EQ(all.rows[kRate0][kAccValue], m("90"));
  EXPECT_FALSE(all.rows[kRate0][kTco].has_value());
  EXPECT_FALSE(all.rows[kRate0][kIpVat].has_value());
  EXPECT_EQ(all.rows[kRate0][kRateTotal], m("90"));
  EXPECT_EQ(all.rows[kRate12][kPurAmount], m("0"));
  EXPECT_EQ(all.total[kPurAmount], m("500"));
  EXPECT_EQ(all.total[kRateTotal], m("468.20"));
  // The row of a line is chosen by P.TAX, not by its VAT column.
  PurchaseLine mixed = worked_line();
  mixed.tax_rate = p("12.5");
  EXPECT_EQ(rate_summary({mixed}).rows[kRate5][kPurAmount], m("200"));
}

}  // namespace
}  // namespace pelm::purchase
