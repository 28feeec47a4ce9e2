// What a debit-note window picks from; see debit_stock.h.
#include "debit_notes/debit_stock.h"

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::debit {

using core::date_of;
using core::qtext;
using core::std_text;

namespace {

// Trims and upper-cases the typed text and puts a backslash, PostgreSQL's default LIKE escape,
// before each pattern character, then adds its own % at the end. So " ab_1" becomes "AB\_1%" and
// matches names beginning with AB_1. The upper case is needed because the query compares with
// upper(m.mname).
std::string like_prefix(const QString& typed) {
  QString out;
  for (QChar c : typed.trimmed().toUpper()) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return std_text(out + "%");
}

}  // namespace

core::PickList party_list(pqxx::transaction_base& tx, const DebitKind& kind) {
  return core::account_list(tx, {kind.party_parents, false, true});
}

// The left joins keep a matching product that has no lot of the trade: its sums come back as 0
// through coalesce. The lateral join works out salable once per lot, and the three filtered sums
// share it. The expiry limit is the first of the note's month: for a note of 17 March, a lot
// expiring on 5 March still counts as salable. Of the bound values, $3 is the trade and $4 the
// maker, where 0 switches the maker test off.
std::vector<ProductRow> search_products(pqxx::transaction_base& tx, const DebitKind& kind, const QString& typed,
                                        const QDate& note_date, int man_code) {
  std::vector<ProductRow> out;
  // Measured after trimming, as like_prefix trims too; three blanks return here without a query.
  if (typed.trimmed().size() < kSearchFrom) return out;
  const QDate first(note_date.year(), note_date.month(), 1);
  // $4 is the trade's salable condition on status: below 6 own, 13 agent.
  const auto r = tx.exec_params(
      "select m.mcode, m.mname, m.packing, m.box, f.man_name, "
      "coalesce(sum(i.a_sqty) filter (where s.salable), 0), coalesce(sum(i.a_fqty) filter (where s.salable), 0), "
      "coalesce(sum(i.a_sqty + i.a_fqty) filter (where not s.salable), 0) "
      "from medicines m join manufactures f on m.manufacturer = f.man_code "
      "left join inventory i on i.mcode = m.mcode and i.ca_sale = $3 "
      "left join lateral (select i.exp_dt >= $2::date and "
      "  case when $3 = 1 then i.stk_status = 13 else i.stk_status < 6 end as salable) s on true "
      "where upper(m.mname) like $1 and ($4 = 0 or m.manufacturer = $4) "
      "group by m.mcode, m.mname, m.packing, m.box, f.man_name order by m.mname, m.mcode",
      like_prefix(typed), core::iso_date(first), kind.ca_sale, man_code);
  out.reserve(r.size());
  for (const auto& row : r) {
    ProductRow p;
    p.mcode = row[0].as<int>();
    p.name = qtext(row[1]).toUpper();
    p.packing = qtext(row[2]);
    // A medicine may have no box value, which reads as 0; the three sums need no such test because
    // the query turns null into 0.
    p.box = row[3].is_null() ? 0 : row[3].as<int>();
    p.manufacturer = qtext(row[4]).toUpper();
    p.sqty = row[5].as<long>();
    p.fqty = row[6].as<long>();
    p.eqty = row[7].as<long>();
    out.push_back(p);
  }
  return out;
}

// Column names cannot be bound as parameters, so by_receipt picks one of two fixed order texts
// while the values are bound. The lot code at the end keeps the order the same from call to call
// when dates are equal.
std::vector<Batch> product_batches(pqxx::transaction_base& tx, const DebitKind& kind, int mcode,
                                   const QDate& note_date, bool by_receipt) {
  std::vector<Batch> out;
  const auto r = tx.exec_params(
      std::string("select code, batch, pur_bill_no, scheme, exp_dt, pur_bill_dt, a_sqty, a_fqty, s_rate1, s_rate2, "
                  "mrp, mrp_in, tax_rate, schm_s_percent, incl, tax_type, stk_status from inventory "
                  "where mcode = $1 and ca_sale = $2 and (a_sqty > 0 or a_fqty > 0) and vdate <= $3::date order by ") +
          (by_receipt ? "vdate, code" : "exp_dt, code"),
      mcode, kind.ca_sale, core::iso_date(note_date));
  out.reserve(r.size());
  for (const auto& row : r) {
    Batch b;
    // Fields are read by position, so a column added to or moved in the select list must shift
    // these indexes as well.
    b.code = row[0].as<int>();
    b.batch = qtext(row[1]);
    b.bill_no = qtext(row[2]);
    b.scheme = qtext(row[3]);
    b.exp_dt = date_of(row[4]);
    b.bill_dt = date_of(row[5]);
    b.a_sqty = row[6].as<long>();
    b.a_fqty = row[7].as<long>();
    b.s_rate1 = row[8].as<Money>();
    b.s_rate2 = row[9].as<Money>();
    b.mrp = row[10].as<Money>();
    b.mrp_in = row[11].as<Money>();
    b.tax_rate = row[12].as<Percent>();
    b.schm_s_percent = row[13].as<Percent>();
    b.incl = row[14].as<int>();
    b.tax_type = row[15].as<int>();
    b.status = row[16].as<int>();
    out.push_back(b);
  }
  return out;
}

}  // namespace pelm::debit
