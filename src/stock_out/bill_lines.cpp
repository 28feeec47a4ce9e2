// The lines of a sale invoice in the data file; see bill_lines.h.
#include "stock_out/bill_lines.h"

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "document/line_store.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/grant.h"
#include "schema/counters.h"
#include "stock_out/bill_row.h"
#include "stock_out/products.h"

namespace pelm::sale {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;

namespace {

// SQLSTATE that PostgreSQL gives a failed check constraint. add_invoice_line compares a failed add
// with it, and only on a match does it look up what the lot has left.
constexpr const char* kCheckViolation = "23514";  // a lot taken below 0

// The lot named is not one of the kind's lots of the product: final, not retried.
class NotTheLot : public db::DbError {
 public:
  // Thrown from the callback that add_invoice_line hands to document::add_line, so the line just
  // inserted is undone with the transaction. It carries no database details, and the message shown
  // is set again where it is caught.
  NotTheLot() : db::DbError("Invalid selection of 'PRODUCT'.", {}) {}
};

// The class columns of a line's `bills` row; a central-sales-tax line
// keeps its value, tax and discount in its own columns, out of the VAT ones.
struct ClassColumns {
  // Columns of the VAT classes, which class_columns fills for one class at a time.
  Money disc_4, disc_12, disc_0, vat4_amt, vat12_amt;
  Money iss_sales, cst, iss_dis;
};
// Spreads a line's figures over the columns of its one VAT class; the other columns keep their
// default. A Low line with discount 10 and VAT 9.50 gives disc_4 10 and vat4_amt 9.50 and nothing
// else. An Exempt line passes on its discount alone, and only a Central line also stores its net
// here. Both the insert and the bill discount write all nine columns from this, so a row holds no
// amounts of a second class.
ClassColumns class_columns(const LineFigures& f) {
  ClassColumns c;
  switch (f.vat_class) {
    case VatClass::Low: c.disc_4 = f.discount; c.vat4_amt = f.vat; break;
    case VatClass::High: c.disc_12 = f.discount; c.vat12_amt = f.vat; break;
    case VatClass::Exempt: c.disc_0 = f.discount; break;
    case VatClass::Central: c.iss_sales = f.net; c.cst = f.vat; c.iss_dis = f.discount; break;
    case VatClass::None: break;
  }
  return c;
}

// Builds the notice for a lot that could not give the quantities. It reads the lot in a new
// transaction after the failed add has ended, so the figures are those of this moment and another
// workstation may have changed them since the refusal. A lot that is not found, or a read that
// fails, leaves the notice without figures.
Notice stock_refusal(pqxx::connection& conn, int lot, const std::string& details) {
  QString left;
  try {
    db::BoundedRead tx(conn);
    auto r = tx.exec_params("select batch, a_sqty, a_fqty from inventory where code = $1", lot);
    if (!r.empty())
      left = QString("\n\nNOT ENOUGH STOCK IN BATCH %1: %2 SALE AND %3 FREE QTY LEFT.")
                 .arg(qtext(r[0][0]))
                 .arg(r[0][1].as<long>())
                 .arg(r[0][2].as<long>());
  } catch (const std::exception&) {
    // the refusal stands without the figures
  }
  return {"Pelm : ERROR", QString(kAddFailedText) + left, NoticeIcon::Critical, "txt_product", qtext(details)};
}

}  // namespace

// The quantities are compared before anything is multiplied, and a quantity equal to the limit
// still passes. An overflow while figuring, or an amount that cannot be stored, also ends as
// nullopt. Negative and zero quantities are not refused here; add_invoice_line does that after it
// has the figures.
std::optional<LineFigures> guarded_line_figures(const core::LineInput& input, int tax_type, Percent tax_rate) {
  if (input.sqty > document::kLargestQuantity || input.fqty > document::kLargestQuantity) return std::nullopt;
  return document::without_overflow([&] {
    LineFigures f = line_figures(input, tax_type, tax_rate);
    document::require_storable({f.gross, f.net, f.discount, f.vat, f.taxable, f.net_unit});
    return f;
  });
}

// Tests in the same order as guarded_line_figures, so when both quantities are too large the sale
// quantity is named. The rate is the answer left over once both quantities fit, so this has a
// meaning only after a refusal.
QString oversized_box(const core::LineInput& input) {
  if (input.sqty > document::kLargestQuantity) return "txt_sqty";
  if (input.fqty > document::kLargestQuantity) return "txt_fqty";
  return "txt_rate";
}

// Runs from the cheap checks to the database: size, VAT class, quantities, then the insert with
// its checks in one transaction. Each failure comes back as a refused outcome with `code` 0. From
// the class check on, `figures` is filled even when the line is refused, so callers must go by
// `outcome`.
AddResult add_invoice_line(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner,
                           const NewLine& line) {
  AddResult result;
  // A quantity or a rate too large for the line's row or for any amount the
  // file can hold is refused at its box, never figured into a wrong amount.
  const auto figures = guarded_line_figures(line.input, line.tax_type, line.tax_rate);
  if (!figures) {
    result.outcome = Outcome::refused({"", document::kInvalidDataText, NoticeIcon::HelpLine,
                                       oversized_box(line.input)});
    return result;
  }
  result.figures = *figures;
  // The class decides which columns take the discount and tax, so a line without one has nowhere
  // to put them. For a central-sales-tax line the rate itself is at fault and its box is named;
  // for the other tax types the rate came with the lot, so the product is named.
  if (result.figures.vat_class == VatClass::None) {
    result.outcome = Outcome::refused({"Pelm : ERROR",
                                       line.tax_type == kCstTaxType
                                           ? "INVALID C S T %."
                                           : "THE TAX RATE OF THIS BATCH IS NOT A SALE RATE (0, 4, 5, 12.5, 13.5, 14). "
                                             "CORRECT THE BATCH BEFORE BILLING IT.",
                                       NoticeIcon::Critical, line.tax_type == kCstTaxType ? "txt_cst" : "txt_product"});
    return result;
  }
  // A line of free goods alone is allowed: 0 sold and 2 free passes. A negative on either side
  // refuses the line even when the other is positive, so 5 sold and -1 free does not pass.
  if (line.input.sqty < 0 || line.input.fqty < 0 || (line.input.sqty == 0 && line.input.fqty == 0)) {
    result.outcome = Outcome::refused({"", "Invalid S Q or F Q.", NoticeIcon::HelpLine, "txt_sqty"});
    return result;
  }
  const ClassColumns c = class_columns(result.figures);
  try {
    document::LineValues values;
    values.set("rate", line.input.rate).set("mcode", line.mcode).set("tax_rate", line.tax_rate);
    values.set("sqty", std::int64_t{line.input.sqty}).set("fqty", std::int64_t{line.input.fqty});
    values.set("disc1", line.input.disc1).set("disc2", line.input.disc2).set("invt_ref", line.lot);
    values.set("userid", owner.user_id).set("disc_4", c.disc_4).set("disc_12", c.disc_12).set("disc_0", c.disc_0);
    values.set("vat4_amt", c.vat4_amt).set("vat12_amt", c.vat12_amt).set("tax_type", line.tax_type);
    values.set("iss_sales", c.iss_sales).set("cst", c.cst).set("iss_dis", c.iss_dis);
    values.set("tax_col_on", result.figures.taxable).set("vno", line.vno).set("cuscode", line.customer);
    values.set("inv_date", line.invoice_date).set("dn_date", line.invoice_date);
    values.set("dealer_bill", line.dealer_rate ? 1 : 0).set("rate2", line.lot_rate);
    // The unsaved mark, user and instance written here are what owner_lines later selects by, and
    // release_bill_lines builds the same holder. A change to one of them has to be made in all
    // these places, or a line could no longer be found by its window.
    const document::LineHolder holder{kind.unsaved, owner.user_id, kind.ca_sale, owner.instance};
    const document::LineStorePolicy policy{document::LineTable::Bills, kAddAttempts, kAddFailedText};
    // The lot must be one of the kind's lots of this product; the insert's
    // own rule has taken its quantities and refused what is not there.
    result.code = static_cast<int>(document::add_line(conn, policy, holder, values, [&](pqxx::transaction_base& tx, long) {
      // The kind's own check runs inside the add's transaction, after the insert. It refuses by
      // throwing core::Refused, whose notice is passed on as it is, and the inserted line goes
      // with the rollback.
      if (kind.add_check) kind.add_check(tx, owner, line);
      // Both the lot and the product must match, so a real lot belonging to another product gives
      // no row and the line is refused. The status condition adds the kind's `ca_sale`, which
      // keeps own and agent stock apart.
      if (tx.exec_params(
                "select 1 from inventory i where i.code = $1 and i.mcode = $2 and " + salable_status(kind.ca_sale),
                line.lot, line.mcode)
              .empty())
        throw NotTheLot();  // rolls the line and the counter back
    }));
  } catch (const core::Refused& r) {
    result.code = 0;
    result.outcome = Outcome::refused(r.notice());
    return result;
  } catch (const NotTheLot&) {
    // This handler has to stand before the one for db::DbError, the base class of NotTheLot;
    // behind it the wrong lot would be reported as a general database error.
    result.code = 0;
    result.outcome = Outcome::refused({"", "Invalid selection of 'PRODUCT'.", NoticeIcon::HelpLine, "txt_product"});
    return result;
  } catch (const db::DbError& e) {
    result.code = 0;
    // Only a check violation is explained by the stock left. Other database errors show their own
    // text, since stock figures would mislead there.
    result.outcome = Outcome::refused(
        e.sqlstate() == kCheckViolation
            ? stock_refusal(conn, line.lot, e.details())
            : Notice{"Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, "txt_product", qtext(e.details())});
    return result;
  }
  result.outcome = Outcome::success();
  return result;
}

Outcome delete_invoice_line(pqxx::connection& conn, int code, const LineOwner& owner, int vno) {
  try {
    // The refusals below return before any write, so the transaction then ends with the row
    // unchanged. The checks and the delete share one transaction, which keeps the row locked from
    // the first read to the delete.
    return db::with_retry(conn, {5, "THE LINE COULD NOT BE DELETED. TRY AGAIN."}, [&](pqxx::transaction_base& tx) {
      // Lock the row first: it must still be this window's line.
      auto r = tx.exec_params(
          "select code, inv_no_cash + inv_no_credit, inv_date, ca_sale from bills where code = $1 and "
          "modify = $2 and instance = $3 and unsaved <> 0 and ($4 = 0 or vno = $4) for update",
          code, owner.user_id, owner.instance, vno);
      // Empty when the line is gone, is held by another user or instance, or has been saved
      // (`unsaved` 0). With `vno` 0 the bill number is not compared; with 57 the line must also
      // belong to bill 57.
      if (r.empty()) {
        return Outcome::refused({"Pelm", "THIS LINE IS NO LONGER IN THE BILL.", NoticeIcon::Critical, "g1"});
      }
      // A line the bill had when it was saved goes only with the right to modify sale bills.
      if (r[0][1].as<long>() > 0 &&
          !core::settings::connection_may_use_item(tx, r[0][3].as<int>() == 1 ? "mnu_CA_sale_mod" : "mnu_sale_mod"))
        return Outcome::refused({"Pelm", "DELETION DENIED", NoticeIcon::Critical, "g1"});
      // A line of a saved bill dated in a locked month stays.
      if (r[0][1].as<long>() > 0 && !r[0][2].is_null() && core::settings::month_locked(tx, core::date_of(r[0][2]).month()))
        return Outcome::refused({"Pelm", "MONTH LOCKED. DATA CAN NOT BE CHANGED.", NoticeIcon::Critical, "g1"});
      // The row is locked and was just read, so a count other than 1 means something kept the
      // delete from happening. Throwing keeps the window from removing a grid row whose line still
      // exists.
      if (tx.exec_params0("delete from bills where code = $1", code).affected_rows() != 1)
        throw db::DbError("THE LINE COULD NOT BE DELETED. TRY AGAIN.", "the locked line was not deleted");
      return Outcome::success();
    });
  } catch (const std::exception& e) {
    auto err = db::to_db_error(e, "THE LINE COULD NOT BE DELETED. TRY AGAIN.");
    return Outcome::refused({"Pelm : ERROR", qtext(err.user_text()), NoticeIcon::Critical, "g1",
                             qtext(err.details())});
  }
}

InvoiceLine invoice_line_of(const pqxx::row& row) {
  InvoiceLine l;
  read_bill_line(row, l);
  l.l_cost = row["l_cost_no_tax"].as<Money>();
  // The figures are worked out again from the input, not read from the stored class columns. It
  // must follow read_bill_line, which fills the input, tax type and rate used here.
  l.figures = line_figures(l.input, l.tax_type, l.tax_rate);
  return l;
}

namespace {

// The product columns are coalesced because the join is a left join: a line whose product is
// missing from `medicines` is still returned, with an empty name and packing. The aliases are the
// names read_bill_line looks up.
constexpr const char* kLineColumns =
    "select b.code, b.mcode, b.invt_ref, coalesce(m.mname, '') as mname, coalesce(m.packing, '') as packing, "
    "b.batch, b.exp_dt, b.rate, b.sqty, b.fqty, b.disc1, b.disc2, b.mrp, b.tax_rate, b.mrp_in, b.tax_type, "
    "b.l_cost_no_tax, b.cuscode, b.vno, b.inv_no_cash, b.inv_no_credit, b.op, b.inv_date, b.dealer_bill";
constexpr const char* kLineTables = " from bills b left join medicines m on m.mcode = b.mcode ";

// The owner's unsaved lines of the kind (the text is made from the kind
// only), with `also` (more columns, "" for none) and its parameters after
// the owner's three.
template <typename... Also>
pqxx::result owner_lines(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner, bool lock,
                         const std::string& also = "", const Also&... params) {
  // $1 to $3 are the owner's, so placeholders inside `also` must start at $4. The lock names `b`
  // alone because PostgreSQL refuses to lock the nullable side of an outer join.
  return tx.exec_params(std::string(kLineColumns) + (also.empty() ? "" : ", " + also) + kLineTables + "where " +
                            kind_line_condition(kind, "b.") +
                            " and b.modify = $1 and b.instance = $2 and b.unsaved = $3 order by b.code" +
                            (lock ? " for update of b" : ""),
                        owner.user_id, owner.instance, kind.unsaved, params...);
}

}  // namespace

// Agent lines are picked by `ca_sale` alone, whatever their tax type. Own stock is split by tax
// type: with prefix "b." a VAT kind gives "b.tax_type < 6 and b.ca_sale = 0", and a
// central-sales-tax kind gives the same with "= 6".
std::string kind_line_condition(const KindConfig& kind, const std::string& p) {
  if (kind.ca_sale == 1) return p + "ca_sale = 1";
  return p + (kind.cst_lines ? "tax_type = 6" : "tax_type < 6") + " and " + p + "ca_sale = 0";
}

std::vector<InvoiceLine> lock_owner_lines(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner) {
  std::vector<InvoiceLine> out;
  for (const auto& row : owner_lines(tx, kind, owner, true)) out.push_back(invoice_line_of(row));
  return out;
}

LinesToSave lock_lines_to_save(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner,
                               int customer) {
  LinesToSave out;
  // The 4 is the placeholder number of `customer`, the first parameter after the owner's three.
  // The billing columns do not depend on the line, so they repeat on each row and the first row is
  // enough.
  const pqxx::result r = owner_lines(tx, kind, owner, true, billing_check_columns(4), customer);
  for (const auto& row : r) out.lines.push_back(invoice_line_of(row));
  // No lines: SAVE refuses before it reads the customer and the year.
  if (!r.empty()) out.billing = billing_check_of(r[0]);
  return out;
}

// Reads without locking, so the lines may change before SAVE, which reads them again under lock.
// What belongs to the whole bill is taken from the line with the lowest `code`.
std::optional<UnsavedBill> load_unsaved_bill(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner) {
  db::BoundedRead tx(conn);
  auto r = owner_lines(tx, kind, owner, false);
  if (r.empty()) return std::nullopt;
  UnsavedBill bill;
  const auto& first = r[0];
  bill.customer = std::max(0, first["cuscode"].as<int>());
  bill.vno = first["vno"].as<int>();
  const int cash_no = first["inv_no_cash"].as<int>();
  const int credit_no = first["inv_no_credit"].as<int>();
  // Either number marks the bill as saved before, while `op` decides which of them is shown. With
  // cash number 0, credit number 57 and an `op` other than kCashBill, the bill is numbered and its
  // number is 57.
  bill.numbered = cash_no > 0 || credit_no > 0;
  bill.bill_no = first["op"].as<int>() == kCashBill ? cash_no : credit_no;
  bill.invoice_date = core::date_of(first["inv_date"]);
  bill.dealer_rate = first["dealer_bill"].as<int>() == 1;
  for (const auto& row : r) bill.lines.push_back(invoice_line_of(row));
  return bill;
}

std::vector<InvoiceLine> apply_bill_discount(pqxx::connection& conn, const std::vector<InvoiceLine>& lines,
                                             Percent disc1, const std::function<bool(std::size_t)>& may_change) {
  return db::with_retry(conn, {5, "THE DISCOUNT COULD NOT BE APPLIED. TRY AGAIN."}, [&](pqxx::transaction_base& tx) {
    // Each attempt starts from a fresh copy of the caller's lines, so a retry does not build on
    // figures from an attempt that was rolled back.
    std::vector<InvoiceLine> out = lines;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!may_change(i)) continue;
      // Rate, quantities, second discount, MRP and tax rate are read again under lock, so the new
      // figures rest on what the row holds now and not on what the window last showed.
      auto r = tx.exec_params(
          "select b.rate, b.sqty, b.fqty, b.disc2, b.mrp, b.tax_rate, coalesce(m.disc_app, 0) "
          "from bills b left join medicines m on m.mcode = b.mcode where b.code = $1 for update of b",
          out[i].code);
      if (r.empty()) continue;
      InvoiceLine& l = out[i];
      l.input.rate = r[0][0].as<Money>();
      l.input.sqty = r[0][1].as<long>();
      l.input.fqty = r[0][2].as<long>();
      l.input.disc2 = r[0][3].as<Percent>();
      l.input.mrp = r[0][4].as<Money>();
      l.tax_rate = r[0][5].as<Percent>();
      // Only a product with `disc_app` 1 takes the discount, rounded to two places: 7.456 is
      // stored as 7.46. Any other product, or one missing from `medicines`, has its trade discount
      // set to zero, which also clears an earlier one.
      l.input.disc1 = r[0][6].as<int>() == 1 ? disc1.rounded(2) : Percent{};
      const auto figures = guarded_line_figures(l.input, l.tax_type, l.tax_rate);
      // One line that grows too large fails the whole discount: the throw undoes the updates
      // already made to earlier lines. Unlike ADD and delete, this function does not turn the
      // error into an outcome, so the caller has to catch it.
      if (!figures)
        throw db::DbError(document::kInvalidDataText,
                          "the discount takes line " + std::to_string(l.code) + " beyond the amounts the file holds");
      l.figures = *figures;
      const ClassColumns c = class_columns(l.figures);
      tx.exec_params(
          "update bills set disc1 = $2, disc_4 = $3, disc_12 = $4, disc_0 = $5, vat4_amt = $6, vat12_amt = $7, "
          "tax_col_on = $8, iss_sales = $9, cst = $10, iss_dis = $11 where code = $1",
          l.code, l.input.disc1, c.disc_4, c.disc_12, c.disc_0, c.vat4_amt, c.vat12_amt, l.figures.taxable,
          c.iss_sales, c.cst, c.iss_dis);
    }
    return out;
  });
}

// A saved bill (`vno` above 0) goes back through the server function, which must return exactly
// one row with the count. Without a bill number the lines are released through the line store.
// Errors reach the caller as exceptions.
int release_bill_lines(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner, int vno) {
  const document::LineHolder holder{kind.unsaved, owner.user_id, kind.ca_sale, owner.instance};
  return db::with_retry(conn, {kAddAttempts, "DATA CAN NOT BE UPDATE. RETRY."}, [&](pqxx::transaction_base& tx) {
    // Given back by the server to its holder: its rows' marks alone
    // change, whatever its month and whatever rights he holds now.
    if (vno > 0)
      return tx.exec_params1("select public.pelm_give_back($1, $2, $3, $4, $5, $6)", std::string(kind.grant_doc), vno,
                             kind.ca_sale, kind.unsaved, owner.user_id, owner.instance)[0]
          .as<int>();
    return document::release_lines(tx, document::LineTable::Bills, holder,
                                   document::LineValues().set("vno", vno).set("ca_sale", kind.ca_sale));
  });
}

}  // namespace pelm::sale
