// The money type: conversions, products and sums against tables of rounding
// cases (halves, negatives, large values), overflow refused, and amounts
// through the server without a double on the way.
#include "platform/money/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "platform/money/money_sql.h"
#include "support/test_server.h"

namespace pelm {
namespace {

// Dereferences the parse result unchecked, so pass only text that parse accepts; text that should
// be refused must go through Money::parse itself.
Money m(const char* text) { return *Money::parse(text); }
Percent pc(const char* text) { return *Percent::parse(text); }

// An amount and a quantity or a percentage never mix.
template <typename A, typename B>
concept Addable = requires(A a, B b) { a + b; };
// Checked at compile time: an implicit conversion that made one of these sums valid would break
// the build, not just fail a test.
static_assert(!Addable<Money, int>);
static_assert(!Addable<Money, long long>);
static_assert(!Addable<Money, double>);
static_assert(!Addable<Money, Percent>);
static_assert(!std::is_convertible_v<double, Money>);
static_assert(!std::is_convertible_v<int, Money>);

TEST(Money, ParsesDecimalTextExactly) {
  // The raw value counts ten-thousandths, so "270.00" is 2700000. Further digits round half away
  // from zero in one step: 1.00005 gives 10001, while 1.000049999 gives 10000 because the
  // discarded part is just under half.
  struct { const char* text; std::int64_t raw; } cases[] = {
      {"270.00", 2700000},    {"-0.4", -4000},        {".5", 5000},           {"12.", 120000},
      {" 7 ", 70000},         {"+3.25", 32500},       {"1.00005", 10001},     {"-1.00005", -10001},
      {"1.000049999", 10000}, {"-0.00004", 0},        {"0.00005", 1},         {"12345678901.25", 123456789012500},
      {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) {
    auto v = Money::parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->raw(), c.raw) << c.text;
  }
  // Blank text is refused, not read as zero. The amount ending in .5808 is one ten-thousandth
  // above the largest 64-bit raw value.
  for (const char* bad : {"", " ", "-", ".", "12a", "1.2.3", "1e5", "--1", "922337203685477.5808",
                          "99999999999999999999"})
    EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
}

TEST(Money, FromDoubleRoundsHalfAwayFromZero) {
  // The nearest ten-thousandth absorbs binary noise: 0.1 + 0.2 is slightly above 0.3 as a double
  // but still gives 3000.
  struct { double in; std::int64_t raw; } cases[] = {
      {0.00005, 1},   {-0.00005, -1},  {0.00025, 3},  {0.00035, 4},   {-1.23456, -12346},
      {2.675, 26750}, {0.1 + 0.2, 3000}, {1e-9, 0},   {12345678901.25, 123456789012500},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::from_double(c.in)->raw(), c.raw) << c.in;
  EXPECT_FALSE(Money::from_double(std::numeric_limits<double>::quiet_NaN()).has_value());
  EXPECT_FALSE(Money::from_double(std::numeric_limits<double>::infinity()).has_value());
  // Finite, but scaled by 10000 it is 1e24, far beyond the 64-bit range of about 9.2e18.
  EXPECT_FALSE(Money::from_double(1e20).has_value());
}

TEST(Money, RoundsToPaisaAndFormatsHalfAwayFromZero) {
  // The second column is the printed text at two places, the third the amount rounded to none.
  // Because the third is parsed and compared as an amount, "-0" there simply equals zero.
  struct { const char* in; const char* paisa; const char* whole; } cases[] = {
      {"0.005", "0.01", "0"},        {"-0.005", "-0.01", "-0"},  {"0.0049", "0.00", "0"},
      {"2.675", "2.68", "3"},        {"-2.675", "-2.68", "-3"},  {"99.9950", "100.00", "100"},
      {"12.3449", "12.34", "12"},    {"-0.5", "-0.50", "-1"},    {"0.5", "0.50", "1"},
      {"12345678901.255", "12345678901.26", "12345678901"},
  };
  for (const auto& c : cases) {
    // Rounding first and printing the unrounded amount must give the same text, otherwise a
    // printed figure could differ from the rounded one.
    EXPECT_EQ(round_to_paisa(m(c.in)).to_string(2), c.paisa) << c.in;
    EXPECT_EQ(m(c.in).to_string(2), c.paisa) << c.in;
    EXPECT_EQ(m(c.in).rounded(0), m(c.whole)) << c.in;
  }
  // An amount that rounds to zero prints without its minus sign.
  EXPECT_EQ(m("-0.004").to_string(2), "0.00");
  EXPECT_EQ(m("-5").to_string(2), "-5.00");
  EXPECT_EQ(m("1234.5678").to_string(4), "1234.5678");
  EXPECT_EQ(m("1234.5678").to_string(0), "1235");
  // The smallest 64-bit value has no positive counterpart, so formatting cannot simply negate it
  // and print the digits.
  EXPECT_EQ(Money::from_raw(std::numeric_limits<std::int64_t>::min()).to_string(4), "-922337203685477.5808");
}

TEST(Money, ProductsComputeExactlyAndRoundOnce) {
  // amount x quantity is exact
  EXPECT_EQ(m("0.125").times(3), m("0.375"));
  EXPECT_EQ(m("0.125").times(-3), m("-0.375"));
  EXPECT_EQ(m("12345678901.25").times(1000), m("12345678901250"));

  struct { const char* amount; const char* rate; int places; const char* expected; } percents[] = {
      {"100", "12.5", 2, "12.50"},
      {"0.1", "5", 4, "0.0050"},
      {"0.1", "5", 2, "0.01"},       // 0.005: half away from zero
      {"-0.1", "5", 2, "-0.01"},
      {"0.0999", "5", 2, "0.00"},    // 0.004995 rounds once to 0.00, never 0.0050 -> 0.01
      {"0.09999", "5", 4, "0.0050"},
      {"33.33", "13.5", 2, "4.50"},  // 4.49955
      {"-33.33", "13.5", 2, "-4.50"},
      {"10.1235", "95", 4, "9.6173"},  // 9.617325
      {"12345678901.25", "14", 2, "1728395046.18"},  // 1728395046.175
      {"1", "0.0001", 4, "0.0000"},
  };
  for (const auto& c : percents) {
    // Compared as four-place text, so digits left over beyond the requested places show up: 12.5 %
    // of 100 at two places must read 12.5000.
    EXPECT_EQ(m(c.amount).percent(pc(c.rate), c.places).to_string(4), m(c.expected).to_string(4))
        << c.amount << " x " << c.rate << " %";
  }
  // quantity and rate together still round once: 0.0999 x 3 x 5 % = 0.014985
  EXPECT_EQ(m("0.0999").percent_of(3, pc("5"), 2), m("0.01"));
  EXPECT_EQ(m("0.0999").percent_of(3, pc("5"), 4), m("0.0150"));
  // Here the percentage is rounded before the multiplication: 0.004995 becomes 0.0050, and three
  // times that is 0.0150. At two places the order would matter, since 0.004995 alone rounds to
  // 0.00.
  EXPECT_EQ(m("0.0999").percent(pc("5")).times(3), m("0.0150"));
}

TEST(Money, SumsAreExact) {
  Money sum;
  // Ten additions of 0.1 in doubles end just below 1; in raw units they are 10 x 1000 = 10000
  // exactly.
  for (int i = 0; i < 10; ++i) sum += m("0.1");
  EXPECT_EQ(sum, m("1"));
  EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
  EXPECT_EQ(m("12345678901.25") - m("12345678901.26"), m("-0.01"));
  EXPECT_EQ(-m("5.5") + m("5.5"), Money());
  EXPECT_LT(m("-0.0001"), Money());
  EXPECT_EQ(m("-3.2").abs(), m("3.2"));
}

TEST(Money, OverflowIsRefusedNotWrapped) {
  const Money top = Money::from_raw(std::numeric_limits<std::int64_t>::max());
  const Money bottom = Money::from_raw(std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(top + Money::from_raw(1), MoneyOverflow);
  EXPECT_THROW(bottom - Money::from_raw(1), MoneyOverflow);
  // Negating the minimum needs a value one above the maximum.
  EXPECT_THROW(-bottom, MoneyOverflow);
  EXPECT_THROW(top.times(2), MoneyOverflow);
  EXPECT_THROW(top.rounded(0), MoneyOverflow);  // rounding up past the top
  EXPECT_THROW(top.percent(Percent::whole(200)), MoneyOverflow);
  // The intermediate product overflows too: amount by quantity is about 2^126, and the raw rate of
  // 1000000 takes it past 128 bits.
  EXPECT_THROW(top.percent_of(std::numeric_limits<std::int64_t>::max(), Percent::whole(100)), MoneyOverflow);
  // One paisa is 100 raw units, so the scaling itself must be checked.
  EXPECT_THROW(Money::from_paise(std::numeric_limits<std::int64_t>::max()), MoneyOverflow);
  EXPECT_EQ(top.percent(Percent::whole(100)), top);  // the 128-bit product is no overflow
}

TEST(Percent, ParsesAndAdds) {
  // Percent uses the same scale as Money, ten-thousandths of one percent, so 12.5 is 125000.
  EXPECT_EQ(pc("12.5"), Percent::from_raw(125000));
  EXPECT_EQ(pc("10") + pc("10"), Percent::whole(20));
  EXPECT_EQ(Percent::whole(100) - pc("0.5"), pc("99.5"));
  EXPECT_EQ(Percent::from_double(13.5), pc("13.5"));
  EXPECT_EQ(pc("5.00005").to_string(4), "5.0001");
  EXPECT_FALSE(Percent::parse("5 %").has_value());
}

TEST(Percent, RatioOfTwoAmountsRoundsOnce) {
  // Ties go away from zero here as well: 1/16 is 6.25 %, which becomes 6.3 at one place, where
  // half-even would give 6.2. A minus sign on either amount makes the ratio negative.
  struct { const char* part; const char* whole; int places; const char* expected; } cases[] = {
      {"1", "3", 2, "33.33"},     {"2", "3", 2, "66.67"},   {"-2", "3", 2, "-66.67"}, {"2", "-3", 2, "-66.67"},
      {"1", "8", 1, "12.5"},      {"1", "16", 2, "6.25"},   {"1", "16", 1, "6.3"},    {"-1", "16", 1, "-6.3"},
      {"0.01", "200", 4, "0.005"}, {"12345678901.25", "12345678901.25", 2, "100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(percent_ratio(m(c.part), m(c.whole), c.places), pc(c.expected)) << c.part << " / " << c.whole;
  // A zero whole has no ratio, so the result is empty instead of a division by zero.
  EXPECT_FALSE(percent_ratio(m("5"), Money(), 2).has_value());
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F to share a suite name.
class MoneyOnServer : public test::DataFileTest {};

// Unlike the rounding in the tests above, ties here go to the even neighbour: 5/2 gives 2 and 7/2
// gives 4, where half away from zero would give 3 and 4.
TEST(Money, DivideHalfEvenRoundsTiesToTheEvenNeighbour) {
  struct Case {
    long long n, d, q;
  };
  const Case cases[] = {
      {5, 2, 2},   {7, 2, 4},   {-5, 2, -2}, {-7, 2, -4},  // ties go to the even neighbour
      {5, -2, -2}, {-7, -2, 4},                          // the divisor's sign counts
      {11, 4, 3},  {9, 4, 2},   {-11, 4, -3},            // no tie: the nearer whole number
      {6, 3, 2},   {0, 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<long long>(money::divide_half_even(c.n, c.d)), c.q) << c.n << " / " << c.d;
}

TEST_F(MoneyOnServer, AmountsRoundTripThroughNumericColumnsExactly) {
  // Run outside a transaction block, so the table persists for both transactions below. The
  // temporary transaction object ends with the statement, freeing the connection for the next one.
  pqxx::nontransaction(conn()).exec0("create temporary table amounts (n integer, amount numeric(15,2), rate numeric(19,4))");
  const char* values[] = {"0.1", "0.2", "0.3", "12345678901.25", "-9999999999999.99", "0.01", "-0.01"};
  {
    pqxx::work tx(conn());
    int n = 0;
    // The counter records insertion order; the query sorts by it, so row i lines up with
    // values[i].
    for (const char* v : values) tx.exec_params("insert into amounts values ($1, $2, $3)", n++, m(v), m(v));
    // One extra row after the listed values: a computed sum, and a rate that needs all four
    // decimals. Its two columns differ, so the loop below stops before it.
    tx.exec_params("insert into amounts values ($1, $2, $3)", n++, m("0.1") + m("0.2"), m("1.2345"));
    // Without the commit the rows would be rolled back when this block closes, and the block must
    // close before the next transaction can open on the connection.
    tx.commit();
  }
  pqxx::work tx(conn());
  auto r = tx.exec("select amount, rate, amount = rate from amounts order by n");
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(r[i][0].as<Money>(), m(values[i])) << values[i];
    EXPECT_TRUE(r[i][2].as<bool>()) << values[i];
  }
  EXPECT_EQ(r[std::size(values)][0].as<Money>(), m("0.3"));
  EXPECT_EQ(r[std::size(values)][1].as<Money>(), m("1.2345"));
  // the server's own sum agrees to the paisa
  EXPECT_EQ(tx.exec1("select sum(amount) from amounts where n < 3")[0].as<Money>(), m("0.6"));
  // The query itself succeeds; the exception comes from converting the returned text to Money.
  EXPECT_THROW(tx.exec1("select 'abc'::text")[0].as<Money>(), pqxx::conversion_error);
}

}  // namespace
}  // namespace pelm
