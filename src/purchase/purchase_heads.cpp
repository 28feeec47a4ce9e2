/*
 * Adds up the typed heads of a bill, finds the first head that stops it from being saved, and
 * sorts line figures into VAT classes. The total and the refusal walk the heads in enum order and
 * share one test of which heads a kind has, so a head left out of the total is not refused either.
 * The class totals work from the lines alone and never touch the heads.
 */
#include "purchase/purchase_heads.h"

namespace pelm::purchase {

const char* head_box(Head head) {
  switch (head) {
    case Head::Pur4Old: return "txt_pur_4old";
    case Head::Vat4Old: return "txt_vat_4old";
    case Head::Pur4: return "txt_pur_4";
    case Head::Vat4: return "txt_vat_4";
    case Head::Pur12: return "txt_pur_12";
    case Head::Vat12: return "txt_vat_12";
    case Head::Pur0: return "txt_pur_0";
    case Head::PurIs: return "txt_pur_is";
    case Head::Cst: return "txt_cst";
    case Head::Round: return "txt_round";
    case Head::Debit: return "txt_debit";
    case Head::Credit: return "txt_credit";
    case Head::Count: break;
  }
  return "";
}

namespace {
// Agent bills ignore the two old heads even when they hold an amount.
bool counts(Head h, PurchaseKind kind) {
  return kind == PurchaseKind::Own || (h != Head::Pur4Old && h != Head::Vat4Old);
}
}  // namespace

Money purchase_total(const PurchaseHeads& heads, PurchaseKind kind) {
  Money total;
  for (int i = 0; i < kHeadCount; ++i) {
    const auto h = static_cast<Head>(i);
    if (!counts(h, kind)) continue;
    // Purchases 1000, VAT 50, round-off -0.40 and deductions 20 give 1029.60.
    if (h == Head::Debit) total -= heads[h];
    else total += heads[h];
  }
  return round_to_paisa(total);
}

std::optional<HeadRefusal> refused_head(const PurchaseHeads& heads, PurchaseKind kind) {
  // A negative head would count in TOTAL while no day-book row carries it:
  // the bill's postings would not add up to its open item.
  for (int i = 0; i < kHeadCount; ++i) {
    const auto h = static_cast<Head>(i);
    if (counts(h, kind) && h != Head::Round && heads[h].is_negative()) return HeadRefusal{head_box(h), "INVALID VALUE"};
  }
  // An account is demanded only for an amount above 0, and deductions are tested before additions.
  if (heads[Head::Debit] > Money() && heads.debit_act <= 0)
    return HeadRefusal{"combo_debit", "SELECT ACCOUNT FOR DEDUCTIONS."};
  if (heads[Head::Credit] > Money() && heads.credit_act <= 0)
    return HeadRefusal{"combo_credit", "SELECT ACCOUNT FOR ADDITIONS."};
  return std::nullopt;
}

ClassTotals total_by_vat_class(const std::vector<ClassLine>& lines) {
  ClassTotals t;
  // Rates are compared as Percent values, not as text.
  const auto is = [](Percent p, const char* r) { return p == Percent::parse(r).value(); };
  for (const auto& l : lines) {
    ClassTotals::Taxed* c = nullptr;
    if (is(l.vat, "4") || is(l.vat, "5")) c = &t.low;
    else if (is(l.vat, "12.5") || is(l.vat, "13.5") || is(l.vat, "14")) c = &t.high;
    // A line at a rate outside both groups and not 0, such as 18, enters no total.
    if (c) {
      c->purchases += l.basic + l.excise;
      c->vat += l.tax;
      c->discount += l.discount;
      c->tax_col_on += l.tax_col_on;
      // For tax types 3 and 4 the same amount is also gathered as the class's MRP total.
      if (l.tax_type == 3 || l.tax_type == 4) c->mrp_total += l.tax_col_on;
    } else if (l.vat.is_zero()) {
      t.zero_purchases += l.basic + l.excise;
      t.zero_discount += l.discount;
    }
  }
  return t;
}

}  // namespace pelm::purchase
