// Finding the product and the lot of a sale line; see products.h.
#include "stock_out/products.h"

#include <algorithm>

#include "core/shared/money_text.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"

namespace pelm::sale {

using core::date_of;
using core::qtext;
using core::std_text;

namespace {

// LIKE prefix of typed text: its own %, _ and \ escaped to match themselves.
std::string like_prefix(const QString& typed) {
  QString out;
  // Upper case, because search_products compares with upper(m.mname).
  for (QChar c : typed.toUpper()) {
    // Without the escape a typed _ would match any character. For example, b_12% becomes B\_12\%%,
    // where only the last % is a wildcard. The query must name the backslash as its escape
    // character, as search_products does.
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return std_text(out + "%");
}

// A lot's expiry against the cut `cut`: after it, or from it on.
std::string expiring(bool on_cut_day, const std::string& cut) {
  return (on_cut_day ? "i.exp_dt >= " : "i.exp_dt > ") + cut;
}

// The product list's columns with the stock sums: one pass over the lots of
// the listed products, salable (the trade's status, expiring late enough)
// apart from the other stock. Fixed texts, chosen by the kind.
std::string product_columns(int ca_sale, const StockCounting& counting) {
  // The text refers to $1, so every query built on these columns must pass the expiry cut as its
  // first parameter.
  const std::string salable =
      "(" + salable_status(ca_sale) + " and " + expiring(counting.counts_cut_day, "$1::date") + ")";
  // By default the other stock is whatever is not salable. None makes the filter false, so the sum
  // is 0; OwnOrExpired counts statuses 6 to 12 and lots that expired before the cut.
  std::string other = "not " + salable;
  if (counting.other == OtherStock::None) other = "false";
  if (counting.other == OtherStock::OwnOrExpired) other = "(i.stk_status between 6 and 12 or i.exp_dt < $1::date)";
  // The left join keeps products without any lot; their sums are null and coalesce turns them into
  // 0. The column order is what product_rows reads by position, so the two must change together.
  return "select m.mcode, m.mname, m.packing, m.box, m.disc_app, f.man_name, "
         "coalesce(sum(i.a_sqty) filter (where " + salable + "), 0), "
         "coalesce(sum(i.a_fqty) filter (where " + salable + "), 0), "
         "coalesce(sum(i.a_sqty + i.a_fqty) filter (where " + other + "), 0) "
         "from medicines m join manufactures f on m.manufacturer = f.man_code "
         "left join inventory i on i.mcode = m.mcode ";
}

std::vector<ProductRow> product_rows(const pqxx::result& r) {
  std::vector<ProductRow> out;
  out.reserve(r.size());
  for (const auto& row : r) {
    ProductRow p;
    p.mcode = row[0].as<int>();
    p.name = qtext(row[1]).toUpper();
    p.packing = qtext(row[2]);
    p.box = row[3].as<int>();
    // Only the value 1 allows a discount; any other number counts as no.
    p.disc_app = row[4].as<int>() == 1;
    p.manufacturer = qtext(row[5]).toUpper();
    p.sqty = row[6].as<long>();
    p.fqty = row[7].as<long>();
    p.eqty = row[8].as<long>();
    out.push_back(p);
  }
  return out;
}

}  // namespace

// The text names inventory as i, so a query using it must give the table that alias.
std::string salable_status(int ca_sale) { return ca_sale == 1 ? "i.stk_status = 13" : "i.stk_status < 6"; }

// The first day of the invoice's month. For an invoice of 17 June the cut is 1 June: a lot
// expiring on 30 June passes and one expiring on 31 May does not. Whether 1 June itself passes is
// decided by the flag given to expiring.
QDate expiry_cut(const QDate& invoice_date) { return QDate(invoice_date.year(), invoice_date.month(), 1); }

std::vector<ProductRow> search_products(pqxx::transaction_base& tx, const QString& typed,
                                        const QDate& invoice_date, int man_code, int ca_sale,
                                        const StockCounting& counting) {
  // Too short a text gives an empty list without asking the database.
  if (typed.trimmed().size() < kSearchFrom) return {};
  // A man_code of 0 lifts the limit to one manufacturer. Grouping by m.mcode is enough for the
  // other medicines columns, but f.man_name comes from another table and has to be named too.
  return product_rows(tx.exec_params(
      product_columns(ca_sale, counting) +
          "where upper(m.mname) like $2 escape '\\' and m.discontinue = 0 and ($3 = 0 or f.man_code = $3) "
          "group by m.mcode, f.man_name order by m.mname, m.mcode",
      core::iso_date(expiry_cut(invoice_date)), like_prefix(typed), man_code));
}

// Lists the products that share the given product's category, itself included unless it is
// discontinued, with the same columns and stock sums as search_products.
std::vector<ProductRow> category_products(pqxx::transaction_base& tx, int mcode, const QDate& invoice_date,
                                          int ca_sale, const StockCounting& counting) {
  auto cat = tx.exec_params("select category from medicines where mcode = $1", mcode);
  // Category 0 means none: without this test, all products lacking a category would be listed as
  // alike. An unknown mcode ends here too.
  if (cat.empty() || cat[0][0].as<int>() == 0) return {};
  return product_rows(tx.exec_params(product_columns(ca_sale, counting) +
                                         "where m.discontinue = 0 and m.category = $2 "
                                         "group by m.mcode, f.man_name order by m.mname, m.mcode",
                                     core::iso_date(expiry_cut(invoice_date)), cat[0][0].as<int>()));
}

std::optional<Percent> Lot::dealer_margin() const {
  // The rate is the divisor, so a rate of zero or below gives no margin instead of a division by
  // zero.
  if (!(s_rate1 > Money{})) return std::nullopt;
  // The margin is measured on the selling rate, not on the cost: rate 100 and cost 80 give 20 over
  // 100.
  return percent_ratio(s_rate1 - l_cost, s_rate1, 2);
}

std::optional<Percent> Lot::retail_margin() const {
  if (!(mrp > Money{})) return std::nullopt;
  // Measured on the MRP: MRP 120 and rate 90 give 30 over 120.
  return percent_ratio(mrp - s_rate1, mrp, 2);
}

std::vector<Lot> salable_lots(pqxx::transaction_base& tx, int mcode, const QDate& invoice_date, bool by_receipt,
                              int ca_sale, const StockCounting& counting) {
  // The order decides the automatic allotment, since the lot grid starts on the first row:
  // earliest received or earliest to expire. The code settles ties, so the same lots come in the
  // same order each time.
  const std::string order = by_receipt ? " order by i.vdate, i.code" : " order by i.exp_dt, i.code";
  std::vector<Lot> out;
  // A lot is offered if either quantity is above zero. The receipt limit is the day after the
  // invoice, exclusive: for an invoice of the 17th, vdate must be before the 18th, which takes in
  // lots received at any time on the 17th. The cut day follows offers_cut_day here and
  // counts_cut_day in the product list, so the two can treat a lot expiring on that day
  // differently. A credit note number, where there is one, takes the place of the purchase bill's.
  for (const auto& row : tx.exec_params(
           "select i.code, i.batch, i.exp_dt, i.a_sqty, i.a_fqty, "
           "case when i.cr_note_no = 0 then i.pur_bill_no else i.cr_note_no::text end, i.pur_bill_dt, i.scheme, "
           "i.s_rate1, i.s_rate2, i.mrp, i.mrp_in, i.l_cost_no_tax, i.tax_rate, i.schm_s_percent, i.incl, "
           "i.tax_type, m.packing from inventory i join medicines m on m.mcode = i.mcode "
           "where i.mcode = $1 and " + salable_status(ca_sale) + " and " +
               expiring(counting.offers_cut_day, "$2::date") +
               " and (i.a_sqty > 0 or i.a_fqty > 0) and i.vdate < $3::date" + order,
           mcode, core::iso_date(expiry_cut(invoice_date)), core::iso_date(invoice_date.addDays(1)))) {
    Lot l;
    l.code = row[0].as<int>();
    l.batch = qtext(row[1]);
    l.exp_dt = date_of(row[2]);
    l.a_sqty = row[3].as<long>();
    l.a_fqty = row[4].as<long>();
    l.bill_no = qtext(row[5]);
    l.bill_dt = date_of(row[6]);
    l.scheme = qtext(row[7]);
    l.s_rate1 = row[8].as<Money>();
    l.s_rate2 = row[9].as<Money>();
    l.mrp = row[10].as<Money>();
    l.mrp_in = row[11].as<Money>();
    // The cost without tax, so dealer_margin compares the rate with an untaxed cost.
    l.l_cost = row[12].as<Money>();
    l.tax_rate = row[13].as<Percent>();
    l.schm_s_percent = row[14].as<Percent>();
    l.incl = row[15].as<int>();
    l.tax_type = row[16].as<int>();
    l.packing = qtext(row[17]);
    out.push_back(l);
  }
  return out;
}

bool lot_choice_needs_password(int user_id, int opt_auto_batch, bool unlocked_for_line) {
  // All three must hold: user 1 is exempt, the option must be 1, and one unlocking is enough while
  // the caller keeps its flag set.
  return user_id != 1 && opt_auto_batch == 1 && !unlocked_for_line;
}

std::vector<EarlierRate> earlier_rates(pqxx::transaction_base& tx, int customer, int mcode) {
  std::vector<EarlierRate> out;
  for (const auto& row : tx.exec_params(
           "select rate, inv_no_cash, inv_no_credit, dn_no, inv_date, dn_date, batch, op, disc1, disc2 "
           "from bills where cuscode = $1 and mcode = $2",
           customer, mcode)) {
    EarlierRate e;
    e.rate = row[0].as<Money>();
    e.batch = qtext(row[6]);
    // op decides which of the three numbers and two dates belongs to the row. Any other value
    // leaves the type empty, which the rates grid takes as the sign to show no number or date.
    switch (row[7].as<int>()) {
      case 1: e.type = "D.N."; e.doc_no = row[3].as<int>(); e.date = date_of(row[5]); break;
      case 2: e.type = "C.A."; e.doc_no = row[1].as<int>(); e.date = date_of(row[4]); break;
      case 3: e.type = "CR"; e.doc_no = row[2].as<int>(); e.date = date_of(row[4]); break;
      default: break;
    }
    e.disc1 = row[8].as<Percent>();
    e.disc2 = row[9].as<Percent>();
    out.push_back(e);
  }
  // Highest document number first, whatever the type. Rows with equal numbers, such as batches of
  // one document, keep the order in which the database returned them.
  std::stable_sort(out.begin(), out.end(), [](const EarlierRate& a, const EarlierRate& b) { return a.doc_no > b.doc_no; });
  return out;
}

std::vector<PurchaseRate> last_purchase_rates(pqxx::transaction_base& tx, int mcode) {
  std::vector<PurchaseRate> out;
  // The five latest by bill date. PostgreSQL puts nulls first in a descending order, so without
  // "nulls last" lots lacking a bill date would crowd out the dated ones.
  for (const auto& row : tx.exec_params(
           "select s_rate1, mrp, mrp_in, tax_rate from inventory where op < 3 and mcode = $1 "
           "order by pur_bill_dt desc nulls last, code desc limit 5",
           mcode))
    out.push_back({row[0].as<Money>(), row[1].as<Money>(), row[2].as<Money>(), row[3].as<Percent>()});
  return out;
}

QString purchase_rates_text(const std::vector<PurchaseRate>& rates) {
  QString text;
  for (const auto& r : rates)
    text += "\rRate :" + core::money_text(r.s_rate1) + "            M.R.P. :" + core::money_text(r.mrp) +
            "         M.R.P. INCL :" + core::money_text(r.mrp_in) + "         TAX RATE :" +
            core::percent_text(r.tax_rate);
  return text;
}

// Checks one side's quantity against its own stock and, with conversion on, against both sides
// together. Take 10 and 5 available, with 2 entered on the other side: typing 12 gives 14 of 15 in
// all but more than 10, so AskConvert; typing 14 gives 16 of 15, so InvalidBox.
QtyVerdict check_quantity(long typed, long other, long avail, long other_avail, int conv_qty) {
  if (typed < 0) return QtyVerdict::Refuse;
  // Without conversion the other side plays no part: 12 typed against 10 is refused even if the
  // other side has plenty.
  if (conv_qty == 0) return typed > avail ? QtyVerdict::InvalidLabel : QtyVerdict::Accept;
  // The total is tested before the single side, so AskConvert is returned only when moving units
  // over can cover the shortage.
  if (typed + other > avail + other_avail) return QtyVerdict::InvalidBox;
  if (typed > avail) return QtyVerdict::AskConvert;
  return QtyVerdict::Accept;
}

// Moves units from t_fqty to t_sqty and leaves their sum unchanged: 100 and 20 with units 2 become
// 102 and 18. A negative number moves them the other way. Failures derived from std::exception
// come back as a refused outcome that names the product box.
core::Outcome convert_lot_quantity(pqxx::connection& conn, int lot, long units) {
  constexpr const char* kReselect = "ERROR REPORTED. RESELCT PRODUCT AND TRY AGAIN.";
  try {
    db::with_retry(conn, {5, kReselect}, [&](pqxx::transaction_base& tx) {
      auto r = tx.exec_params("update inventory set t_sqty = t_sqty + $2, t_fqty = t_fqty - $2 where code = $1",
                              lot, units);
      // An update that matches no row is not an error to the database; throwing here keeps it from
      // being reported as success.
      if (r.affected_rows() != 1) throw std::runtime_error("the batch is no longer in stock");
    });
    return core::Outcome::success();
  } catch (const db::DbError& e) {
    // A lock another workstation held past a save's bound, a lost
    // connection: in the words every save uses; the server's refusal
    // after the message, as it always was.
    const QString text =
        e.user_text() == kReselect ? QString(kReselect) + " " + qtext(e.details()) : qtext(e.user_text());
    return core::Outcome::refused({"Pelm", text, core::NoticeIcon::Critical, "txt_product", qtext(e.details())});
  } catch (const std::exception& e) {
    return core::Outcome::refused({"Pelm", QString(kReselect) + " " + qtext(e.what()), core::NoticeIcon::Critical,
                                   "txt_product", qtext(e.what())});
  }
}

}  // namespace pelm::sale
