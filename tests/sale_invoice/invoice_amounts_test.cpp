// A sale line's figures by VAT class and the bill's totals: every class,
// every tax type, discounts, free quantity and the rounding to the rupee.
#include <gtest/gtest.h>

#include "stock_out/line_figures.h"
#include "sale_invoice/sale_posting_map.h"

namespace pelm::sale {
namespace {

// The text must parse, because the result is dereferenced unchecked; the same holds for pc below.
Money m(const char* t) { return *Money::parse(t); }
Percent pc(const char* t) { return *Percent::parse(t); }

// The braces fill LineInput by position, so the arguments keep its member order: rate, sale
// quantity, free quantity, the two discount percentages, MRP.
core::LineInput input(const char* rate, long sqty, long fqty, const char* d1, const char* d2, const char* mrp) {
  return {m(rate), sqty, fqty, pc(d1), pc(d2), m(mrp)};
}

// Classes go by exact rates, not by ranges: 4.5 lies between two Low rates and 12 just under a
// High one, yet both give None.
TEST(VatClassTest, OneClassificationByRateWhateverTheRegime) {
  EXPECT_EQ(vat_class_of(pc("4")), VatClass::Low);
  EXPECT_EQ(vat_class_of(pc("5")), VatClass::Low);
  EXPECT_EQ(vat_class_of(pc("12.5")), VatClass::High);
  EXPECT_EQ(vat_class_of(pc("13.5")), VatClass::High);
  EXPECT_EQ(vat_class_of(pc("14")), VatClass::High);
  EXPECT_EQ(vat_class_of(pc("0")), VatClass::Exempt);
  EXPECT_EQ(vat_class_of(pc("12")), VatClass::None);
  EXPECT_EQ(vat_class_of(pc("4.5")), VatClass::None);
}

// The rows below are filled by position and the last five fields are all text, so two amounts
// swapped in a row would still compile.
struct LineCase {
  const char* what;
  core::LineInput in;
  int tax_type;
  const char* rate;
  VatClass cls;
  const char *gross, *net, *discount, *vat, *taxable;
};

TEST(LineFiguresTest, TableOfLines) {
  // Workings for the less obvious rows. Discounts of 10 and 2.5 make 12.5 percent, hence 875.00;
  // taken one after the other they would leave 877.50. In the Low class, type 2 taxes 110 x 9.00 =
  // 990.00, type 3 taxes 100 x 14.00 and type 4 taxes 110 x 14.00. The net rate 33.33 less 7
  // percent is 30.9969, and three of them give 92.99; rounded to 31.00 first they would give
  // 93.00. The High row under type 4 still taxes 10 x 20.00, ignoring both MRP and free units.
  const LineCase cases[] = {
      {"low, no discount", input("10.00", 100, 0, "0", "0", "0"), 1, "5", VatClass::Low, "1000.00", "1000.00",
       "0.00", "50.00", "1000.00"},
      {"low, trade and scheme discount add up", input("10.00", 100, 10, "10", "2.5", "0"), 1, "5", VatClass::Low,
       "1000.00", "875.00", "125.00", "43.75", "875.00"},
      {"low, tax type 2 taxes the free quantity", input("10.00", 100, 10, "10", "0", "0"), 2, "4", VatClass::Low,
       "1000.00", "900.00", "100.00", "39.60", "990.00"},
      {"low, tax type 3 taxes the MRP", input("10.00", 100, 10, "10", "0", "14.00"), 3, "5", VatClass::Low,
       "1000.00", "900.00", "100.00", "70.00", "1400.00"},
      {"low, tax type 4 on MRP with free", input("10.00", 100, 10, "10", "0", "14.00"), 4, "5", VatClass::Low,
       "1000.00", "900.00", "100.00", "77.00", "1540.00"},
      {"high, net rate kept to four places first", input("33.33", 3, 0, "7", "0", "0"), 1, "14", VatClass::High,
       "99.99", "92.99", "7.00", "13.02", "92.99"},
      {"high, MRP types tax the net value", input("20.00", 10, 5, "0", "0", "30.00"), 4, "13.5", VatClass::High,
       "200.00", "200.00", "0.00", "27.00", "200.00"},
      {"exempt", input("12.35", 7, 1, "3", "0", "0"), 1, "0", VatClass::Exempt, "86.45", "83.86", "2.59", "0.00",
       "0.00"},
      {"free only", input("10.00", 0, 5, "0", "0", "0"), 1, "5", VatClass::Low, "0.00", "0.00", "0.00", "0.00",
       "0.00"},
      {"VAT of half a paisa rounds up", input("0.10", 1, 0, "0", "0", "0"), 1, "5", VatClass::Low, "0.10", "0.10",
       "0.00", "0.01", "0.10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LineFigures f = line_figures(c.in, c.tax_type, pc(c.rate));
    EXPECT_EQ(f.vat_class, c.cls);
    EXPECT_EQ(f.gross, m(c.gross));
    EXPECT_EQ(f.net, m(c.net));
    // In each row the discount equals the rounded gross less the rounded net, such as 86.45 -
    // 83.86 = 2.59.
    EXPECT_EQ(f.discount, m(c.discount));
    EXPECT_EQ(f.vat, m(c.vat));
    // The base the VAT is reckoned on, not always the net: it exceeds the net under types 2 to 4
    // in the Low class, and is zero for an exempt line.
    EXPECT_EQ(f.taxable, m(c.taxable));
  }
}

TEST(InvoiceTotalsTest, ClassesRoundingAndReceivable) {
  const std::vector<LineFigures> lines = {
      line_figures(input("10.00", 100, 0, "10", "0", "0"), 1, pc("4")),   // 1000 - 100, VAT 36
      line_figures(input("10.00", 10, 0, "0", "0", "0"), 1, pc("5")),     // 4 and 5 together: 100, VAT 5
      line_figures(input("20.00", 10, 0, "0", "0", "0"), 1, pc("14")),    // 200, VAT 28
      line_figures(input("3.33", 15, 0, "0", "0", "0"), 1, pc("0")),      // 49.95
  };
  const InvoiceTotals t = invoice_totals(lines);
  // Sales are summed before discount, 1000 + 100, and the discount is kept apart.
  EXPECT_EQ(t.low.sales, m("1100.00"));
  EXPECT_EQ(t.low.discount, m("100.00"));
  EXPECT_EQ(t.low.vat, m("41.00"));
  EXPECT_EQ(t.high.sales, m("200.00"));
  EXPECT_EQ(t.high.vat, m("28.00"));
  EXPECT_EQ(t.exempt.sales, m("49.95"));
  // 1100 - 100 + 41 for Low, 200 + 28 for High and 49.95 exempt.
  EXPECT_EQ(t.bill_value, m("1318.95"));
  EXPECT_EQ(t.rounding, m("0.05"));
  EXPECT_EQ(t.inv_value, m("1319.00"));
  // 1319 + 50 - 20 - 9: the first amount is added, the other two are taken off.
  EXPECT_EQ(receivable(t, m("50"), m("20"), m("9")), m("1340.00"));
}

// Rounding is signed and is added to the bill value, with exactly half a rupee going up. The zero
// VAT rate leaves the bill value equal to the line's rate.
TEST(InvoiceTotalsTest, RoundingAtTheHalf) {
  const struct {
    const char *rate, *rounding, *value;
  } cases[] = {{"100.50", "0.50", "101.00"}, {"100.49", "-0.49", "100.00"}, {"100.00", "0.00", "100.00"}};
  for (const auto& c : cases) {
    const InvoiceTotals t = invoice_totals({line_figures(input(c.rate, 1, 0, "0", "0", "0"), 1, pc("0"))});
    EXPECT_EQ(t.rounding, m(c.rounding)) << c.rate;
    EXPECT_EQ(t.inv_value, m(c.value)) << c.rate;
  }
  EXPECT_EQ(invoice_totals({}).inv_value, Money{});
}

// The map's debtor side nets to the invoice value plus other debit less other credit.
TEST(SalePostingMapTest, CreditAndCashBillsByHead) {
  SaleFigures f;
  f.customer = 345;
  // In order: sales, discount, VAT and taxable value; 36 is 4 percent of 900. The High and exempt
  // totals are left unset and yield no rows.
  f.totals.low = {m("1000"), m("100"), m("36"), m("900")};
  f.totals.rounding = m("-0.40");
  f.other_debit = m("50");
  f.debit_account = 201;
  f.other_credit = m("20");
  f.credit_account = 202;
  const SaleAccounts& a = kind_config(InvoiceKind::Vat).accounts;
  auto rows = sale_posting_map(f, a);
  ASSERT_EQ(rows.size(), 6u);
  // Rows are checked by index, so their order is tested too; recact is the debited account and
  // payact the credited one.
  auto expect = [&](std::size_t i, SaleHead head, int dr, int cr, const char* amount) {
    EXPECT_EQ(rows[i].head, head) << i;
    EXPECT_EQ(rows[i].recact, dr) << i;
    EXPECT_EQ(rows[i].payact, cr) << i;
    EXPECT_EQ(rows[i].amount, m(amount)) << i;
  };
  expect(0, SaleHead::SalesLow, 345, 2, "1000");
  EXPECT_EQ(rows[0].mrp_tot_4, m("900"));
  expect(1, SaleHead::DiscountLow, 7, 345, "100");
  expect(2, SaleHead::VatLow, 345, 12, "36");
  EXPECT_TRUE(rows[2].bill_no_as_reference);
  expect(3, SaleHead::OtherDebit, 345, 201, "50");
  expect(4, SaleHead::OtherCredit, 202, 345, "20");
  // A negative rounding is posted as a positive amount with the customer on the credit side. The
  // customer's debits of 1086 less credits of 120.40 leave 965.60, which is 935.60 + 50 - 20.
  expect(5, SaleHead::RoundDown, 24, 345, "0.40");
  EXPECT_TRUE(rows[5].bill_no_as_reference);

  // The customer stays set, yet account 1 must now stand on one side of every row.
  f.cash = true;
  f.totals.rounding = m("0.30");
  rows = sale_posting_map(f, a);
  for (const auto& r : rows) EXPECT_TRUE(r.recact == 1 || r.payact == 1);
  EXPECT_EQ(rows.back().head, SaleHead::RoundUp);
  EXPECT_EQ(rows.back().recact, 1);
  EXPECT_EQ(rows.back().payact, 24);
}

}  // namespace
}  // namespace pelm::sale
