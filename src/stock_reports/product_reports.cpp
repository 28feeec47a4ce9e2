// The product reports; see product_reports.h.
#include "stock_reports/product_reports.h"

namespace pelm::stock_reports {
namespace {

using report::Value;
using report_window::sql_date;

// Builds the product list, the on-screen rows of a product's lots and the request for the product
// ledger. The list and the rows are queried at once in the caller's transaction, while the ledger
// function only composes SQL text and parameters and hands them back in the request. Both ledger
// views fill the same sixteen columns from a union of stock-in rows and stock-out rows. The trade
// selects the ledger's rows by stock status: 0 to 12 for own stock, 13 alone for agent stock.
StatusRange ledger_statuses(Trade trade) { return trade == Trade::Own ? StatusRange{0, 12} : StatusRange{13, 13}; }

// The document number, date and kind of a stock-out line by its op.
constexpr const char* kLineNumber =
    "case b.op when 1 then b.dn_no when 2 then b.inv_no_cash when 3 then b.inv_no_credit "
    "when 4 then b.inv_no_debit else 0 end";
// An op outside 1 to 4 gets today's date rather than a null. The fragment names its table `b`, so
// a query that splices it in must give `bills` that alias.
constexpr const char* kLineDate =
    "case b.op when 1 then b.dn_date when 2 then b.inv_date when 3 then b.inv_date when 4 then b.inv_date "
    "else current_date end";
constexpr const char* kLineKind =
    "case b.op when 1 then 'DC' when 2 then 'Ca' when 3 then 'Cr' when 4 then 'DN' else '-' end";
// This one reads the lot under the alias `l`. Opening stock (op 1) falls to '-', since only
// purchases and credit notes have a kind here.
constexpr const char* kLotKind = "case l.op when 2 then 'PR' when 3 then 'CN' else '-' end";

}  // namespace

core::PickList product_list(pqxx::transaction_base& tx) {
  core::PickList list;
  for (const auto& r : tx.exec("select mcode, upper(mname || ' >> ' || packing) from medicines order by mname, mcode"))
    list.push_back({r[0].as<int>(), QString::fromStdString(r[1].as<std::string>())});
  return list;
}

std::vector<InputLine> product_inputs(pqxx::transaction_base& tx, int mcode, Trade trade) {
  std::vector<InputLine> lines;
  // Lots are picked by the `ca_sale` flag, not by the status range the ledger uses. The lot code
  // comes last in the sort, so lots of one supplier and one bill date come out in the same order
  // each time.
  const auto rows = tx.exec_params(
      "select trim(a.name), i.op, upper(i.batch), i.pur_bill_no, i.pur_bill_dt, i.vdate, i.p_sqty, i.p_fqty, "
      "i.a_sqty, i.a_fqty, i.exp_dt, i.cr_note_no "
      "from inventory i join ledger_acts a on a.code = i.supcode "
      "where i.ca_sale = $1 and i.mcode = $2 order by i.pur_bill_dt, a.name, i.code",
      ca_sale(trade), mcode);
  // A null date becomes an invalid QDate, whose text is empty, so the grid cell stays blank
  // instead of the read failing.
  auto date = [](const pqxx::field& f) {
    return f.is_null() ? QDate() : QDate::fromString(QString::fromStdString(f.as<std::string>()), Qt::ISODate);
  };
  for (const auto& r : rows) {
    InputLine l;
    l.supplier = QString::fromStdString(r[0].as<std::string>());
    const int op = r[1].as<int>();
    l.kind = op == 1 ? "O.S." : op == 2 ? "Pur" : op > 2 ? "C.N." : "";
    l.batch = QString::fromStdString(r[2].as<std::string>());
    // Only the column that applies is converted: the bill text for ops 1 and 2, the credit note
    // number from op 3 on. A purchase lot may therefore have no credit note number at all.
    l.bill_no = op < 3 ? QString::fromStdString(r[3].as<std::string>()) : QString::number(r[11].as<long long>());
    l.bill_date = date(r[4]);
    l.input_date = date(r[5]);
    l.p_sqty = r[6].as<long long>();
    l.p_fqty = r[7].as<long long>();
    l.a_sqty = r[8].as<long long>();
    l.a_fqty = r[9].as<long long>();
    l.expiry = date(r[10]);
    lines.push_back(l);
  }
  return lines;
}

report_window::ReportRequest product_ledger_request(int mcode, Trade trade, LedgerView view,
                                                    const report_window::Period& period, const QString& from_text,
                                                    const QString& to_text, bool laser) {
  const bool billwise = view == LedgerView::Billwise;
  report_window::ReportRequest req{"stk_rpts", billwise ? "prod_led_billwise" : "prod_led_daywise", laser};
  // The heading repeats the From and To texts as typed; the rows are bounded by the parsed
  // `period`, so the two must come from the same boxes.
  req.formulas = {{"hd1", Value::of_text(std::string("Product Ledger, ") + (billwise ? "Billwise" : "Daywise") +
                                         " From " + from_text.toStdString() + " To " + to_text.toStdString())}};
  req.paper = "eight_by_twelve";
  const StatusRange st = ledger_statuses(trade);
  // Their order is that of $1 to $5 in both queries: product, lowest status, highest status,
  // start, end. Both queries test the end with `<`, so the last value is a bound that is itself
  // left out.
  const std::vector<std::string> params = {std::to_string(mcode), std::to_string(st.low), std::to_string(st.high),
                                           sql_date(period.from), sql_date(period.end_bound())};
  // Matched by position with the final select of either query; `ser` takes the row_number. A
  // column added here has to be added at the same place in both queries and in each arm of their
  // unions.
  const std::vector<std::string> columns = {"mcode", "sup_code", "pb_no", "pb_dt", "vdate", "batch", "psqty",
                                            "pfqty", "b_no", "del_dt", "b_dt", "cus", "type", "bsqty",
                                            "bfqty", "ser"};
  // The keys k1 to k3 only set the order of the rows and are dropped by the final select. In the
  // day-wise query k1 is 0 for the opening row, 1 for lots and 2 for lines, so the lots come
  // before the lines whatever their dates. The opening row is what came in before the start less
  // what went out: 100 in and 30 out give 70, and a missing sum counts as 0.
  std::string sql;
  // Here k1 is the bill number, k2 the lot code, and k3 is 0 for the lot itself and the line's
  // code for what left it, which puts a lot ahead of its lines. Line rows carry 0 as purchase
  // quantities and lot rows 0 as sold ones, so adding up a column counts no lot twice.
  if (billwise) {
    // Each lot whose bill is dated in the period, then every line ever taken from it.
    sql = std::string(
              "with lots as (select * from inventory where mcode = $1::int and stk_status between $2::int and $3::int "
              "and pur_bill_dt >= $4::date and pur_bill_dt < $5::date), r as ("
              "select l.pur_bill_no as k1, l.code as k2, 0 as k3, l.mcode, l.supcode as sup_code, "
              "case l.op when 2 then l.pur_bill_no when 3 then l.cr_note_no::text else '-' end as pb_no, "
              "l.pur_bill_dt as pb_dt, l.vdate, l.batch, l.p_sqty::bigint as psqty, l.p_fqty::bigint as pfqty, "
              "0 as b_no, current_date as del_dt, current_date as b_dt, 0 as cus, ") +
          kLotKind +
          " as type, 0::bigint as bsqty, 0::bigint as bfqty from lots l "
          "union all select l.pur_bill_no, l.code, b.code, l.mcode, l.supcode, l.pur_bill_no, l.pur_bill_dt, "
          "l.vdate, l.batch, 0, 0, " +
          kLineNumber + ", current_date, " + kLineDate + ", b.cuscode, " + kLineKind +
          ", b.sqty, b.fqty from lots l join bills b on b.invt_ref = l.code) "
          "select mcode, sup_code, pb_no, pb_dt, vdate, batch, psqty, pfqty, b_no, del_dt, b_dt, cus, type, bsqty, "
          "bfqty, row_number() over (order by k1, k2, k3) from r";
  } else {
    // The opening row, the lots entered in the period by input date, then
    // the lines of the period by their date.
    sql = std::string(
              "with r as ("
              "select 0 as k1, $4::date as k2, 0 as k3, $1::int as mcode, 0 as sup_code, 'Op Stock'::text as pb_no, "
              "$4::date as pb_dt, $4::date as vdate, '-'::text as batch, "
              "coalesce((select sum(p_sqty::bigint) from inventory where mcode = $1::int and stk_status between "
              "$2::int and $3::int and vdate < $4::date), 0) - coalesce((select sum(sqty::bigint) from bills where "
              "mcode = $1::int and stk_status between $2::int and $3::int and dn_date < $4::date), 0) as psqty, "
              "coalesce((select sum(p_fqty::bigint) from inventory where mcode = $1::int and stk_status between "
              "$2::int and $3::int and vdate < $4::date), 0) - coalesce((select sum(fqty::bigint) from bills where "
              "mcode = $1::int and stk_status between $2::int and $3::int and dn_date < $4::date), 0) as pfqty, "
              "0 as b_no, current_date as del_dt, current_date as b_dt, 0 as cus, '-'::text as type, "
              "0::bigint as bsqty, 0::bigint as bfqty "
              "union all select 1, l.vdate, l.code, l.mcode, l.supcode, l.pur_bill_no, l.pur_bill_dt, l.vdate, "
              "l.batch, l.p_sqty, l.p_fqty, 0, l.pur_bill_dt, current_date, 0, ") +
          kLotKind +
          ", 0, 0 from inventory l where l.mcode = $1::int and l.stk_status between $2::int and $3::int "
          "and l.vdate >= $4::date and l.vdate < $5::date "
          "union all select 2, b.dn_date, b.code, b.mcode, b.cuscode, '-', current_date, "
          "case when b.op between 1 and 4 then b.dn_date else current_date end, b.batch, 0, 0, " +
          kLineNumber + ", current_date, " + kLineDate + ", 0, " + kLineKind +
          ", b.sqty, b.fqty from bills b where b.mcode = $1::int and b.stk_status between $2::int and $3::int "
          "and b.dn_date >= $4::date and b.dn_date < $5::date) "
          "select mcode, sup_code, pb_no, pb_dt, vdate, batch, psqty, pfqty, b_no, del_dt, b_dt, cus, type, bsqty, "
          "bfqty, row_number() over (order by k1, k2, k3) from r";
  }
  req.selects = {{report_window::work_table("prod_led"), columns, {sql, params}}};
  return req;
}

}  // namespace pelm::stock_reports
