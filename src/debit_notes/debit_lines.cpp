// The lines of a debit note; see debit_lines.h.
#include "debit_notes/debit_lines.h"

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "document/line_store.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "stock_out/bill_row.h"
#include "core/shared/read_failure.h"

namespace pelm::debit {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::Refused;

namespace {

constexpr const char* kCheckViolation = "23514";  // a lot taken below 0

// A notice for input faults: it has no title, appears on the help line and names the field that
// gets the focus.
Notice help(const QString& text, const QString& focus) { return {"", text, NoticeIcon::HelpLine, focus}; }

// The lot named is not one of the trade's lots received by the note's date:
// final, not retried.
class NotTheLot : public db::DbError {
 public:
  // add_debit_line() catches this type ahead of its base db::DbError. With the order turned round,
  // a wrong lot would be told as a failed ADD.
  NotTheLot() : db::DbError("Invalid selection of 'PRODUCT'.", {}) {}
};

// Ends after the join, so each caller appends its own "where" and "order by" using the alias b.
// The left join keeps a line whose product is missing from medicines, with empty name and packing.
constexpr const char* kLineColumns =
    "select b.code, b.mcode, b.invt_ref, coalesce(m.mname, '') as mname, coalesce(m.packing, '') as packing, "
    "b.batch, b.exp_dt, b.rate, b.sqty, b.fqty, b.disc1, b.disc2, b.mrp, b.tax_rate, b.mrp_in, b.tax_type, "
    "b.cuscode, b.vno, b.inv_no_debit, b.dn_date, b.inv_date, b.del_boy "
    "from bills b left join medicines m on m.mcode = b.mcode ";

// The figures are worked out again from the stored rate, quantities and discounts; the stored
// class columns are not even selected. A change to debit_line_figures therefore also changes how
// lines already stored are shown.
DebitLine line_of(const DebitKind& kind, const pqxx::row& row) {
  DebitLine l;
  sale::read_bill_line(row, l);
  l.figures = debit_line_figures(kind, l.input, l.tax_type, l.tax_rate);
  return l;
}

std::vector<DebitLine> lines_of(const DebitKind& kind, const pqxx::result& r) {
  std::vector<DebitLine> out;
  out.reserve(r.size());
  for (const auto& row : r) out.push_back(line_of(kind, row));
  return out;
}

}  // namespace

// Spreads a line's discount and VAT over the columns of its class, so that one class at most is
// filled. A Low line with discount 10.00 and VAT 3.60 gives disc_4 10.00 and vat4_amt 3.60, and
// the other columns keep their defaults. Exempt lines have a discount column only.
ClassColumns class_columns(const sale::LineFigures& f) {
  ClassColumns c;
  switch (f.vat_class) {
    case sale::VatClass::Low: c.disc_4 = f.discount; c.vat4_amt = f.vat; break;
    case sale::VatClass::High: c.disc_12 = f.discount; c.vat12_amt = f.vat; break;
    case sale::VatClass::Exempt: c.disc_0 = f.discount; break;
    case sale::VatClass::None: break;
  }
  return c;
}

// Throws Refused inside the caller's transaction, so it must run before the caller's writes are
// committed. The right is checked first; the month is checked only when the date is valid.
// Deleting a line, FILL and DIS % share it.
void require_note_change(pqxx::transaction_base& tx, const QDate& date) {
  if (!core::settings::connection_may_use_item(tx, kModificationRight))
    throw Refused(core::settings::permission_denied());
  if (date.isValid() && core::settings::month_locked(tx, date.month()))
    throw Refused(kMonthLockedText, "g1", "Pelm", NoticeIcon::Critical);
}

// Works in four stages: checks on the request alone, a read of the lot, the figures, then the
// insert. Nothing is written before document::add_line, so the earlier refusals leave the database
// as it was.
AddedLine add_debit_line(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner,
                         const NewDebitLine& line) {
  AddedLine result;
  // Sets the outcome on the shared result and returns it, so each check can leave in one
  // statement. result.line may be partly filled by then; the outcome decides whether it counts.
  auto refuse = [&](Notice n) {
    result.outcome = Outcome::refused(std::move(n));
    return result;
  };
  if (line.party <= 0) return refuse(help("INVALID CUSTOMER NAME", "combo_accounts"));
  if (line.tax_type < 1 || line.tax_type > 4) return refuse(help("INVALID SELECTION", "combo_inv_type"));
  if (line.lot <= 0) return refuse(help("Invalid selection of 'PRODUCT'.", "txt_product"));
  // One of the two quantities may be 0, but not both: 0 and 2 passes, 0 and 0 is refused, and so
  // is -1 and 5.
  if (line.sqty < 0 || line.fqty < 0 || (line.sqty == 0 && line.fqty == 0))
    return refuse(help("Invalid S Q or F Q.", "txt_sqty"));
  if (line.sqty > document::kLargestQuantity || line.fqty > document::kLargestQuantity)
    return refuse(help(document::kInvalidDataText, line.sqty > document::kLargestQuantity ? "txt_sqty" : "txt_fqty"));

  DebitLine& l = result.line;
  try {
    // This transaction ends with the try block, before add_line works on the same connection; pqxx
    // allows one open transaction per connection.
    db::BoundedRead tx(conn);
    if (!document::inside_financial_year(tx, line.note_date)) return refuse(help("INVALID DATE", "tex"));
    // An unknown lot, a lot of the other trade and a lot dated after the note all give no row, and
    // so the same refusal.
    auto r = tx.exec_params(
        "select i.mcode, coalesce(m.mname, ''), coalesce(m.packing, ''), i.batch, i.exp_dt, i.tax_rate, i.mrp, "
        "i.mrp_in from inventory i left join medicines m on m.mcode = i.mcode "
        "where i.code = $1 and i.ca_sale = $2 and i.vdate <= $3::date",
        line.lot, kind.ca_sale, core::iso_date(line.note_date));
    if (r.empty()) return refuse(help("Invalid selection of 'PRODUCT'.", "txt_product"));
    l.lot = line.lot;
    l.mcode = r[0][0].as<int>();
    l.product = qtext(r[0][1]).toUpper();
    l.packing = qtext(r[0][2]);
    l.batch = qtext(r[0][3]);
    l.exp_dt = core::date_of(r[0][4]);
    l.tax_rate = r[0][5].as<Percent>();
    l.input.mrp = r[0][6].as<Money>();
    l.mrp_in = r[0][7].as<Money>();
  } catch (const std::exception& e) {
    auto err = db::to_db_error(e, kAddFailedText);
    auto told = core::read_failure("Pelm : ERROR", qtext(err.user_text()), e);
    told.focus = "txt_product";
    told.details = qtext(err.details());
    return refuse(told);
  }
  // Rate, quantities and discounts are the user's; product, batch, MRP and tax rate come from the
  // lot just read, so the request cannot set them.
  l.input.rate = line.rate;
  l.input.sqty = line.sqty;
  l.input.fqty = line.fqty;
  l.input.disc1 = line.disc1;
  l.input.disc2 = line.disc2;
  l.tax_type = line.tax_type;
  // An empty result covers both an overflow in the arithmetic and a figure too large to store;
  // either way the user is sent to the rate.
  const auto figures = document::without_overflow([&] {
    auto f = debit_line_figures(kind, l.input, l.tax_type, l.tax_rate);
    document::require_storable({f.gross, f.net, f.discount, f.vat, f.taxable});
    return f;
  });
  if (!figures) return refuse(help(document::kInvalidDataText, "txt_rate"));
  l.figures = *figures;
  // Without a class, class_columns() would leave the line's discount and VAT out of every column.
  // A batch at 5 is refused here in the agent window, though the own window classes it as low.
  if (l.figures.vat_class == sale::VatClass::None)
    return refuse({"Pelm : ERROR",
                   kind.trade == Trade::Agent
                       ? "THE TAX RATE OF THIS BATCH IS NOT AN AGENT RATE (0, 4, 12.5). CORRECT THE BATCH FIRST."
                       : "THE TAX RATE OF THIS BATCH IS NOT A SALE RATE (0, 4, 5, 12.5, 13.5, 14). "
                         "CORRECT THE BATCH FIRST.",
                   NoticeIcon::Critical, "txt_product"});

  const ClassColumns c = class_columns(l.figures);
  document::LineValues values;
  values.set("rate", l.input.rate).set("mcode", l.mcode).set("tax_rate", l.tax_rate);
  values.set("sqty", std::int64_t{l.input.sqty}).set("fqty", std::int64_t{l.input.fqty});
  values.set("disc1", l.input.disc1).set("disc2", l.input.disc2).set("invt_ref", l.lot);
  values.set("userid", owner.user_id).set("disc_4", c.disc_4).set("disc_12", c.disc_12).set("disc_0", c.disc_0);
  values.set("vat4_amt", c.vat4_amt).set("vat12_amt", c.vat12_amt).set("tax_type", l.tax_type);
  values.set("tax_col_on", l.figures.taxable).set("vno", line.vno).set("cuscode", line.party);
  // The note's date goes with every line, so a line brought back after a
  // stop shows the date it was added under.
  values.set("inv_date", line.note_date).set("dn_date", line.note_date);
  // These four values mark whose unsaved line this is. owner_lines(), load_unsaved_note() and
  // delete_debit_line() search by the same four, so a line stored under others would not be found
  // again.
  const document::LineHolder holder{kDebitUnsaved, owner.user_id, kind.ca_sale, owner.instance};
  const document::LineStorePolicy policy{document::LineTable::Bills, kAddAttempts, kAddFailedText};
  try {
    // The check is repeated in the inserting transaction because the read above has ended and the
    // lot may have changed since. Matching mcode too ensures that the product already copied into
    // the values is still the lot's.
    l.code = static_cast<int>(document::add_line(conn, policy, holder, values, [&](pqxx::transaction_base& tx, long) {
      // The lot must still be one of the trade's lots of this product.
      if (tx.exec_params("select 1 from inventory where code = $1 and mcode = $2 and ca_sale = $3", l.lot, l.mcode,
                         kind.ca_sale)
              .empty())
        throw NotTheLot();
    }));
  } catch (const NotTheLot&) {
    return refuse(help("Invalid selection of 'PRODUCT'.", "txt_product"));
  } catch (const db::DbError& e) {
    // The server's refusal of a right is told in the program's words.
    QString text = e.sqlstate() == db::kNotAllowedState ? qtext(e.user_text()) : QString(kAddFailedText);
    // A check violation keeps the general ADD text and gains this sentence, so the user learns
    // that the quantity is the cause.
    if (e.sqlstate() == kCheckViolation) text += "\n\nNOT ENOUGH STOCK IN THE BATCH.";
    return refuse({"Pelm : ERROR", text, NoticeIcon::Critical, "txt_product", qtext(e.details())});
  }
  result.outcome = Outcome::success();
  return result;
}

// Lock, checks and delete share one transaction, and all of them sit inside the retried function,
// so a further attempt judges the line as it is then.
Outcome delete_debit_line(pqxx::connection& conn, const DebitKind& kind, const NoteOwner& owner, int code) {
  try {
    db::with_retry(conn, {kAddAttempts, "THE LINE COULD NOT BE DELETED. TRY AGAIN."}, [&](pqxx::work& tx) {
      // The code alone is not enough: a line of another user, window or trade, or one no longer
      // unsaved, gives no row. The lock keeps the line unchanged until the delete.
      auto r = tx.exec_params(
          "select vno, inv_no_debit, inv_date from bills where code = $1 and modify = $2 and instance = $3 and "
          "unsaved = $4 and ca_sale = $5 for update",
          code, owner.user_id, owner.instance, kDebitUnsaved, kind.ca_sale);
      if (r.empty()) throw Refused("THIS LINE IS NO LONGER IN THE NOTE.", "g1", "Pelm", NoticeIcon::Critical);
      const int vno = r[0][0].as<int>();
      if (vno > 0) {
        // A line of a saved note: the note's last line goes only with the note.
        require_note_change(tx, core::date_of(r[0][2]));
        // Counts all lines under the V. No., whatever their `unsaved` value. With two lines one
        // can go; the one left is refused. A new note has vno 0, skips this and can be emptied
        // completely.
        if (tx.exec_params1("select count(*) from bills where vno = $1 and ca_sale = $2", vno, kind.ca_sale)[0]
                .as<long>() <= 1)
          throw Refused("LAST ROW IN INVOICE CAN NOT BE DELETED. USE 'DELETE' BUTTON INSTEAD.", "g1", "Pelm",
                        NoticeIcon::Critical);
      }
      if (tx.exec_params0("delete from bills where code = $1", code).affected_rows() != 1)
        throw db::DbError("THE LINE COULD NOT BE DELETED. TRY AGAIN.", "the locked line was not deleted");
    });
    return Outcome::success();
  } catch (const Refused& r) {
    return Outcome::refused(r.notice());
  } catch (const db::DbError& e) {
    return Outcome::refused({"Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, "g1", qtext(e.details())});
  }
}

// With `lock` the rows stay locked until the caller's transaction ends. The lock names b because
// PostgreSQL refuses to lock the optional side of a left join. apply_note_discount() passes false,
// having locked the same rows at its start.
std::vector<DebitLine> owner_lines(pqxx::transaction_base& tx, const DebitKind& kind, const NoteOwner& owner,
                                   bool lock) {
  return lines_of(kind, tx.exec_params(std::string(kLineColumns) +
                                           "where b.ca_sale = $1 and b.modify = $2 and b.instance = $3 and "
                                           "b.unsaved = $4 order by b.code" +
                                           (lock ? " for update of b" : ""),
                                       kind.ca_sale, owner.user_id, owner.instance, kDebitUnsaved));
}

// Selects by V. No. and trade alone, so it returns the note's lines whoever holds them and whether
// or not they are marked unsaved.
std::vector<DebitLine> note_lines(pqxx::transaction_base& tx, const DebitKind& kind, int vno) {
  return lines_of(kind, tx.exec_params(std::string(kLineColumns) + "where b.vno = $1 and b.ca_sale = $2 order by b.code",
                                       vno, kind.ca_sale));
}

// Party, numbers and date are taken from the line with the lowest code, which relies on all lines
// of the note carrying the same ones. No lines gives nullopt, not an empty note.
std::optional<UnsavedNote> load_unsaved_note(pqxx::transaction_base& tx, const DebitKind& kind,
                                             const NoteOwner& owner) {
  auto r = tx.exec_params(std::string(kLineColumns) +
                              "where b.ca_sale = $1 and b.modify = $2 and b.instance = $3 and b.unsaved = $4 "
                              "order by b.code",
                          kind.ca_sale, owner.user_id, owner.instance, kDebitUnsaved);
  if (r.empty()) return std::nullopt;
  UnsavedNote note;
  // A negative stored party becomes 0, the value that add_debit_line() refuses as no party.
  note.party = std::max(0, r[0]["cuscode"].as<int>());
  note.vno = r[0]["vno"].as<int>();
  note.note_no = r[0]["inv_no_debit"].as<int>();
  note.note_date = core::date_of(r[0]["inv_date"]);
  if (!note.note_date.isValid()) note.note_date = core::date_of(r[0]["dn_date"]);
  note.lines = lines_of(kind, r);
  return note;
}

// Adds up the figures already held in the lines and reads nothing from the database, so lines must
// have been figured first, as those from line_of() and add_debit_line() are.
sale::InvoiceTotals note_totals(const std::vector<DebitLine>& lines) {
  std::vector<sale::LineFigures> figures;
  figures.reserve(lines.size());
  for (const auto& l : lines) figures.push_back(l.figures);
  return sale::invoice_totals(figures);
}

}  // namespace pelm::debit
