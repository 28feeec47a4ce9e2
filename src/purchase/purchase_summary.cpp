// The summary figures of purchase lines; see purchase_summary.h.
#include "purchase/purchase_summary.h"

#include "stock_in/stock_in_pick.h"

namespace pelm::purchase {
namespace {

Percent pct(std::int64_t hundredths) { return Percent::from_raw(hundredths * (Percent::kScale / 100)); }

std::optional<RateRow> row_of(Percent ptax) {
  if (ptax == pct(400)) return kRate4;
  if (ptax == pct(500)) return kRate5;
  if (ptax == pct(1250)) return kRate12;
  if (ptax == pct(1350) || ptax == pct(1400)) return kRate14;
  if (ptax.is_zero()) return kRate0;
  return std::nullopt;
}

}  // namespace

LineSummary line_summary(const PurchaseLine& l, PurchaseKind kind) {
  LineSummary s;
  // Per unit, to four decimals: the scheme discount s on the rate, then the
  // trade discount d on what the scheme leaves. The two add up, with the
  // excise and the tax, to the line's TOTAL.
  const Money scheme_unit = l.rate.percent(l.scheme_disc);
  const Money trade_unit = (l.rate - scheme_unit).percent(l.disc);
  s.basic = round_to_paisa(l.rate.times(l.qty));
  s.excise = round_to_paisa(l.excise.times(l.qty));
  s.sub_total = s.basic + s.excise;
  s.scheme_discount = round_to_paisa(scheme_unit.times(l.qty));
  s.discount = round_to_paisa(trade_unit.times(l.qty));
  static const char* kOn[] = {" % ON TRP AND P.QTY", " % ON TRP AND P.QTY+P.FQTY", " % ON MRP AND P.QTY",
                              " % ON MRP AND P.QTY+P.FQTY"};
  std::optional<Money> base;
  switch (l.tax_type) {
    case 1: {
      // The agent window's costing leaves the excise out of this base.
      const Money unit = l.rate - trade_unit - scheme_unit + (kind == PurchaseKind::Own ? l.excise : Money());
      base = unit.times(l.qty);
      break;
    }
    case 2: base = (l.rate - trade_unit - scheme_unit).times(l.qty + l.free); break;
    case 3: base = l.mrp.times(l.qty); break;
    case 4: base = l.mrp.times(l.qty + l.free); break;
    default: break;
  }
  if (base) {
    s.tax_col_on = round_to_paisa(*base);
    s.tax = base->percent(l.ptax, 2);
    s.tax_description = stock_in::shortest(l.ptax) + kOn[l.tax_type - 1];
  }
  s.total = s.sub_total - s.discount - s.scheme_discount + s.tax.value_or(Money());
  if (kind == PurchaseKind::Own) {
    // Margin on cost: cost = P.RATE - P.RATE x DISC / 100 + excise, kept to
    // four decimals, as the sale rate's margin over what the unit cost.
    const Money cost = l.rate - l.rate.percent(l.disc) + l.excise;
    s.profit = percent_ratio(l.s_rate1 - cost, cost, 2);
  }
  return s;
}

RateSummary rate_summary(const std::vector<PurchaseLine>& lines) {
  struct Sums {
    Money pur, disc, sch, tco, vat;
  };
  std::array<Sums, kRateRowCount> sums{};
  for (const PurchaseLine& l : lines) {
    if (l.tax_type < 1 || l.tax_type > 4) continue;
    const auto row = row_of(l.ptax);
    if (!row) continue;
    const std::int64_t q = l.qty, qf = l.qty + l.free;
    const Money gross = l.rate.times(q);
    const Money disc = gross.percent(l.disc);
    const Money sch = (gross - disc).percent(l.scheme_disc);
    Sums& s = sums[*row];
    s.pur += gross;
    s.disc += disc;
    s.sch += sch;
    if (*row == kRate0) continue;
    // The grid takes the discounts on the paid quantity only; tax type 2
    // levies the VAT on paid and free quantity at the full rate less them.
    Money tco, vat_base;
    switch (l.tax_type) {
      case 1: tco = gross - disc - sch, vat_base = tco; break;
      case 2: tco = gross - disc - sch, vat_base = l.rate.times(qf) - disc - sch; break;
      case 3: tco = l.mrp.times(q), vat_base = tco; break;
      case 4: tco = l.mrp.times(qf), vat_base = tco; break;
    }
    if (*row == kRate4 || l.tax_type > 2) s.tco += tco;
    s.vat += vat_base.percent(l.ptax);
  }
  RateSummary out;
  for (int r = 0; r < kRateRowCount; ++r) {
    const Sums& s = sums[r];
    auto& row = out.rows[r];
    row[kPurAmount] = round_to_paisa(s.pur);
    row[kRateDisc] = round_to_paisa(s.disc);
    row[kSchDisc] = round_to_paisa(s.sch);
    const Money acc = round_to_paisa(s.pur - s.disc - s.sch);
    row[kAccValue] = acc;
    if (r == kRate0) {
      row[kRateTotal] = acc;
    } else {
      row[kTco] = round_to_paisa(s.tco);
      row[kIpVat] = round_to_paisa(s.vat);
      row[kRateTotal] = round_to_paisa(s.pur - s.disc - s.sch + s.vat);
    }
    for (int c = 0; c < kRateColumnCount; ++c) out.total[c] += row[c].value_or(Money());
  }
  return out;
}

const char* high_rate_heading(int vat_regime) {
  if (vat_regime == 1) return "13.5 %";
  if (vat_regime == 3) return "14 %";
  return "";
}

}  // namespace pelm::purchase
