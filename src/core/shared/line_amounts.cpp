// Line amounts and the currency type; see line_amounts.h.
#include "core/shared/line_amounts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pelm::core {
namespace {

// Divides by a power of ten, a remainder of half or more going away from zero.
std::int64_t divide_half_away(std::int64_t value, std::int64_t divisor) {
  std::int64_t q = value / divisor;
  std::int64_t r = value % divisor;
  if (std::llabs(r) * 2 >= divisor) q += (value < 0 ? -1 : 1);
  return q;
}

std::int64_t pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

Currency Currency::from_double(double value) {
  // nearbyint in the default rounding mode sends a tie to the even digit.
  return Currency(static_cast<std::int64_t>(std::nearbyint(value * kScale)));
}

std::optional<Currency> Currency::parse(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t whole = 0;
  std::int64_t frac = 0;  // up to five digits: four kept, the fifth rounds
  int frac_digits = 0;
  bool any_digit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (whole > (std::numeric_limits<std::int64_t>::max() / kScale) / 10) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      any_digit = true;
      if (frac_digits < 5) {
        frac = frac * 10 + (text[i] - '0');
        ++frac_digits;
      }  // digits after the fifth cannot change a half-away rounding
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (!any_digit || i != text.size()) return std::nullopt;
  while (frac_digits < 5) { frac *= 10; ++frac_digits; }
  std::int64_t units = whole * kScale + frac / 10;
  if (frac % 10 >= 5) ++units;  // half away from zero (the sign is applied after)
  return Currency(negative ? -units : units);
}

std::string Currency::to_string(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  std::int64_t scaled = divide_half_away(units_, pow10(4 - decimals));
  std::int64_t unit = pow10(decimals);
  std::uint64_t mag = scaled < 0 ? static_cast<std::uint64_t>(-scaled) : static_cast<std::uint64_t>(scaled);
  std::string out = (scaled < 0 ? "-" : "") + std::to_string(mag / unit);
  if (decimals > 0) {
    std::string f = std::to_string(mag % unit);
    out += "." + std::string(decimals - f.size(), '0') + f;
  }
  return out;
}

Currency round_to_paisa(Currency amount) {
  return Currency::from_raw(divide_half_away(amount.raw(), 100) * 100);
}

Currency round_to_paisa(double value) {
  if (!std::isfinite(value) || value == 0) return {};
  // 15 significant digits: d.dddddddddddddde±x, read as D * 10^(x - 14).
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const char* p = buf;
  bool negative = *p == '-';
  if (negative) ++p;
  std::int64_t digits = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
  int exponent = std::atoi(p + 1);
  // In paise: D * 10^(x - 12).
  int shift = exponent - 12;
  std::int64_t paise;
  if (shift >= 0) {
    paise = digits * pow10(shift);  // amounts of this program are far below overflow
  } else if (-shift > 15) {
    paise = 0;
  } else {
    paise = divide_half_away(digits, pow10(-shift));
  }
  return Currency::from_paise(negative ? -paise : paise);
}

bool is_low_vat_class(double tax_rate) { return tax_rate == 4 || tax_rate == 5; }
bool is_high_vat_class(double tax_rate) { return tax_rate == 12.5 || tax_rate == 13.5 || tax_rate == 14; }

Currency net_unit_rate(const LineInput& l) {
  return Currency::from_double(l.rate - l.rate * 0.01 * (l.disc1 + l.disc2));
}

double discounted_amount(const LineInput& l) { return (l.rate - l.rate * 0.01 * (l.disc1 + l.disc2)) * l.sqty; }
double discounted_value(const LineInput& l) { return discounted_amount(l); }

Currency discounted_amount_cur(const LineInput& l) {
  return Currency::from_double(net_unit_rate(l).to_double() * l.sqty);
}

Currency line_taxable_amount(const LineInput& l, int tax_type, double tax_rate) {
  const double n = net_unit_rate(l).to_double();
  const bool low = is_low_vat_class(tax_rate);
  const bool high = is_high_vat_class(tax_rate);
  switch (static_cast<SaleTaxType>(tax_type)) {
    case SaleTaxType::TrpOnSaleQty:
    case SaleTaxType::CstBilling:
      return round_to_paisa(n * l.sqty);
    case SaleTaxType::TrpOnSaleAndFreeQty:
      if (low) return round_to_paisa(n * (l.sqty + l.fqty));
      if (high) return round_to_paisa(n * l.sqty);
      return {};
    case SaleTaxType::MrpOnSaleQty:
      if (low) return Currency::from_double(l.mrp * l.sqty);
      if (high) return round_to_paisa(n * l.sqty);
      return {};
    case SaleTaxType::MrpOnSaleAndFreeQty:
      if (low) return Currency::from_double(l.mrp * (l.sqty + l.fqty));
      if (high) return round_to_paisa(n * l.sqty);
      return {};
    case SaleTaxType::Undefined:
      return {};
  }
  return {};
}

}  // namespace pelm::core
