// The money type and percentages; see money.h.
#include "platform/money/money.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pelm {
namespace {

using Wide = __int128;

// The sums and products of two 64-bit counts fit in Wide, so callers compute first and check the
// range once, here.
std::int64_t narrow(Wide value) {
  if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
    throw MoneyOverflow();
  return static_cast<std::int64_t>(value);
}

Wide pow10(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Divides, a remainder of half the divisor or more going away from zero.
Wide divide_half_away(Wide value, Wide divisor) {
  // C++ division truncates toward zero, so a large enough remainder moves the quotient one step
  // outward. The direction comes from the operands because the quotient may be 0 and carry no
  // sign: -5 / 10 gives 0 with remainder 5, and then -1.
  Wide q = value / divisor;
  Wide r = value % divisor;
  if (r < 0) r = -r;
  if (r * 2 >= (divisor < 0 ? -divisor : divisor)) q += (value < 0) != (divisor < 0) ? -1 : 1;
  return q;
}

int clamp_places(int places) { return places < 0 ? 0 : places > 4 ? 4 : places; }

// Decimal text to a count of ten-thousandths, half away from zero past the
// fourth decimal.
std::optional<std::int64_t> parse_units(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto blank = [&](std::size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
  auto digit = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '9'; };
  while (i < n && blank(i)) ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Wide whole = 0;
  bool any_digit = false;
  for (; i < n && digit(i); ++i) {
    whole = whole * 10 + (text[i] - '0');
    // Checked after each digit, so however long the text is, whole cannot outgrow Wide, and the
    // later multiplication by 10000 still fits.
    if (whole > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    any_digit = true;
  }
  Wide frac = 0;  // five digits: four kept, the fifth rounds
  int frac_digits = 0;
  if (i < n && text[i] == '.') {
    for (++i; i < n && digit(i); ++i) {
      any_digit = true;
      if (frac_digits < 5) {
        frac = frac * 10 + (text[i] - '0');
        ++frac_digits;
      }  // later digits cannot change a half-away rounding at the fourth
    }
  }
  while (i < n && blank(i)) ++i;
  // Refuses text without a digit, such as "", "-" or ".", and leftovers after the number, as in
  // "12a" or "1,234".
  if (!any_digit || i != n) return std::nullopt;
  while (frac_digits < 5) frac *= 10, ++frac_digits;
  // The sign is applied after rounding, so negatives also round away from zero: "-2.67505" has
  // whole 2 and frac 67505, which gives 20000 + 6750 + 1 = 26751, then -26751.
  Wide units = whole * 10000 + frac / 10 + (frac % 10 >= 5 ? 1 : 0);
  if (negative) units = -units;
  if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
    return std::nullopt;
  return static_cast<std::int64_t>(units);
}

// A double to ten-thousandths through its 15-significant-digit decimal text.
std::optional<std::int64_t> double_units(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde±x = D * 10^(x - 14)
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  Wide digits = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
  // The loop stopped on the 'e', so p + 1 is the exponent. For 12.5 the digits are 125000000000000
  // and the exponent 1, so shift is -9 and the result 125000.
  const int shift = std::atoi(p + 1) - 10;  // in ten-thousandths: D * 10^(x - 10)
  Wide units;
  if (shift >= 0) {
    // Digits stay below 10^15, so a shift of 20 still fits in Wide. A larger one is far outside 64
    // bits anyway, since a nonzero double has at least 10^14 here.
    if (shift > 20) return std::nullopt;
    units = digits * pow10(shift);
  } else if (-shift > 16) {
    units = 0;  // below half a ten-thousandth
  } else {
    units = divide_half_away(digits, pow10(-shift));
  }
  if (negative) units = -units;
  if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
    return std::nullopt;
  return static_cast<std::int64_t>(units);
}

std::string units_to_string(std::int64_t units, int decimals) {
  decimals = clamp_places(decimals);
  // Rounds before the sign is chosen, so a small negative that rounds to zero prints without a
  // minus: -40 units at two decimals is "0.00".
  const Wide scaled = divide_half_away(units, pow10(4 - decimals));
  const Wide unit = pow10(decimals);
  const Wide mag = scaled < 0 ? -scaled : scaled;
  std::string out = (scaled < 0 ? "-" : "") + std::to_string(static_cast<std::uint64_t>(mag / unit));
  if (decimals > 0) {
    const std::string f = std::to_string(static_cast<std::uint64_t>(mag % unit));
    // The fraction needs its leading zeros back: 10500 units at two decimals scale to 105, which
    // splits into 1 and 5 and prints "1.05".
    out += "." + std::string(decimals - f.size(), '0') + f;
  }
  return out;
}

// value / divisor rounded half away from zero to `places` decimals of a
// ten-thousandths count.
std::int64_t round_quotient(Wide value, Wide divisor, int places) {
  // Folding the step into the divisor makes the division and the cut to `places` a single
  // rounding; multiplying back restores ten-thousandths.
  const Wide step = pow10(4 - clamp_places(places));
  return narrow(divide_half_away(value, divisor * step) * step);
}

}  // namespace

Money Money::from_paise(std::int64_t paise) { return Money(narrow(static_cast<Wide>(paise) * 100)); }
Money Money::from_rupees(std::int64_t rupees) { return Money(narrow(static_cast<Wide>(rupees) * kScale)); }

std::optional<Money> Money::parse(std::string_view text) {
  if (auto u = parse_units(text)) return Money(*u);
  return std::nullopt;
}

std::optional<Money> Money::from_double(double value) {
  if (auto u = double_units(value)) return Money(*u);
  return std::nullopt;
}

std::string Money::to_string(int decimals) const { return units_to_string(units_, decimals); }

Money Money::rounded(int places) const { return Money(round_quotient(units_, 1, places)); }

Money Money::times(std::int64_t quantity) const { return Money(narrow(static_cast<Wide>(units_) * quantity)); }

Money Money::percent(Percent rate, int places) const {
  // The divisor removes the rate's scale and the per cent. For 99.99 at 18% to two places, 999900
  // * 180000 / 100000000 is 1799.82, rounded to 1800 and multiplied by 100 to 180000 units, or
  // 18.00.
  return Money(round_quotient(static_cast<Wide>(units_) * rate.raw(), 100 * Percent::kScale, places));
}

Money Money::percent_of(std::int64_t quantity, Percent rate, int places) const {
  Wide product;
  // Amount times quantity fits in 128 bits, but a third 64-bit factor may not, so only this
  // multiplication is checked. The amount before the rate may exceed 64 bits as long as the result
  // fits.
  if (__builtin_mul_overflow(static_cast<Wide>(units_) * quantity, static_cast<Wide>(rate.raw()), &product))
    throw MoneyOverflow();
  return Money(round_quotient(product, 100 * Percent::kScale, places));
}

// Widened first because the lowest 64-bit value has no positive counterpart; it throws
// MoneyOverflow, and so does abs().
Money Money::operator-() const { return Money(narrow(-static_cast<Wide>(units_))); }
Money Money::operator+(Money o) const { return Money(narrow(static_cast<Wide>(units_) + o.units_)); }
Money Money::operator-(Money o) const { return Money(narrow(static_cast<Wide>(units_) - o.units_)); }

std::optional<Percent> percent_ratio(Money part, Money whole, int places) {
  if (whole.is_zero()) return std::nullopt;
  const Wide step = pow10(4 - clamp_places(places));
  // One part of three at two places: 10000 * 1000000 / (30000 * 100) rounds to 3333, and times 100
  // is 333300, or 33.33 per cent.
  const Wide units = divide_half_away(static_cast<Wide>(part.raw()) * 100 * Percent::kScale, whole.raw() * step) * step;
  if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
    throw MoneyOverflow();
  return Percent::from_raw(static_cast<std::int64_t>(units));
}

Percent Percent::whole(std::int64_t percent) { return Percent(narrow(static_cast<Wide>(percent) * kScale)); }

std::optional<Percent> Percent::parse(std::string_view text) {
  if (auto u = parse_units(text)) return Percent(*u);
  return std::nullopt;
}

std::optional<Percent> Percent::from_double(double value) {
  if (auto u = double_units(value)) return Percent(*u);
  return std::nullopt;
}

Percent Percent::rounded(int places) const { return Percent(round_quotient(units_, 1, places)); }

std::string Percent::to_string(int decimals) const { return units_to_string(units_, decimals); }

Percent Percent::operator+(Percent o) const { return Percent(narrow(static_cast<Wide>(units_) + o.units_)); }
Percent Percent::operator-(Percent o) const { return Percent(narrow(static_cast<Wide>(units_) - o.units_)); }

namespace money {

__int128 divide_half_even(__int128 n, __int128 d) {
  // Moves the sign into n, so the tie test sees a non-negative quotient and a plain odd check
  // works: 5 / 2 gives 2, 7 / 2 gives 4 and -5 / 2 gives -2.
  if (d < 0) n = -n, d = -d;
  const bool negative = n < 0;
  const __int128 a = negative ? -n : n;
  __int128 q = a / d;
  const __int128 twice_rest = 2 * (a % d);
  if (twice_rest > d || (twice_rest == d && q % 2 == 1)) ++q;
  return negative ? -q : q;
}

}  // namespace money

}  // namespace pelm
