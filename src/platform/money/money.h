// The program's one money type, and the percentage that money is multiplied
// by. Every amount that is computed, summed, compared or stored (line
// amounts, totals, balances, rates, report sums) is a Money; no double holds
// money. Quantities are plain whole numbers and percentages are Percent, so
// `amount + qty` and `amount + percent` do not compile.
//
// Rounding has one rule everywhere: half away from zero. A product is
// computed exactly (128-bit) and rounded once, at the number of places the
// caller names. An amount outside the 64-bit range is refused with
// MoneyOverflow, never wrapped.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelm {

class MoneyOverflow : public std::overflow_error {
 public:
  MoneyOverflow() : std::overflow_error("amount out of range") {}
};

class Percent;

// Signed fixed point with four decimals: a 64-bit count of ten-thousandths of
// a rupee. The server keeps amounts as numeric(15,2) and rates to four places.
class Money {
 public:
  static constexpr std::int64_t kScale = 10000;
  static constexpr int kPlaces = 4;

  constexpr Money() = default;
  static constexpr Money from_raw(std::int64_t ten_thousandths) { return Money(ten_thousandths); }
  static Money from_paise(std::int64_t paise);
  static Money from_rupees(std::int64_t rupees);

  // Exact reading of decimal text as the server and the boxes give it:
  // blanks, a sign, digits with an optional point ("-1234.5", "12.", ".5").
  // Digits past the fourth decimal round half away from zero. Empty,
  // malformed or out-of-range text gives nullopt.
  static std::optional<Money> parse(std::string_view text);
  // Only where a double really comes in: the double is read as its
  // 15-significant-digit decimal text (2.675 counts as 2.675, not as the
  // binary 2.67499...) and rounded half away from zero to the ten-thousandth.
  // Not finite or out of range gives nullopt.
  static std::optional<Money> from_double(double value);

  constexpr std::int64_t raw() const { return units_; }
  constexpr bool is_zero() const { return units_ == 0; }
  constexpr bool is_negative() const { return units_ < 0; }
  Money abs() const { return units_ < 0 ? -*this : *this; }

  // Fixed decimals (0 to 4), e.g. to_string(2) == "270.00"; rounds half away from zero.
  std::string to_string(int decimals = 2) const;

  // Rounded half away from zero to `places` decimals (0 to 4).
  Money rounded(int places) const;

  // amount x quantity: exact (a whole quantity adds no decimals).
  Money times(std::int64_t quantity) const;
  // amount x rate / 100, rounded once to `places` decimals.
  Money percent(Percent rate, int places = kPlaces) const;
  // amount x quantity x rate / 100, rounded once to `places` decimals.
  Money percent_of(std::int64_t quantity, Percent rate, int places = kPlaces) const;

  Money operator-() const;
  Money operator+(Money o) const;
  Money operator-(Money o) const;
  Money& operator+=(Money o) { return *this = *this + o; }
  Money& operator-=(Money o) { return *this = *this - o; }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// The one rounding to the paisa: half away from zero.
inline Money round_to_paisa(Money amount) { return amount.rounded(2); }

namespace money {
// numerator / denominator rounded to a whole number with halves to even, for
// the few figures a rule keeps so (a stock-in line's scheme percentage on the
// sale rate); callers scale the two to the unit they keep. Everything else
// rounds half away from zero. The denominator must not be 0.
__int128 divide_half_even(__int128 numerator, __int128 denominator);
}  // namespace money

// A percentage (discount, tax rate, commission, margin) to four decimals:
// a 64-bit count of ten-thousandths of a per cent. Not money.
class Percent {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Percent() = default;
  static constexpr Percent from_raw(std::int64_t ten_thousandths) { return Percent(ten_thousandths); }
  static Percent whole(std::int64_t percent);
  // As Money::parse and Money::from_double, to four decimals of a per cent.
  static std::optional<Percent> parse(std::string_view text);
  static std::optional<Percent> from_double(double value);

  constexpr std::int64_t raw() const { return units_; }
  constexpr bool is_zero() const { return units_ == 0; }
  std::string to_string(int decimals = 2) const;
  Percent rounded(int places) const;  // half away from zero, 0 to 4 places

  Percent operator+(Percent o) const;
  Percent operator-(Percent o) const;
  constexpr auto operator<=>(const Percent&) const = default;

 private:
  constexpr explicit Percent(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// part x 100 / whole, rounded once to `places` decimals of a per cent;
// nullopt when whole is zero.
std::optional<Percent> percent_ratio(Money part, Money whole, int places = 4);

}  // namespace pelm
