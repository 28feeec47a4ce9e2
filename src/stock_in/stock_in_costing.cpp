#include "stock_in/stock_in_costing.h"

#include <cctype>

namespace pelm::stock_in {

namespace {

using i128 = __int128;

// n / d rounded half away from zero (d > 0).
i128 round_div(i128 n, i128 d) {
  const i128 q = n / d;
  const i128 r = n % d;
  if (r == 0) return q;
  const i128 twice = (r < 0 ? -r : r) * 2;
  if (twice >= d) return n < 0 ? q - 1 : q + 1;
  return q;
}

constexpr i128 kE = 1000000000000;  // money raw (1e-4) to the costing unit (1e-16 rupee)
constexpr i128 kPaisaInE = i128(100000000000000);  // 1e14 costing units to the paisa

Money paise(i128 n, i128 per_paisa) { return Money::from_paise(static_cast<std::int64_t>(round_div(n, per_paisa))); }

}  // namespace

StockInLineCost cost_stock_in_line(const StockInLineInput& in) {
  StockInLineCost out;
  const i128 rate = i128(in.rate.raw()) * kE;
  const i128 excise = i128(in.excise.raw()) * kE;
  const i128 mrp = i128(in.mrp.raw()) * kE;
  // Scheme discount per unit s = rate x sch / 100; discount per unit
  // d = (rate - s) x disc / 100 + s: the trade discount applies after the
  // scheme. Both exact in the costing unit.
  const i128 s = i128(in.rate.raw()) * in.scheme.raw() * 1000000;
  const i128 d = i128(in.rate.raw()) * (1000000 - in.scheme.raw()) * in.disc.raw() + s;
  out.basic = paise(rate * in.qty, kPaisaInE);
  out.excise = paise(excise * in.qty, kPaisaInE);
  out.sub_total = out.basic + out.excise;  // from the cells as shown
  out.discount = paise(d * in.qty, kPaisaInE);
  i128 base = 0;
  std::int64_t units = 0;
  switch (in.tax_type) {
    case 1: base = rate + (in.excise_in_trp_base ? excise : 0) - d, units = in.qty; break;
    case 2: base = rate - d, units = in.qty + in.free; break;
    case 3: base = mrp, units = in.qty; break;
    case 4: base = mrp, units = in.qty + in.free; break;
    default: break;
  }
  if (in.tax_type >= 1 && in.tax_type <= 4) {
    out.tax_col_on = paise(base * units, kPaisaInE);
    // base x ptax / 100: the percentage's raw unit and the /100 add 10^6.
    out.tax = paise(base * in.ptax.raw() * units, kPaisaInE * 1000000);
  }
  out.total = out.sub_total - out.discount + out.tax.value_or(Money());
  return out;
}

std::optional<Money> derive_mrp_for_tax(Money mrp_in, bool inclusive, Percent vat, int vat_regime) {
  if (!inclusive) return mrp_in.rounded(2);
  const auto is = [&](const char* rate) { return vat == Percent::parse(rate).value(); };
  bool known = is("0") || is("5") || is("12.5");
  if (vat_regime != 2) known = known || is("4") || is("13.5") || is("14");
  if (!known) return std::nullopt;
  // mrp_in / (1 + vat / 100), exact, then to the paisa.
  return paise(i128(mrp_in.raw()) * 1000000, (i128(1000000) + vat.raw()) * 100);
}

std::optional<std::string> next_vat_rate(Percent vat, int vat_regime, bool agent) {
  const auto is = [&](const char* rate) { return vat == Percent::parse(rate).value(); };
  if (agent) vat_regime = 0;
  const char* low = vat_regime == 0 ? "4.00" : "5.00";
  const char* high = vat_regime == 0 ? "12.50" : vat_regime == 1 ? "13.50" : vat_regime == 2 ? "12.50" : "14.00";
  if (is("0")) return std::string(low);
  if (agent) {
    if (is("4")) return std::string(high);
    if (is("12.5")) return std::string("0.00");
    return std::nullopt;
  }
  if (is("4") || is("5")) return vat_regime == 3 && is("4") ? std::nullopt : std::optional<std::string>(high);
  if (is("12.5") || is("13.5")) return std::string("0.00");
  if (vat_regime == 3 && is("14")) return std::string("0.00");
  return std::nullopt;
}

std::optional<Percent> live_margin(Money rate, Percent disc, Money excise, Money rate1) {
  if (rate.is_zero() || rate1.is_zero()) return std::nullopt;
  // In units of 1e-10 rupee: landing = rate - rate x disc / 100 + excise.
  const i128 landing = i128(rate.raw()) * (1000000 - disc.raw()) + i128(excise.raw()) * 1000000;
  const i128 r1 = i128(rate1.raw()) * 1000000;
  const i128 hundredths = round_div((r1 - landing) * 10000, r1);
  return Percent::from_raw(static_cast<std::int64_t>(hundredths * 100));
}

std::string margin_text(const std::optional<Percent>& margin) {
  return margin ? margin->to_string(2) : kInvalidParameterText;
}

bool margin_not_begun(Money rate, Money rate1) { return rate.is_zero() && rate1.is_zero(); }

Percent sale_scheme_percent(Money rate, Percent scheme, Money rate1) {
  if (rate1.is_zero()) return Percent();
  // To four places first, then shown to two.
  const i128 raw = round_div(i128(rate.raw()) * scheme.raw(), rate1.raw() < 0 ? -i128(rate1.raw()) : rate1.raw());
  const auto p = Percent::from_raw(static_cast<std::int64_t>(rate1.raw() < 0 ? -raw : raw));
  return p.rounded(2);
}

namespace {

// The number a text starts with, as decimal text: leading blanks skipped,
// an optional sign, digits with an optional decimal point; "0" when the
// text starts with none.
std::string leading_number(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string out;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) out += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) out += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    std::string frac = ".";
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) frac += text[i++], digits = true;
    if (frac.size() > 1) out += frac;
  }
  if (!digits) return "0";
  return out;
}

}  // namespace

Money leading_money(const std::string& text) { return Money::parse(leading_number(text)).value_or(Money()); }
Percent leading_percent(const std::string& text) { return Percent::parse(leading_number(text)).value_or(Percent()); }
std::int64_t leading_whole(const std::string& text) {
  return leading_money(text).rounded(0).raw() / Money::kScale;
}

bool is_number(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  t = t.substr(i);
  if (t.empty()) return false;
  return Money::parse(t).has_value();
}

}  // namespace pelm::stock_in
