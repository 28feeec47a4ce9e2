// The rules of a stock-in line as it is typed; see line_rules.h.
#include "stock_in/line_rules.h"

#include <array>

#include "core/shared/money_text.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::stock_in {
namespace {

using core::leading_money;
using core::leading_percent;
using Wide = __int128;

// One hundred percent in raw units, the divisor that takes a raw percent factor back out of a
// product.
constexpr std::int64_t kHundredPercent = 100 * Percent::kScale;

// Takes hundredths of a percent, so a rate such as 12.5 % is written exactly as 1250.
Percent pct(std::int64_t hundredths) { return Percent::from_raw(hundredths * (Percent::kScale / 100)); }

QString two_places(Money m) { return core::money_text(m, 2); }

}  // namespace

// Empty until margin_not_begun() lets go; after that, either the margin or kInvalidParameterText,
// so a box that does not parse shows as text and not as a margin of zero.
QString margin_label(const MarginBoxes& b) {
  if (margin_not_begun(leading_money(b.p_rate), leading_money(b.s_rate1))) return {};
  // The purchase line's margin, once the boxes read as numbers.
  const auto p = core::money_in(b.p_rate);
  const auto e = core::money_in(b.excise);
  // A typed discount goes through leading_percent() and so never leads to the invalid text; one
  // that was not typed can.
  const auto d = b.disc_typed ? std::optional<Percent>(leading_percent(b.disc)) : core::percent_in(b.disc);
  if (!p || !e || !d) return kInvalidParameterText;
  return core::qtext(margin_text(live_margin(*p, *d, *e, leading_money(b.s_rate1))));
}

Percent margin_value(const QString& label) { return leading_percent(label); }

std::optional<QString> mrp_for_tax(const QString& mrp_in, bool inclusive, const QString& vat, int vat_regime) {
  // The purchase line's rule: the regime's rates divided out of an inclusive MRP.
  const auto mrp = derive_mrp_for_tax(leading_money(mrp_in), inclusive, leading_percent(vat), vat_regime);
  if (!mrp) return std::nullopt;
  return two_places(*mrp);
}

// The answer has two meanings: with a sale rate it is the scheme amount as a percent of that rate,
// without one the amount per unit itself. P 100, D 10 and SP 5 give 4.50; with a sale rate of 120
// the result is 3.75.
QString scheme_sale_percent(const QString& p_rate, const QString& disc, const QString& scheme_percent,
                            const QString& s_rate1) {
  const Money p = leading_money(p_rate);
  const Percent d = leading_percent(disc);
  const Percent sp = leading_percent(scheme_percent);
  const Money s = leading_money(s_rate1);
  // (P - P x D / 100) x SP / 100, kept to the ten-thousandth, halves to even.
  const Wide amount = money::divide_half_even(static_cast<Wide>(p.raw()) * (kHundredPercent - d.raw()) * sp.raw(),
                                       static_cast<Wide>(kHundredPercent) * kHundredPercent);
  const Money per_unit = Money::from_raw(static_cast<std::int64_t>(amount));
  // This test also keeps the division below from dividing by zero.
  if (s.is_zero()) return two_places(per_unit);
  // Raw money cancels against raw money, which leaves a raw percent. The wide type holds the
  // product before it is divided.
  const Wide percent = money::divide_half_even(amount * kHundredPercent, s.raw());
  return core::percent_text(Percent::from_raw(static_cast<std::int64_t>(percent)), 2);
}

std::optional<QString> next_vat_rate(const QString& vat, int vat_regime, Trade kind) {
  const Percent rate = leading_percent(vat);
  // Regime 3 (rates 5 and 14) steps nothing in the own window but the old
  // high rates down to 0; every other case steps as the purchase line does.
  if (kind == Trade::Own && vat_regime == 3) {
    if (rate == pct(1250) || rate == pct(1350)) return "0.00";
    return std::nullopt;
  }
  // The bool argument picks the overload declared elsewhere, so this is no recursion.
  const auto next = next_vat_rate(rate, vat_regime, kind == Trade::Agent);
  if (!next) return std::nullopt;
  return core::qtext(*next);
}

// Only own stock under regime 3 is restricted. The 12.5 and 13.5 % refused here are the rates
// next_vat_rate() steps down to 0.
bool vat_rate_allowed(Percent vat, int vat_regime, Trade kind) {
  if (kind == Trade::Agent || vat_regime != 3) return true;
  return vat.is_zero() || vat == pct(500) || vat == pct(1400);
}

// Each amount is rounded to two places before it is added, so the total agrees with its parts.
// Rate 100, quantity 10, free 2, excise 1, discounts 5 and 5, tax type 2 at 5 %: basic 1000,
// excise 10, discount 100, tax 54 on 1080, total 964.
LineCost cost_opening_line(const LineCostInput& in) {
  LineCost c;
  c.basic = in.p_rate.times(in.qty).rounded(2);
  c.excise = in.excise.times(in.qty).rounded(2);
  c.sub_total = c.basic + c.excise;
  const Percent off = in.disc + in.scheme_disc;
  c.discount = in.p_rate.percent_of(in.qty, off, 2);
  // Types 2 and 4 tax the free quantity too, though it adds nothing to the basic amount.
  const bool with_free = in.tax_type == 2 || in.tax_type == 4;
  const std::int64_t taxed_qty = with_free ? in.qty + in.free : in.qty;
  std::optional<Money> base;
  if (in.tax_type == 1 || in.tax_type == 2) base = in.p_rate.percent(Percent::whole(100) - off, 2);  // round(P - u)
  // The discounts do not lower an MRP base.
  if (in.tax_type == 3 || in.tax_type == 4) base = in.mrp.rounded(2);
  // With a tax type outside 1 to 4 both tax fields stay unset, and the total counts the tax as
  // zero.
  if (base) {
    c.tax_col_on = base->times(taxed_qty).rounded(2);
    c.tax = base->percent_of(taxed_qty, in.p_tax, 2);
  }
  c.total = c.sub_total - c.discount + c.tax.value_or(Money{});
  return c;
}

// Quantities are tested before any arithmetic; the amounts are computed and checked inside
// without_overflow().
std::optional<LineCost> guarded_opening_cost(const LineCostInput& in) {
  if (in.qty > document::kLargestQuantity || in.free > document::kLargestQuantity) return std::nullopt;
  return document::without_overflow([&] {
    LineCost c = cost_opening_line(in);
    document::require_storable({c.basic, c.excise, c.sub_total, c.discount, c.tax.value_or(Money{}),
                                c.tax_col_on.value_or(Money{}), c.total});
    return c;
  });
}

// Meant for a line guarded_opening_cost() has refused: it repeats the quantity tests in the same
// order and names the rate box otherwise, without testing the amounts.
const char* oversized_box(const LineCostInput& in) {
  if (in.qty > document::kLargestQuantity) return "txt_p_qty";
  if (in.free > document::kLargestQuantity) return "txt_p_fqty";
  return "txt_p_rate";
}

QString tax_rate_description(int tax_type, Percent p_tax) {
  // Ordered by tax type; the wording must match the base and quantity cost_opening_line() uses.
  static const std::array<const char*, 4> kOn = {" % ON TRP AND P.QTY", " % ON TRP AND P.QTY+P.FQTY",
                                                 " % ON MRP AND P.QTY", " % ON MRP AND P.QTY+P.FQTY"};
  if (tax_type < 1 || tax_type > 4) return {};
  return core::percent_text(p_tax, 2) + kOn[tax_type - 1];
}

// Column 0 widens all nine columns whatever their present width, 1 to 9 toggles that one, and any
// other number changes nothing.
std::vector<std::pair<int, int>> toggled_batch_widths(int column, const std::function<int(int)>& width_of) {
  struct Toggle {
    int wide, threshold;
  };
  // Entry 0 is column 1. Each threshold lies between kNarrow and the wide width, or the toggle
  // would stick: column 1 at 1400 goes to 250, and at 250 back to 1400.
  static constexpr std::array<Toggle, 9> kToggles = {{{1400, 1001}, {1000, 901}, {800, 701}, {800, 701}, {800, 701},
                                                       {1100, 901}, {800, 701}, {800, 701}, {1500, 901}}};
  constexpr int kNarrow = 250;
  std::vector<std::pair<int, int>> out;
  if (column == 0) {
    for (int c = 1; c <= 9; ++c) out.emplace_back(c, kToggles[c - 1].wide);
  } else if (column >= 1 && column <= 9) {
    const Toggle& t = kToggles[column - 1];
    out.emplace_back(column, width_of(column) >= t.threshold ? kNarrow : t.wide);
  }
  return out;
}

}  // namespace pelm::stock_in
