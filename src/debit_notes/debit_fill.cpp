// FILL NON SALABLE PRODUCTS and DIS % of a debit note; see debit_fill.h.
#include "debit_notes/debit_fill.h"

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"

namespace pelm::debit {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::Refused;

namespace {

// debit_line_figures in SQL, for statements that figure many lines at once
// on the server. It reads a relation `line_in` (rate, sqty, fqty, disc1,
// disc2, mrp, tax_rate, tax_type 1 to 5, agent) and ends in `line_fig`,
// which adds the class (`cls`: 1 low, 2 high, 3 exempt, 0 none), gross,
// net_unit, net, taxable, discount, vat, the class columns of the `bills`
// row and `overflow` (a figure beyond what the data file stores). Every
// step rounds where the routine rounds, half away from zero as numeric's
// round() does: the net unit rate and the discounted value to four places
// first, then net, taxable and VAT to the paisa.
constexpr const char* kLineFiguresSql =
    "line_cls as ("
    " select l.*, 100 - l.disc1 - l.disc2 as kept,"
    "  case when l.tax_rate in (4, 5) and (not l.agent or l.tax_rate = 4) then 1"
    "       when l.tax_rate in (12.5, 13.5, 14) and (not l.agent or l.tax_rate = 12.5) then 2"
    "       when l.tax_rate = 0 then 3 else 0 end as cls"
    " from line_in l), "
    "line_fig0 as ("
    " select c.*, c.rate * c.sqty as gross, round(c.rate * c.kept / 100, 4) as net_unit,"
    "  round(c.rate * c.sqty * c.kept / 100, 4) as kept_value"
    " from line_cls c), "
    "line_fig1 as ("
    " select f.*,"
    "  case f.cls when 1 then round(f.kept_value, 2) when 2 then round(f.net_unit * f.sqty, 2)"
    "             when 3 then round(f.kept_value, 2) else 0 end as net,"
    "  case when f.cls in (1, 2) then round(case f.tax_type"
    "    when 1 then round(f.net_unit * f.sqty, 2)"
    "    when 2 then round(f.net_unit * case f.cls when 1 then f.sqty + f.fqty else f.sqty end, 2)"
    "    when 3 then case f.cls when 1 then f.mrp * f.sqty else round(f.net_unit * f.sqty, 2) end"
    "    when 4 then case f.cls when 1 then f.mrp * (f.sqty + f.fqty) else round(f.net_unit * f.sqty, 2) end"
    "    else 0 end, 2) else 0 end as taxable"
    " from line_fig0 f), "
    "line_fig2 as ("
    " select f.*, case when f.cls = 0 then 0 else f.gross - f.net end as discount,"
    "  case when f.cls in (1, 2) then round(f.taxable * f.tax_rate / 100, 2) else 0 end as vat"
    " from line_fig1 f), "
    "line_fig as ("
    " select f.*,"
    "  case f.cls when 1 then f.discount else 0 end as disc_4,"
    "  case f.cls when 2 then f.discount else 0 end as disc_12,"
    "  case f.cls when 3 then f.discount else 0 end as disc_0,"
    "  case f.cls when 1 then f.vat else 0 end as vat4_amt,"
    "  case f.cls when 2 then f.vat else 0 end as vat12_amt,"
    "  greatest(abs(f.gross), abs(f.net), abs(f.discount), abs(f.vat), abs(f.taxable)) > 9999999999999.99"
    "   as overflow"
    " from line_fig2 f) ";

// FILL in one statement: the maker's non-salable lots of the trade locked,
// each figured as one line of its whole available quantities, new line
// codes taken in product-name order, and the lines written, unless a lot
// has no class in the window or figures too large to store (then nothing is
// written and the rows say which lot). One row per lot, in that order.
// Nothing is joined: the lines carry their codes from where they are
// numbered to where they are written, so the plan never rests on how many
// lots the planner expects from the locked step (it expects one, and would
// pair every line with every code).
const std::string kFillSql = std::string(
    "with locked as materialized ("
    " select i.code as lot, i.mcode, m.mname, upper(coalesce(m.mname, '')) as product,"
    "  coalesce(m.packing, '') as packing, i.batch, i.exp_dt, i.a_sqty as sqty, i.a_fqty as fqty,"
    "  i.s_rate1 as rate, i.mrp, i.mrp_in, i.tax_rate"
    " from inventory i join medicines m on m.mcode = i.mcode"
    " where m.manufacturer = $1 and i.ca_sale = $2 and i.stk_status between $3 and $4"
    "  and i.a_sqty + i.a_fqty > 0"
    " order by i.code for update of i), "
    "line_in as ("
    " select l.*, 0::numeric as disc1, 0::numeric as disc2, $6::integer as tax_type, $5::boolean as agent,"
    "  row_number() over (order by l.mname, l.lot) as n"
    " from locked l), ") +
    kLineFiguresSql +
    ", numbered as materialized ("
    " select f.*, case when (select not exists (select 1 from line_fig where cls = 0 or overflow))"
    "  then nextval('bills_code_seq')::integer end as code"
    " from (select * from line_fig order by n) f), "
    "written as ("
    " insert into bills (code, rate, mcode, tax_rate, sqty, fqty, disc1, disc2, invt_ref, userid, disc_4, disc_12,"
    "  disc_0, vat4_amt, vat12_amt, tax_type, tax_col_on, vno, unsaved, cuscode, instance, modify, ca_sale,"
    "  inv_date, dn_date)"
    " select f.code, f.rate, f.mcode, f.tax_rate, f.sqty, f.fqty, f.disc1, f.disc2, f.lot, $7, f.disc_4,"
    "  f.disc_12, f.disc_0, f.vat4_amt, f.vat12_amt, f.tax_type, f.taxable, $8, $9, $10, $11, $7, $2,"
    "  $12::date, $12::date"
    " from numbered f where f.code is not null"
    " returning 1) "
    "select f.code, f.lot, f.mcode, f.product, f.packing, f.batch, f.exp_dt, f.sqty, f.fqty, f.rate, f.mrp,"
    " f.mrp_in, f.tax_rate, f.cls, f.gross, f.net_unit, f.net, f.taxable, f.discount, f.vat, f.overflow,"
    " f.code is not null and (select count(*) from written) = (select count(*) from numbered) as written "
    "from numbered f order by f.n";

Outcome failed(const std::exception& e, const char* text, const QString& focus) {
  if (const auto* r = dynamic_cast<const Refused*>(&e)) return Outcome::refused(r->notice());
  auto err = db::to_db_error(e, text);
  return Outcome::refused({"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, focus, qtext(err.details())});
}

sale::VatClass vat_class_of_sql(int cls) {
  switch (cls) {
    case 1: return sale::VatClass::Low;
    case 2: return sale::VatClass::High;
    case 3: return sale::VatClass::Exempt;
    default: return sale::VatClass::None;
  }
}

// One filled line as the server figured and wrote it.
DebitLine filled_line(const pqxx::row& r, int tax_type) {
  DebitLine l;
  l.code = r["code"].as<int>();
  l.lot = r["lot"].as<int>();
  l.mcode = r["mcode"].as<int>();
  l.product = qtext(r["product"]);
  l.packing = qtext(r["packing"]);
  l.batch = qtext(r["batch"]);
  l.exp_dt = core::date_of(r["exp_dt"]);
  l.input.sqty = r["sqty"].as<long>();
  l.input.fqty = r["fqty"].as<long>();
  l.input.rate = r["rate"].as<Money>();
  l.input.mrp = r["mrp"].as<Money>();
  l.mrp_in = r["mrp_in"].as<Money>();
  l.tax_rate = r["tax_rate"].as<Percent>();
  l.tax_type = tax_type;
  auto& f = l.figures;
  f.vat_class = vat_class_of_sql(r["cls"].as<int>());
  f.gross = r["gross"].as<Money>();
  f.net_unit = r["net_unit"].as<Money>();
  f.net = r["net"].as<Money>();
  f.taxable = r["taxable"].as<Money>();
  f.discount = r["discount"].as<Money>();
  f.vat = r["vat"].as<Money>();
  return l;
}

}  // namespace

FillResult fill_non_salable(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                            const FillRequest& rq) {
  FillResult result;
  if (rq.man_code <= 0) {
    result.outcome = Outcome::refused({"", "", NoticeIcon::HelpLine, "combo_man"});
    return result;
  }
  if (rq.party <= 0) {
    result.outcome = Outcome::refused({"", "", NoticeIcon::HelpLine, "combo_accounts"});
    return result;
  }
  if (rq.tax_type < 1 || rq.tax_type > 4) {
    result.outcome = Outcome::refused({"", "INVALID SELECTION", NoticeIcon::HelpLine, "combo_inv_type"});
    return result;
  }
  try {
    db::with_retry(conn, {kAddAttempts, kAddFailedText}, [&](pqxx::work& tx) {
      result.lines.clear();
      if (!document::inside_financial_year(tx, rq.note_date)) throw Refused(Notice{"", "INVALID DATE", NoticeIcon::HelpLine, "tex"});
      if (rq.vno > 0) require_note_change(tx, rq.note_date);
      const auto rows = tx.exec_params(kFillSql, rq.man_code, kind.ca_sale, kind.fill_status_from,
                                       kind.fill_status_to, kind.trade == Trade::Agent, rq.tax_type, owner.user_id,
                                       rq.vno, kDebitUnsaved, rq.party, owner.instance, core::iso_date(rq.note_date));
      if (rows.empty()) throw Refused("NO PRODUCTS FOUND.", "combo_man", "Pelm NO DATA FOUND", NoticeIcon::Critical);
      // The first lot the server could not figure refuses the fill (it
      // wrote nothing then).
      for (const auto& r : rows) {
        if (r["overflow"].as<bool>()) throw Refused(document::kInvalidDataText, "g1", "Pelm", NoticeIcon::Critical);
        if (r["cls"].as<int>() == 0)
          throw Refused("THE TAX RATE OF BATCH " + qtext(r["batch"]) + " OF " + qtext(r["product"]) +
                            " HAS NO CLASS IN THIS WINDOW. CORRECT THE BATCH FIRST.",
                        "combo_man", "Pelm : ERROR", NoticeIcon::Critical);
      }
      for (const auto& r : rows) {
        if (!r["written"].as<bool>()) throw db::DbError(kAddFailedText, "not every filled line was written");
        result.lines.push_back(filled_line(r, rq.tax_type));
      }
    });
  } catch (const std::exception& e) {
    result.lines.clear();
    result.outcome = failed(e, kAddFailedText, "combo_man");
    return result;
  }
  result.outcome = Outcome::success();
  return result;
}
DiscountResult apply_note_discount(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                                   Percent disc1, int tax_type) {
  DiscountResult result;
  if (tax_type < 1 || tax_type > 4) {
    result.outcome = Outcome::refused({"", "INVALID SELECTION", NoticeIcon::HelpLine, "combo_inv_type"});
    return result;
  }
  try {
    db::with_retry(conn, {kAddAttempts, "DATA CAN NOT BE UPDATE. RETRY."}, [&](pqxx::work& tx) {
      result.lines.clear();
      const auto held = tx.exec_params(
          "select coalesce(max(vno), 0) from (select vno from bills where ca_sale = $1 and modify = $2 and "
          "instance = $3 and unsaved = $4 order by code for update) l having count(*) > 0",
          kind.ca_sale, owner.user_id, owner.instance, kDebitUnsaved);
      if (held.empty()) return;
      if (const int vno = held[0][0].as<int>(); vno > 0)
        require_note_change(
            tx, core::date_of(tx.exec_params1("select min(inv_date) from bills where vno = $1", vno)[0]));
      // Every line figured again on the server, as the line routine does;
      // none rewritten when one would not fit the data file.
      const auto figured = tx.exec_params1(
          std::string("with line_in as ("
                      " select b.code, b.rate, b.sqty, b.fqty, $5::numeric as disc1, b.disc2, b.mrp, b.tax_rate,"
                      "  $6::integer as tax_type, $7::boolean as agent"
                      " from bills b where b.ca_sale = $1 and b.modify = $2 and b.instance = $3 and b.unsaved = $4), ") +
          kLineFiguresSql +
          ", written as ("
          " update bills b set disc1 = f.disc1, tax_type = f.tax_type, disc_4 = f.disc_4, disc_12 = f.disc_12,"
          "  disc_0 = f.disc_0, vat4_amt = f.vat4_amt, vat12_amt = f.vat12_amt, tax_col_on = f.taxable"
          " from line_fig f where b.code = f.code and not exists (select 1 from line_fig where overflow)"
          " returning 1) "
          "select exists (select 1 from line_fig where overflow), (select count(*) from written)",
          kind.ca_sale, owner.user_id, owner.instance, kDebitUnsaved, disc1.rounded(2), tax_type,
          kind.trade == Trade::Agent);
      if (figured[0].as<bool>()) throw Refused(document::kInvalidDataText, "g1", "Pelm", NoticeIcon::Critical);
      result.lines = owner_lines(tx, kind, owner, false);
      if (static_cast<std::size_t>(figured[1].as<long>()) != result.lines.size())
        throw db::DbError("DATA CAN NOT BE UPDATE. RETRY.", "not every line took the discount");
    });
  } catch (const std::exception& e) {
    result.lines.clear();
    result.outcome = failed(e, "DATA CAN NOT BE UPDATE. RETRY.", "lbl_dis1");
    return result;
  }
  result.outcome = Outcome::success();
  return result;
}

}  // namespace pelm::debit
