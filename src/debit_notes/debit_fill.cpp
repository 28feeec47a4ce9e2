// FILL NON SALABLE PRODUCTS and DIS % of a debit note; see debit_fill.h.
#include "debit_notes/debit_fill.h"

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

std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// The columns FILL writes, in the order of one row's values.
constexpr const char* kFillColumns =
    "rate, mcode, tax_rate, sqty, fqty, disc1, disc2, code, invt_ref, userid, disc_4, disc_12, disc_0, vat4_amt, "
    "vat12_amt, tax_type, tax_col_on, vno, unsaved, cuscode, instance, modify, ca_sale, inv_date, dn_date";
constexpr int kFillColumnCount = 25;
// Rows per insert statement (a statement holds at most 65535 parameters).
constexpr std::size_t kRowsPerInsert = 1000;

Outcome failed(const std::exception& e, const char* text, const QString& focus) {
  if (const auto* r = dynamic_cast<const Refused*>(&e)) return Outcome::refused(r->notice());
  auto err = db::to_db_error(e, text);
  return Outcome::refused({"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, focus, qtext(err.details())});
}

sale::LineFigures storable_figures(const DebitKind& kind, const DebitLine& l) {
  const auto f = document::without_overflow([&] {
    auto f = debit_line_figures(kind, l.input, l.tax_type, l.tax_rate);
    document::require_storable({f.gross, f.net, f.discount, f.vat, f.taxable});
    return f;
  });
  if (!f) throw Refused(document::kInvalidDataText, "g1", "Pelm", NoticeIcon::Critical);
  return *f;
}

void add_row(std::vector<std::string>& p, const DebitLine& l, const NoteOwner& owner, const DebitKind& kind,
             const FillRequest& rq) {
  const auto& f = l.figures;
  const ClassColumns c = class_columns(f);
  const Money d4 = c.disc_4, d12 = c.disc_12, d0 = c.disc_0, v4 = c.vat4_amt, v12 = c.vat12_amt;
  for (auto v : {pqxx::to_string(l.input.rate), std::to_string(l.mcode), pqxx::to_string(l.tax_rate),
                 std::to_string(l.input.sqty), std::to_string(l.input.fqty), pqxx::to_string(l.input.disc1),
                 pqxx::to_string(l.input.disc2), std::to_string(l.code), std::to_string(l.lot),
                 std::to_string(owner.user_id), pqxx::to_string(d4), pqxx::to_string(d12), pqxx::to_string(d0),
                 pqxx::to_string(v4), pqxx::to_string(v12), std::to_string(l.tax_type), pqxx::to_string(f.taxable),
                 std::to_string(rq.vno), std::to_string(kDebitUnsaved), std::to_string(rq.party),
                 std::to_string(owner.instance), std::to_string(owner.user_id), std::to_string(kind.ca_sale),
                 iso(rq.note_date), iso(rq.note_date)})
    p.push_back(std::move(v));
}

void insert_rows(pqxx::transaction_base& tx, const std::vector<DebitLine>& lines, const NoteOwner& owner,
                 const DebitKind& kind, const FillRequest& rq) {
  for (std::size_t from = 0; from < lines.size(); from += kRowsPerInsert) {
    const std::size_t to = std::min(lines.size(), from + kRowsPerInsert);
    std::vector<std::string> params;
    std::string sql = std::string("insert into bills (") + kFillColumns + ") values ";
    for (std::size_t i = from; i < to; ++i) {
      sql += i == from ? "(" : ", (";
      for (int c = 0; c < kFillColumnCount; ++c)
        sql += (c ? ", $" : "$") + std::to_string((i - from) * kFillColumnCount + c + 1);
      sql += ")";
      add_row(params, lines[i], owner, kind, rq);
    }
    const auto r = tx.exec_params0(sql, pqxx::prepare::make_dynamic_params(params));
    if (r.affected_rows() != to - from) throw db::DbError(kAddFailedText, "not every filled line was written");
  }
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
      // The lots are locked while their whole stock is written into lines.
      const auto lots = tx.exec_params(
          "select i.code, i.mcode, upper(coalesce(m.mname, '')), coalesce(m.packing, ''), i.batch, i.exp_dt, "
          "i.a_sqty, i.a_fqty, i.s_rate1, i.mrp, i.mrp_in, i.tax_rate "
          "from inventory i join medicines m on m.mcode = i.mcode "
          "where m.manufacturer = $1 and i.ca_sale = $2 and i.stk_status between $3 and $4 "
          "and i.a_sqty + i.a_fqty > 0 order by m.mname, i.code for update of i",
          rq.man_code, kind.ca_sale, kind.fill_status_from, kind.fill_status_to);
      if (lots.empty()) throw Refused("NO PRODUCTS FOUND.", "combo_man", "Pelm NO DATA FOUND", NoticeIcon::Critical);
      const auto codes = tx.exec_params("select nextval('bills_code_seq') from generate_series(1, $1)",
                                        static_cast<int>(lots.size()));
      for (std::size_t i = 0; i < lots.size(); ++i) {
        const auto& r = lots[i];
        DebitLine l;
        l.code = codes[i][0].as<int>();
        l.lot = r[0].as<int>();
        l.mcode = r[1].as<int>();
        l.product = qtext(r[2]);
        l.packing = qtext(r[3]);
        l.batch = qtext(r[4]);
        l.exp_dt = core::date_of(r[5]);
        l.input.sqty = r[6].as<long>();
        l.input.fqty = r[7].as<long>();
        l.input.rate = r[8].as<Money>();
        l.input.mrp = r[9].as<Money>();
        l.mrp_in = r[10].as<Money>();
        l.tax_rate = r[11].as<Percent>();
        l.tax_type = rq.tax_type;
        l.figures = storable_figures(kind, l);
        if (l.figures.vat_class == sale::VatClass::None)
          throw Refused("THE TAX RATE OF BATCH " + l.batch + " OF " + l.product +
                            " HAS NO CLASS IN THIS WINDOW. CORRECT THE BATCH FIRST.",
                        "combo_man", "Pelm : ERROR", NoticeIcon::Critical);
        result.lines.push_back(std::move(l));
      }
      insert_rows(tx, result.lines, owner, kind, rq);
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
      result.lines = owner_lines(tx, kind, owner, true);
      if (result.lines.empty()) return;
      if (const int vno = tx.exec_params1("select coalesce(max(vno), 0) from bills where code = $1",
                                          result.lines.front().code)[0]
                              .as<int>();
          vno > 0)
        require_note_change(
            tx, core::date_of(tx.exec_params1("select min(inv_date) from bills where vno = $1", vno)[0]));
      for (auto& l : result.lines) {
        l.input.disc1 = disc1.rounded(2);
        l.tax_type = tax_type;
        l.figures = storable_figures(kind, l);
        const auto& f = l.figures;
        const ClassColumns c = class_columns(f);
        tx.exec_params0(
            "update bills set disc1 = $2, tax_type = $3, disc_4 = $4, disc_12 = $5, disc_0 = $6, vat4_amt = $7, "
            "vat12_amt = $8, tax_col_on = $9 where code = $1",
            l.code, l.input.disc1, l.tax_type, c.disc_4, c.disc_12, c.disc_0, c.vat4_amt, c.vat12_amt, f.taxable);
      }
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
