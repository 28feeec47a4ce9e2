// The lines of a credit note; see credit_note_lines.h.
#include "credit_notes/credit_note_lines.h"

#include "core/shared/notice.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_saving.h"
#include "document/document_checks.h"
#include "document/line_store.h"
#include "platform/money/money_sql.h"
#include "stock_in/batch_accounts.h"
#include "stock_in/line_rules.h"
#include "stock_in/sold_stock.h"

namespace pelm::credit_notes {
namespace {

using core::std_text;

// Takes the rate in hundredths of a percent, so pct(1250) is 12.5 % and, at a scale of 10000, a
// raw 125000. The class tests compare rates built here for exact equality.
Percent pct(std::int64_t hundredths) { return Percent::from_raw(hundredths * (Percent::kScale / 100)); }

// num / den in paise, half away from zero (den > 0).
Money paise_of(__int128 num, __int128 den) {
  // The sign is taken off first because integer division truncates toward zero; halves then round
  // the same way on both sides. With den 2, num 5 gives 3 and num -5 gives -3.
  const bool negative = num < 0;
  if (negative) num = -num;
  __int128 q = num / den;
  if ((num % den) * 2 >= den) ++q;
  return Money::from_paise(static_cast<std::int64_t>(negative ? -q : q));
}

constexpr const char* kAddFailureText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
constexpr const char* kChangeFailureText = "DATA CAN NOT BE UPDATE. RETRY.";
constexpr int kStoreAttempts = 25;

// ADD, MODIFY and DELETE ROW share this policy, so all three work with the same attempt limit and
// failure texts.
document::LineStorePolicy store_policy() {
  return document::lot_store(kStoreAttempts, kAddFailureText, kChangeFailureText);
}

// The columns ADD and MODIFY write.
document::LineValues line_values(const NoteLine& l, Trade trade, int user) {
  // Customer and note number are left out on purpose: add_note_line sets them on top, and a MODIFY
  // does not write them. p_excise is written as zero whatever the line holds.
  document::LineValues v;
  v.set("mcode", l.mcode).set("p_sqty", l.qty).set("p_fqty", l.free);
  v.set("exp_dt", l.expiry).set("batch", std_text(l.batch.trimmed()));
  v.set("p_rate", l.rate).set("s_rate1", l.s_rate1).set("s_rate2", l.s_rate2);
  v.set("mrp", l.mrp).set("mrp_in", l.mrp_in).set("incl", l.inclusive ? 1 : 0);
  v.set("scheme", std_text(l.scheme.trimmed()));
  v.set("op", kReturnLotKind).set("userid", user);
  v.set("p_tax", l.p_tax).set("p_excise", Money()).set("disc", l.disc).set("tax_rate", l.vat);
  const stock_in::BatchAccounts accounts = stock_in::batch_accounts(l.vat, trade);
  // An account that batch_accounts does not name for this rate and trade is left out of the values
  // rather than written as 0.
  if (accounts.tax_act) v.set("tax_act", *accounts.tax_act);
  if (accounts.sale_act) v.set("sale_act", *accounts.sale_act);
  // A blank narration is stored as "-"; stored_line_of turns it back into an empty text, so the
  // two must change together.
  const QString tag = l.note.trimmed();
  v.set("tag", std_text(tag.isEmpty() ? QString("-") : tag));
  v.set("tax_type", l.tax_type).set("stk_status", l.stk_status);
  v.set("schm_disc", l.scheme_disc).set("schm_s_percent", l.scheme_sale_percent);
  v.set("rak_id", l.rack).set("checked", l.checked ? 1 : 0);
  return v;
}

// The lot is the user's unsaved credit-note line.
void require_held(const pqxx::row& lot, int user) {
  // All three must match: the lot is an unsaved credit-note line, this user holds it, and it is a
  // return lot. Otherwise the line counts as gone, for example once the note was saved.
  if (lot["unsaved"].as<int>() != kUnsavedKind || lot["modify"].as<int>() != user || lot["op"].as<int>() != kReturnLotKind)
    throw document::LineRefused(document::kLineGoneTitle, document::kLineGoneText);
}

}  // namespace

// Example for type 2: rate 10.00, 10 sold and 2 free, 5 % discount plus 5 % scheme, return tax 4
// %. Basic is 100.00, discount 10.00, the taxed base 9.00 x 12 = 108.00, tax 4.32 and total 94.32.
// The free goods bear tax but add nothing to basic.
LineAmounts line_amounts(const NoteLine& l) {
  LineAmounts a;
  const std::int64_t s = l.qty;
  const std::int64_t f = l.free;
  a.basic = l.rate.times(s).rounded(2);
  a.excise = l.excise.times(s).rounded(2);
  a.sub_total = a.basic + a.excise;
  // The two percentages are added, not applied one after the other: 5 and 5 take off 10 %, not
  // 9.75 %.
  const Percent off = l.disc + l.scheme_disc;
  a.discount = l.rate.percent_of(s, off, 2);
  // Exact products in ten-thousandths: rate and MRP (1e4), percents (1e4).
  constexpr __int128 kP = Percent::kScale;
  constexpr __int128 kM = Money::kScale;
  const __int128 net_share = 100 * kP - off.raw();  // (100 - off) in 1e4
  // Types 1 and 3 tax the sale quantity alone; the others count the free goods too.
  const std::int64_t taxed = (l.tax_type == 1 || l.tax_type == 3) ? s : s + f;
  if (l.tax_type == 1 || l.tax_type == 2) {
    // Kept unrounded so that the base and the tax are each rounded once, from the exact product.
    // In the example above it is 100000 x 12 x 900000, which the scale of 1e10 brings back to 108
    // rupees.
    const __int128 base = static_cast<__int128>(l.rate.raw()) * taxed * net_share;  // scale kM * 100 kP
    a.tax_col_on = paise_of(base * 100, kM * 100 * kP);
    // Works from the exact base, not from the rounded tax_col_on, so the tax can differ by a paisa
    // from one reckoned on the printed base.
    a.tax = paise_of(base * l.p_tax.raw() * 100, kM * 100 * kP * 100 * kP);
  } else if (l.tax_type >= 3 && l.tax_type <= 5) {
    // The MRP is taxed in full: neither discount lowers this base, though both still lower the
    // total. A type outside 1 to 5 reaches neither branch and leaves tax and base at zero.
    a.tax_col_on = l.mrp.times(taxed).rounded(2);
    a.tax = l.mrp.percent_of(taxed, l.p_tax, 2);
  }
  a.total = a.sub_total - a.discount + a.tax;
  return a;
}

std::optional<VatClass> vat_class(Percent vat, Trade trade, int regime) {
  // Zero is exempt in both trades and every regime, so it is settled before either is looked at.
  if (vat.is_zero()) return VatClass::Exempt;
  if (trade == Trade::Agent) {
    if (vat == pct(400)) return VatClass::Low;
    if (vat == pct(1250)) return VatClass::High;
    return std::nullopt;
  }
  // Rates match exactly, and the same rate may have a class in one regime and none in another: 5 %
  // is low in regime 1 but has no class in regime 0. Any number other than 0, 1 or 2 takes the
  // default case.
  switch (regime) {
    case 0:
      if (vat == pct(400)) return VatClass::Low;
      if (vat == pct(1250)) return VatClass::High;
      break;
    case 1:
      if (vat == pct(400) || vat == pct(500)) return VatClass::Low;
      if (vat == pct(1350)) return VatClass::High;
      break;
    case 2:
      if (vat == pct(500)) return VatClass::Low;
      if (vat == pct(1250)) return VatClass::High;
      break;
    default:
      if (vat == pct(400) || vat == pct(500)) return VatClass::Low;
      if (vat == pct(1400)) return VatClass::High;
      break;
  }
  return std::nullopt;
}

void total_lines(NoteHeads& h, const std::vector<NoteLine>& lines, Trade trade, int regime) {
  // The heads filled below are cleared first, so calling this again on the same heads does not add
  // the lines twice.
  for (Head head : {Head::Pur4, Head::Vat4, Head::Pur12, Head::Vat12, Head::Pur0, Head::Round}) h[head] = Money();
  h.mrp_tot4 = h.mrp_tot12 = Money();
  for (const NoteLine& l : lines) {
    const auto cls = vat_class(l.vat, trade, regime);
    // A line whose goods have no class is left out altogether, its tax included. check_line
    // refuses such a rate before a line is written.
    if (!cls) continue;
    const LineAmounts a = line_amounts(l);
    const Money net = a.sub_total - a.discount;
    if (*cls == VatClass::Low) h[Head::Pur4] += net;
    else if (*cls == VatClass::High) h[Head::Pur12] += net;
    else h[Head::Pur0] += net;
    // The tax was worked out at the return tax rate, so it is output VAT of
    // that rate's class, once, whatever class the goods are in. A return tax
    // rate the regime does not know falls to the goods' class; only where
    // neither names a tax class does the tax stay with the exempt goods, so
    // that the note still credits it.
    auto tax_cls = vat_class(l.p_tax, trade, regime);
    // Goods at 12.5 % returned at 4 % tax put their net amount in Pur12 and their tax in Vat4.
    // With a return tax of 0 the class would be exempt, so the goods' class is used instead.
    if (!tax_cls || *tax_cls == VatClass::Exempt) tax_cls = cls;
    if (*tax_cls == VatClass::Low) {
      h[Head::Vat4] += a.tax, h.mrp_tot4 += a.tax_col_on;
    } else if (*tax_cls == VatClass::High) {
      h[Head::Vat12] += a.tax, h.mrp_tot12 += a.tax_col_on;
    } else {
      h[Head::Pur0] += a.tax;
    }
  }
  const Money t = h[Head::Pur4] + h[Head::Pur12] + h[Head::Pur0] + h[Head::Vat4] + h[Head::Vat12];
  // The round-off carries its sign: 1234.56 gives +0.44 and 1234.40 gives -0.40. Adding it makes
  // the total whole rupees.
  h[Head::Round] = t.rounded(0) - t;
  h.total = t + h[Head::Round];
}

Money net_credit(const NoteHeads& h) {
  Money n;
  // A head at zero or below adds nothing here. Round is handled apart because it may be negative:
  // 100.00 goods, 4.32 tax, -0.32 round-off and 10.00 deductions credit 94.00.
  for (Head head : {Head::Pur4, Head::Vat4, Head::Pur12, Head::Vat12, Head::Pur0, Head::PurIs, Head::Cst, Head::Credit})
    if (h[head] > Money()) n += h[head].rounded(2);
  n += h[Head::Round].rounded(2);
  if (h[Head::Debit] > Money()) n -= h[Head::Debit].rounded(2);
  return n;
}

bool vat_rate_taken(Percent vat, Trade trade, int regime) {
  // Both tests are needed. vat_class alone takes 4 % in regime 3 through its default case, which
  // ADD must not accept in the own window; vat_rate_allowed holds that narrower rule.
  return stock_in::vat_rate_allowed(vat, regime, trade) && vat_class(vat, trade, regime).has_value();
}

// The tests run in order and the first failure is the one reported, with the name of the box it
// concerns. Nothing is read from or written to the database here.
void check_line(const NoteLine& l, Trade trade, int regime) {
  if (trade == Trade::Agent && l.stk_status != 13 && l.stk_status != 14)
    throw core::Refused(core::Notice{"Pelm", "", core::NoticeIcon::None, "combo_stock_type", {}});
  if (!vat_rate_taken(l.vat, trade, regime)) throw core::Refused("INVALID TAX RATE", "txt_tax_rate");
  if (l.s_rate2.is_negative()) throw core::Refused(document::kInvalidDataText, "txt_s_rate2");
  if (l.mcode <= 0) throw core::Refused("INVALID PRODUCT", "txt_product");
  // A line may consist of free goods alone, but must hold at least one piece in all.
  if (l.qty < 0 || l.free < 0 || l.qty + l.free < 1) throw core::Refused("INVALID QUANTITY.", "txt_p_qty");
  // The quantities have no upper bound yet at this point, so the amounts are worked out under the
  // overflow guard. Figures too large to compute then end in the same refusal as a quantity above
  // 9999.
  const bool fits = document::without_overflow([&] {
                      const LineAmounts a = line_amounts(l);
                      document::require_storable({a.basic, a.sub_total, a.discount, a.tax, a.total, a.tax_col_on});
                      return true;
                    }).has_value();
  if (!fits || l.qty > 9999 || l.free > 9999) throw core::Refused(document::kInvalidDataText, "txt_p_qty");
}

long add_note_line(pqxx::connection& conn, Trade trade, int regime, int user, int vno, int customer,
                   const NoteLine& line) {
  check_line(line, trade, regime);
  document::LineValues v = line_values(line, trade, user);
  // Set only on ADD: they tie the lot to its note and customer, and vno 0 marks a line of a note
  // not saved yet.
  v.set("supcode", customer).set("vno", vno);
  const document::LineHolder holder{kUnsavedKind, user, stock_in::ca_sale_of(trade), 0};
  return document::add_line(conn, store_policy(), holder, v, [&](pqxx::transaction_base& tx, long) {
    // Runs inside the store's transaction, so a refusal undoes the lot just written.
    refuse_changes(tx, trade, vno, "txt_product");
  });
}

void modify_note_line(pqxx::connection& conn, Trade trade, int regime, int user, long code, const NoteLine& line) {
  check_line(line, trade, regime);
  // Filled from the lot's row by the first callback and read by the second, so the row check has
  // to run before the change check. The note number thus comes from the stored lot, not from the
  // caller.
  int vno = 0;
  document::modify_line(
      conn, store_policy(), code, line_values(line, trade, user),
      [&](const pqxx::row& lot) {
        require_held(lot, user);
        stock_in::refuse_product_change(lot, line.mcode);
        stock_in::refuse_negative_stock(lot, line.qty, line.free);
        vno = lot["vno"].as<int>();
      },
      // A refusal here rolls the change back.
      [&](pqxx::transaction_base& tx, long) {
        refuse_changes(tx, trade, vno, "txt_product");
      });
}

void delete_note_line(pqxx::connection& conn, int user, long code) {
  // The caller passes no trade, so both values are taken from the lot before it is deleted; the
  // later check can no longer read them there.
  int vno = 0, ca_sale = 0;
  document::delete_line(
      conn, store_policy(), code,
      [&](const pqxx::row& lot) {
        require_held(lot, user);
        stock_in::refuse_delete_of_sold(lot);
        vno = lot["vno"].as<int>();
        ca_sale = lot["ca_sale"].as<int>();
      },
      // Counted once the lot is gone, in the same transaction: a refusal
      // rolls the delete back.
      [&](pqxx::transaction_base& tx, long) {
        refuse_changes(tx, stock_in::trade_of(ca_sale), vno, "g1");
        // The last-row rule holds for saved notes. With vno 0 the test is skipped, so a new note
        // can be emptied line by line.
        if (vno > 0 && tx.exec_params("select 1 from inventory where vno = $1 and op = 3 and ca_sale = $2 limit 1",
                                      vno, ca_sale)
                           .empty())
          throw document::LineRefused(kLastRowTitle, kLastRowText);
      });
}

// The aliases i and m are part of the contract with the query's joins. load_lines appends further
// columns straight after this text, so it must not end in a comma.
const char* const kStoredLineColumns =
    "i.code, upper(m.mname) as mname, m.packing, i.mcode, i.batch, i.exp_dt, i.p_sqty, i.p_fqty, i.p_rate, i.p_tax, "
    "i.p_excise, i.disc, i.mrp, i.mrp_in, i.incl, i.tax_rate, i.schm_disc, i.schm_s_percent, i.s_rate1, i.s_rate2, "
    "i.scheme, i.tax_type, i.stk_status, i.rak_id, i.tag, i.checked, i.a_sqty, i.a_fqty";

// Fields are read by column name, so the order of the select list does not matter. Except where a
// null is handled by a helper, as<>() throws on a null column.
StoredLine stored_line_of(const pqxx::row& r) {
  StoredLine s;
  s.code = r["code"].as<long>();
  s.product = core::qtext(r["mname"]);
  s.packing = core::qtext(r["packing"]);
  NoteLine& l = s.line;
  l.mcode = r["mcode"].as<int>();
  l.batch = core::qtext(r["batch"]);
  l.expiry = core::date_of(r["exp_dt"]);
  l.qty = r["p_sqty"].as<std::int64_t>();
  l.free = r["p_fqty"].as<std::int64_t>();
  l.rate = r["p_rate"].as<Money>();
  l.p_tax = r["p_tax"].as<Percent>();
  l.excise = r["p_excise"].as<Money>();
  l.disc = r["disc"].as<Percent>();
  l.mrp = r["mrp"].as<Money>();
  l.mrp_in = r["mrp_in"].as<Money>();
  l.inclusive = r["incl"].as<int>() == 1;
  l.vat = r["tax_rate"].as<Percent>();
  l.scheme_disc = r["schm_disc"].as<Percent>();
  l.scheme_sale_percent = r["schm_s_percent"].as<Percent>();
  l.s_rate1 = r["s_rate1"].as<Money>();
  l.s_rate2 = r["s_rate2"].as<Money>();
  l.scheme = core::qtext(r["scheme"]);
  l.tax_type = r["tax_type"].as<int>();
  l.stk_status = r["stk_status"].as<int>();
  l.rack = r["rak_id"].as<int>();
  const QString tag = core::qtext(r["tag"]);
  l.note = tag == "-" ? QString() : tag;
  l.checked = r["checked"].as<int>() != 0;
  // What is left of the lot, kept apart from the returned quantities in the line, which stay as
  // entered when stock leaves.
  s.available_qty = r["a_sqty"].as<long>();
  s.available_free = r["a_fqty"].as<long>();
  return s;
}

}  // namespace pelm::credit_notes
