// The rules of an opening stock line; see opening_line_rules.h.
#include "opening_stock/opening_line_rules.h"

#include <array>

#include "core/shared/money_text.h"

namespace pelm::opening_stock {
namespace {

using core::leading_money;
using core::leading_percent;
using Wide = __int128;

// Works out the figures of an opening stock line: margin, MRP for tax, scheme percentage, next VAT
// rate, ledger accounts and cost. Some functions start from box texts and answer with text for a
// box, others take typed values. They share no changing state and need no order of calls; the
// regime and window kind come in as arguments. Amounts are scaled integers, and the 128-bit helper
// takes products that could outgrow 64 bits.
constexpr std::int64_t kHundredPercent = 100 * Percent::kScale;

// Takes hundredths of a percent: pct(1250) is 12.50 %.
Percent pct(std::int64_t hundredths) { return Percent::from_raw(hundredths * (Percent::kScale / 100)); }

// n / d rounded to a whole number, halves away from zero or to even.
Wide divide(Wide n, Wide d, bool halves_to_even) {
  // Moves the sign to n, so the remainder test below can work on magnitudes. d must not be zero.
  if (d < 0) n = -n, d = -d;
  const bool negative = n < 0;
  const Wide a = negative ? -n : n;
  Wide q = a / d;
  const Wide twice_rest = 2 * (a % d);
  // Doubling the remainder finds a half without fractions: 5 / 2 leaves q = 2 and a tie, giving 3
  // away from zero but 2 to even.
  if (twice_rest > d || (twice_rest == d && (!halves_to_even || q % 2 == 1))) ++q;
  return negative ? -q : q;
}

QString two_places(Money m) { return core::money_text(m, 2); }

}  // namespace

QString margin_label(const MarginBoxes& b) {
  const auto p = core::money_in(b.p_rate);
  const auto e = core::money_in(b.excise);
  // A discount still being typed counts by its leading number; otherwise a text that gives no
  // percentage makes the margin invalid.
  const auto d = b.disc_typed ? std::optional<Percent>(leading_percent(b.disc)) : core::percent_in(b.disc);
  const Money s = leading_money(b.s_rate1);
  if (!p || !e || !d || s.is_zero() || leading_money(b.p_rate).is_zero()) return kInvalidParameter;
  const Money unit_cost = *p - p->percent(*d) + *e;
  // Rate 80 less 10 % plus excise 2 costs 74; against a sale rate of 100 the margin is 26.00. A
  // zero sale rate has returned above, so the divisor is not zero.
  const auto margin = percent_ratio(s - unit_cost, s, 2);
  return margin ? core::percent_text(*margin, 2) : QString(kInvalidParameter);
}

Percent margin_value(const QString& label) { return leading_percent(label); }

std::optional<QString> mrp_for_tax(const QString& mrp_in, bool inclusive, const QString& vat, int vat_regime) {
  const Money in = leading_money(mrp_in);
  if (!inclusive) return two_places(in);
  const Percent rate = leading_percent(vat);
  if (rate.is_zero()) return two_places(in);
  // The rates each regime divides out of an inclusive MRP.
  const bool known = rate == pct(500) || rate == pct(1250) ||
                     (vat_regime != 2 && (rate == pct(400) || rate == pct(1350) || rate == pct(1400)));
  // An inclusive MRP at a rate the regime does not list gets no value, which differs from the
  // unchanged MRP returned for a zero rate.
  if (!known) return std::nullopt;
  // MRP-in x 100 / (100 + VAT), in paise, rounded once.
  const Wide paise = divide(static_cast<Wide>(in.raw()) * kHundredPercent,
                            static_cast<Wide>(kHundredPercent + rate.raw()) * (Money::kScale / 100), false);
  // For example, 112.50 at 12.50 % gives 100.00.
  return two_places(Money::from_paise(static_cast<std::int64_t>(paise)));
}

QString scheme_sale_percent(const QString& p_rate, const QString& disc, const QString& scheme_percent,
                            const QString& s_rate1) {
  const Money p = leading_money(p_rate);
  const Percent d = leading_percent(disc);
  const Percent sp = leading_percent(scheme_percent);
  const Money s = leading_money(s_rate1);
  // (P - P x D / 100) x SP / 100, kept to the ten-thousandth, halves to even.
  const Wide amount = divide(static_cast<Wide>(p.raw()) * (kHundredPercent - d.raw()) * sp.raw(),
                             static_cast<Wide>(kHundredPercent) * kHundredPercent, true);
  const Money per_unit = Money::from_raw(static_cast<std::int64_t>(amount));
  // Without a sale rate there is no base for a percentage, so the amount per unit is returned.
  // With rate 100, discount 10, scheme 5 and sale rate 90, the amount is 4.50 and the answer 5.00.
  if (s.is_zero()) return two_places(per_unit);
  const Wide percent = divide(amount * kHundredPercent, s.raw(), true);
  return core::percent_text(Percent::from_raw(static_cast<std::int64_t>(percent)), 2);
}

std::optional<QString> next_vat_rate(const QString& vat, int vat_regime, StockKind kind) {
  const Percent rate = leading_percent(vat);
  const bool zero = rate.is_zero();
  // Agent stock steps 0, 4, 12.50 and back to 0 whatever the regime.
  if (kind == StockKind::Agent) {
    if (zero) return "4.00";
    if (rate == pct(400)) return "12.50";
    if (rate == pct(1250)) return "0.00";
    return std::nullopt;
  }
  const bool low = rate == pct(400) || rate == pct(500);
  const bool high = rate == pct(1250) || rate == pct(1350);
  // Tested before regime 3, so a high rate steps to zero there too, while other rates in regime 3
  // have no next one.
  if (high) return "0.00";
  if (vat_regime == 3) return std::nullopt;
  if (zero) return vat_regime == 0 ? "4.00" : "5.00";
  if (low) return vat_regime == 1 ? "13.50" : "12.50";
  return std::nullopt;
}

bool vat_rate_allowed(Percent vat, int vat_regime, StockKind kind) {
  if (kind == StockKind::Agent || vat_regime != 3) return true;
  return vat.is_zero() || vat == pct(500) || vat == pct(1400);
}

BatchAccounts batch_accounts(Percent vat, StockKind kind) {
  // Fixed ledger codes: 2 and 3 the VAT sales of the low and high class,
  // 4 tax-free sales, 12 and 13 the output VAT of the two classes.
  const bool agent = kind == StockKind::Agent;
  const bool low = vat == pct(400) || (!agent && vat == pct(500));
  const bool high = vat == pct(1250) || (!agent && (vat == pct(1350) || vat == pct(1400)));
  if (low) return {12, 2};
  if (high) return {13, 3};
  if (vat.is_zero()) return {std::nullopt, 4};
  return {};
}

LineCost cost_opening_line(const LineCostInput& in) {
  LineCost c;
  c.basic = in.p_rate.times(in.qty).rounded(2);
  c.excise = in.excise.times(in.qty).rounded(2);
  c.sub_total = c.basic + c.excise;
  // The two discounts are added, not applied in turn: 10 and 5 take 15 % off.
  const Percent off = in.disc + in.scheme_disc;
  c.discount = in.p_rate.percent_of(in.qty, off, 2);
  const bool with_free = in.tax_type == 2 || in.tax_type == 4;
  const std::int64_t taxed_qty = with_free ? in.qty + in.free : in.qty;
  std::optional<Money> base;
  // The unit price is rounded before it meets the quantity. Rate 10.00 less 10 % is 9.00; type 2
  // with 10 bought and 2 free taxes 12 units, so the taxed value is 108.00.
  if (in.tax_type == 1 || in.tax_type == 2) base = in.p_rate.percent(Percent::whole(100) - off, 2);  // round(P - u)
  if (in.tax_type == 3 || in.tax_type == 4) base = in.mrp.rounded(2);
  // Tax types without a base leave the tax unset, and the total then counts it as zero.
  if (base) {
    c.tax_col_on = base->times(taxed_qty).rounded(2);
    c.tax = base->percent_of(taxed_qty, in.p_tax, 2);
  }
  c.total = c.sub_total - c.discount + c.tax.value_or(Money{});
  return c;
}

QString tax_rate_description(int tax_type, Percent p_tax) {
  static const std::array<const char*, 4> kOn = {" % ON TRP AND P.QTY", " % ON TRP AND P.QTY+P.FQTY",
                                                 " % ON MRP AND P.QTY", " % ON MRP AND P.QTY+P.FQTY"};
  if (tax_type < 1 || tax_type > 4) return {};
  return core::percent_text(p_tax, 2) + kOn[tax_type - 1];
}

}  // namespace pelm::opening_stock
