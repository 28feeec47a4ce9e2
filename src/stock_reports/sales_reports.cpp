// The sales reports' requests; see sales_reports.h.
#include "stock_reports/sales_reports.h"

#include <QRegularExpression>

#include "core/shared/notice.h"

namespace pelm::stock_reports {
namespace {

using report::Value;
using report_window::ReportRequest;
using report_window::sql_date;
using report_window::work_table;

Value number(long long n) { return Value::of_number(n); }
std::string text(const QString& s) { return s.toStdString(); }

// Column 0 must be an integer code and column 1 the label. Both are read with as<>(), which throws
// on a null, so a single null label stops the whole list instead of leaving out an entry. Entries
// keep the order of the query, so each caller has to bring its own "order by".
core::PickList pick_list(pqxx::transaction_base& tx, const std::string& sql) {
  core::PickList list;
  for (const auto& r : tx.exec(sql)) list.push_back({r[0].as<int>(), QString::fromStdString(r[1].as<std::string>())});
  return list;
}

// The period as the two date formulas every dated sales layout declares:
// its first day and the day after its last (compared with "<").
void period_formulas(ReportRequest& req, const report_window::Period& p) {
  req.formulas.push_back({"d_from", Value::of_date(p.from)});
  req.formulas.push_back({"d_to", Value::of_date(p.end_bound())});
}

// Every report here is read whole (to the last page's totals): the plan of
// its cursor is made for the whole result, not for its first rows.
void read_whole(ReportRequest& req) {
  // "set local" lasts until the transaction ends, so later work in the same session plans as
  // before. The hook is assigned, not appended: a request that needs another fill step must
  // combine the two, or the later assignment replaces the earlier.
  req.fill = [](pqxx::work& tx, const report_window::Progress&) { tx.exec0("set local cursor_tuple_fraction = 1"); };
}

// The line's value in the area-wise reports: the effective price with or
// without tax, times the sold quantity or the sold and free quantity.
std::string line_value(bool with_tax, bool with_free) {
  // Yields SQL text, not a figure, and the alias b must be bills in the statement that takes it.
  // Each line is rounded to 2 places before the caller's sum(), so totals add up rounded lines.
  // Without tax but with free goods it reads "round(b.eff_sal_price_no_tax * (b.sqty + b.fqty),
  // 2)".
  return std::string("round(") + (with_tax ? "b.eff_sal_price_tax" : "b.eff_sal_price_no_tax") +
         (with_free ? " * (b.sqty + b.fqty)" : " * b.sqty") + ", 2)";
}
// A returned lot's value at its landed cost, the same four ways.
std::string return_value(bool with_tax, bool with_free) {
  // Here the alias i must be inventory in the enclosing statement.
  return std::string("round(") + (with_tax ? "i.l_cost_tax" : "i.l_cost_no_tax") +
         (with_free ? " * (i.p_sqty + i.p_fqty)" : " * i.p_sqty") + ", 2)";
}

// The sentences tell the reader which of the four forms of line_value was summed, so the two must
// change together. The leading blank separates them from the full stop that ends the period in the
// heading.
const char* sale_sentence(bool tax, bool free) {
  if (!free) return tax ? " Sale Value Includes Tax But Does Not Include Free Qty." : " Sale Value Does Not Include Tax Or Free Qty.";
  return tax ? " Sale Value Includes Tax and Free Qty." : " Sale Value Does Not Include Tax But Includes Free Qty.";
}
// Counterpart for return_value, chosen by the same two flags.
const char* return_sentence(bool tax, bool free) {
  if (!free)
    return tax ? " Sales Return Value Includes Tax But Does Not Include Free Qty."
               : " Sales Return Value Does Not Include Tax Or Free Qty.";
  return tax ? " Sale Return Value Includes Tax and Free Qty." : " Sales Return Value Does Not Include Tax But Includes Free Qty.";
}

// What a format means: the stem that area_layout builds the report name from, and the key columns
// that keep their real value in the grouped select.
struct AreaKeys {
  const char* layout;
  bool man, area, cus, prod;
};
AreaKeys area_keys(AreaFormat f) {
  switch (f) {
    case AreaFormat::MACP: return {"MACP", true, true, true, true};
    case AreaFormat::MAC: return {"MAC", true, true, true, false};
    case AreaFormat::MA: return {"MA", true, true, false, false};
    case AreaFormat::PAC: return {"PAC", false, true, true, true};
    case AreaFormat::PA: return {"PA", false, true, false, true};
    case AreaFormat::AreaTotals: return {"areawise", false, true, false, false};
    case AreaFormat::AreaCustomers: return {"areawise_cus", false, true, true, false};
    case AreaFormat::AreaProducts: return {"areawise_prod", false, true, false, true};
  }
  // Reached only by a value outside the enumeration, which is then treated as MACP. A new format
  // needs its own case above, or it would silently group by all four keys.
  return {"MACP", true, true, true, true};
}
// Depends on the order of the enumeration: AreaTotals and whatever is declared after it count as
// own-sales-only formats. Inserting a format in the wrong half changes both its layout name and
// whether area_sales_request accepts it.
bool area_only(AreaFormat f) { return f >= AreaFormat::AreaTotals; }

// A decimal number as typed (sign, digits, one point), or nullopt.
std::optional<std::string> decimal(const QString& typed) {
  // Two alternatives: digits with an optional point and fraction (groups 1 to 3), or a bare point
  // that must have digits after it (groups 4 and 5). So "5." and ".5" pass, while ".", "1,5" and
  // an empty box do not.
  static const QRegularExpression re(R"(^\s*([-+]?)(\d+)(?:\.(\d*))?\s*$|^\s*([-+]?)\.(\d+)\s*$)");
  const auto m = re.match(typed);
  if (!m.hasMatch()) return std::nullopt;
  // Groups of the alternative that did not match come back empty, so joining the pairs picks the
  // one that did.
  QString sign = m.captured(1) + m.captured(4), whole = m.captured(2), frac = m.captured(3) + m.captured(5);
  if (whole.isEmpty()) whole = "0";
  while (whole.size() > 1 && whole.startsWith('0')) whole.remove(0, 1);
  while (frac.endsWith('0')) frac.chop(1);
  // Brings equal numbers to one spelling: "+007.50" becomes "7.5" and ".50" becomes "0.5". The
  // zero test has to follow the stripping of zeros, so that "-0.00", by then "0", loses its sign
  // while "-0.5" keeps it.
  if (sign == "+") sign.clear();
  QString n = whole + (frac.isEmpty() ? "" : "." + frac);
  if (n == "0") sign.clear();
  return (sign + n).toStdString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

core::PickList batch_product_list(pqxx::transaction_base& tx, Trade trade) {
  if (trade == Trade::Agent)
    return pick_list(tx, "select mcode, upper(mname) || ' > ' || packing from medicines order by mname, mcode");
  // The inner join leaves out a product whose manufacturer has no row in manufactures; the agent
  // list above has no such condition. The code as second sort key gives products of the same name
  // a fixed order.
  return pick_list(tx,
                   "select m.mcode, upper(m.mname) || ' > ' || m.packing || ' > ' || f.man_name "
                   "from medicines m join manufactures f on f.man_code = m.manufacturer order by m.mname, m.mcode");
}

core::PickList salesman_list(pqxx::transaction_base& tx) {
  return pick_list(tx, "select code, name from salesman order by name, code");
}
core::PickList rep_list(pqxx::transaction_base& tx) {
  return pick_list(tx, "select code, name from reps order by name, code");
}
core::PickList delivery_boy_list(pqxx::transaction_base& tx) {
  return pick_list(tx, "select code, name from deliveryboy order by name, code");
}

// ---------------------------------------------------------------------------
// Batch-wise and day sales

ReportRequest batch_sales_request(const BatchSalesChoice& c) {
  ReportRequest req{"sal_rpts", "sal_bat", false};
  // Used in the heading only; the lines are chosen by mcode.
  const std::string product = text(c.product.trimmed());
  req.formulas = {{"hd1", Value::of_text(c.trade == Trade::Agent ? "Batchwise Stock Out Of Product " + product
                                                                 : "Batchwise Stock Output Of " + product)},
                  {"mcode", number(c.mcode)},
                  {"ca_sale", number(ca_sale(c.trade))}};
  // Must follow the assignment to formulas, which replaces the whole list; the two dates are
  // appended to it.
  period_formulas(req, c.period);
  req.paper = "eight_by_twelve";
  read_whole(req);
  return req;
}

ReportRequest day_sales_request(const DaySalesChoice& c) {
  // The laser summary's file is named day_sales_s_SUM, not day_sales_SUM_s.
  const std::string layout = c.summary ? (c.laser ? "day_sales_s_SUM" : "day_sales_sum")
                                       : (c.laser ? "day_sal_det_s" : "day_sal_det");
  ReportRequest req{"sal_rpts", layout, false};
  // The optional maker travels as a pair, a switch and a code: none gives man_on 0 and man 0,
  // maker 12 gives man_on 1 and man 12. The switch is what tells "all makers" from a real code 0.
  req.formulas = {{"hd1", Value::of_text("Sales Report From " + text(c.from_text) + " To " + text(c.to_text) + " ")},
                  {"man_on", number(c.maker ? 1 : 0)},
                  {"man", number(c.maker.value_or(0))}};
  period_formulas(req, c.period);
  req.paper = "eight_by_twelve";
  read_whole(req);
  return req;
}

// ---------------------------------------------------------------------------
// Products sold

long long box_number(const QString& text) {
  // At most 15 digits are taken, so the value cannot overflow a long long. Text after the number
  // is ignored: "12/A" gives 12, "A12" gives 0.
  static const QRegularExpression lead(R"(^\s*([-+]?\d{1,15}))");
  const auto m = lead.match(text);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

ReportRequest products_sold_request(const SoldChoice& c) {
  // Indexed by SoldFormat, so the letters must stay in the order of that enumeration:
  // Alphabetical, Manufacturer, Rack.
  static const char* formats[] = {"A", "M", "R"};
  const std::string layout = std::string(c.by_delivery_boy ? "item_list_db_" : "item_list_") +
                             formats[static_cast<int>(c.format)];
  // The laser choice goes into the request's third member here, while the day, area and salesman
  // reports spell it into the layout name.
  ReportRequest req{"sal_rpts", layout, c.laser};
  const char* kind = c.kind == SoldKind::CashBill       ? " Cash Bill From B. No. "
                     : c.kind == SoldKind::DeliveryNote ? " Delivery Note From D. N. No. "
                                                        : " Credit Bill From D. N. No. ";
  const std::string from = text(c.from_text), to = text(c.to_text);
  std::string hd1;
  switch (c.format) {
    case SoldFormat::Alphabetical: hd1 = "Alphabetical List Of Items Sold In " + std::string(kind) + from + " To " + to + "."; break;
    case SoldFormat::Manufacturer:
      hd1 = "List Of Items Sold In " + std::string(kind) + from + " To " + to + ", Grouped By Manufacturer.";
      break;
    case SoldFormat::Rack: hd1 = "List Of Items Sold In " + std::string(kind) + from + " To " + to + ", Grouped By Rack ID."; break;
  }
  // The op numbers stored on the lines, the same ones profit_request tells documents apart by.
  // SoldKind is declared in another order (CashBill is 0 there but op 2), so a plain cast would
  // pick the wrong documents.
  const int op = c.kind == SoldKind::DeliveryNote ? 1 : c.kind == SoldKind::CashBill ? 2 : 3;
  req.formulas = {{"hd1", Value::of_text(hd1)},
                  {"op", number(op)},
                  {"no_from", number(c.from)},
                  {"no_to", number(c.to)}};
  // These three go only with the item_list_db_ layouts; without by_delivery_boy a chosen boy is
  // ignored. With no boy the heading is empty and db_on 0 marks the code 0 as no choice.
  if (c.by_delivery_boy) {
    req.formulas.push_back({"hd2", Value::of_text(c.boy ? "Del boy - " + text(c.boy->name.trimmed().toUpper()) : "")});
    req.formulas.push_back({"db_on", number(c.boy ? 1 : 0)});
    req.formulas.push_back({"db", number(c.boy ? c.boy->code : 0)});
  }
  req.paper = "eight_by_twelve";
  read_whole(req);
  return req;
}

// ---------------------------------------------------------------------------
// Area-wise sales and returns

std::string area_layout(const AreaChoice& c) {
  // Own sales by AreaTotals give "areawise", returns by MA on a laser "sal_rtn_MA_s". The name is
  // built without checking the combination; area_sales_request refuses the unsupported ones before
  // it calls this.
  const AreaKeys k = area_keys(c.format);
  std::string name = c.source == AreaSource::Returns ? std::string("sal_rtn_") + k.layout
                     : area_only(c.format)           ? std::string(k.layout)
                                                     : std::string("sal_") + k.layout;
  // The order of the suffixes is part of the file name: "_s" first, then "_ca".
  if (c.laser) name += "_s";
  if (c.source == AreaSource::AgentSales) name += "_ca";
  return name;
}

ReportRequest area_sales_request(const AreaChoice& c) {
  if (c.source != AreaSource::OwnSales && area_only(c.format))
    throw std::invalid_argument("the area totals are a report of own sales only");
  ReportRequest req{"sal_rpts", area_layout(c), false};
  const bool returns = c.source == AreaSource::Returns;
  // Only the two formats led by the product get the product heading. MACP and AreaProducts also
  // group by product but keep the area-wise wording.
  const bool by_product = c.format == AreaFormat::PAC || c.format == AreaFormat::PA;
  std::string opening;
  if (returns) opening = by_product ? "Productwise Sales Returns, Grouped By Area From " : "Areawise Sales Returns From ";
  else opening = by_product ? "Product Sales, Areawise From " : "Areawise Sales From ";
  req.formulas = {{"hd1", Value::of_text(opening + text(c.from_text) + " To " + text(c.to_text) + "." +
                                         (returns ? return_sentence(c.with_tax, c.with_free)
                                                  : sale_sentence(c.with_tax, c.with_free)))}};
  req.paper = c.laser && !returns ? "eight_by_thirteen" : "eight_by_twelve";

  // The keys the format groups by; the others are 0 in every row.
  const AreaKeys k = area_keys(c.format);
  // A key that is off becomes the constant 0 instead of being dropped, so the select keeps seven
  // columns and "group by 1, 2, 3, 4" fits each format. For MA the last two keys are 0, which
  // leaves one row per maker and area.
  auto key = [](bool on, const char* column) { return on ? std::string(column) : std::string("0"); };
  std::string sql;
  std::vector<std::string> params = {sql_date(c.period.from), sql_date(c.period.end_bound())};
  if (returns) {
    // Lots taken back on credit notes, of every trade; the account is the
    // credit note's, the area that account's.
    sql = "select " + key(k.man, "m.manufacturer") + ", " + key(k.area, "coalesce(a.area, 0)") + ", " +
          key(k.cus, "i.supcode") + ", " + key(k.prod, "i.mcode") +
          ", sum(i.p_sqty::bigint), sum(i.p_fqty::bigint), sum(" + return_value(c.with_tax, c.with_free) +
          ") from inventory i left join medicines m on m.mcode = i.mcode left join ledger_acts a on a.code = i.supcode "
          "where i.op = 3 and i.vdate >= $1::date and i.vdate < $2::date group by 1, 2, 3, 4";
  } else {
    // Delivery notes, bills and unsaved lines (op below 4) of the trade by
    // delivery date; the area is the customer's.
    sql = "select " + key(k.man, "coalesce(m.manufacturer, 0)") + ", " + key(k.area, "coalesce(a.area, 0)") + ", " +
          key(k.cus, "b.cuscode") + ", " + key(k.prod, "b.mcode") +
          ", sum(b.sqty::bigint), sum(b.fqty::bigint), sum(" + line_value(c.with_tax, c.with_free) +
          ") from bills b left join medicines m on m.mcode = b.mcode left join ledger_acts a on a.code = b.cuscode "
          "where b.op < 4 and b.ca_sale = $3::int and b.dn_date >= $1::date and b.dn_date < $2::date "
          "group by 1, 2, 3, 4";
    // Only the sales statement has a $3. The returns statement has two placeholders, and the
    // number of values bound must match.
    params.push_back(std::to_string(c.source == AreaSource::AgentSales ? 1 : 0));
  }
  // The select's columns are matched to these names by position, so a change in either branch's
  // select list must keep this order.
  req.selects = {{work_table("sal_area_rpt"), {"man", "area", "cus", "mcode", "sqty", "fqty", "value"}, {sql, params}}};
  read_whole(req);
  return req;
}

// ---------------------------------------------------------------------------
// Salesman performance

ReportRequest salesman_request(const SalesmanChoice& c) {
  ReportRequest req{"sal_rpts", c.summary ? "sal_man_per_SUM" : "sal_man_per", false};
  // The suffix comes last and in capitals here: a laser summary is "sal_man_per_SUM_S".
  if (c.laser) req.layout += "_S";
  req.formulas = {
      {"hd", Value::of_text("Salesman Performance Report From " + text(c.from_text) + " To " + text(c.to_text) + " ")}};
  req.paper = c.laser ? "eight_by_thirteen" : "eight_by_twelve";
  // Sales: one row per bill and salesman, of own salable stock; a cash bill
  // is numbered by its cash number, a credit bill by its credit number.
  // Returns: one row per credit note at landed cost without tax.
  const std::string sql =
      "select case when max(inv_no_cash) > 0 then max(inv_no_cash) else max(inv_no_credit) end, "
      "case when max(inv_no_cash) > 0 then 'Ca' else 'Cr' end, max(inv_date), "
      "coalesce(sum(sqty * eff_sal_price_no_tax), 0), 0, max(cuscode), srep "
      "from bills where srep > 0 and stk_status < 6 and op in (2, 3) and inv_date >= $1::date and inv_date < $2::date "
      "group by vno, srep "
      "union all "
      "select max(cr_note_no), 'CN', max(vdate), 0, coalesce(sum(p_sqty * l_cost_no_tax), 0), max(supcode), "
      "max(s_rep) from inventory where stk_status < 6 and op = 3 and vdate >= $1::date and vdate < $2::date "
      "group by vno";
  // Both halves of the union give these seven columns in this order: a sale fills inv_val and
  // leaves cr_val 0, a credit note the reverse. A bill shared by two salesmen gives two rows, each
  // with that salesman's part of the value. The halves share $1 and $2, so the dates are bound
  // once.
  req.selects = {{work_table("sal_man_per"),
                  {"inv_no", "inv_type", "inv_date", "inv_val", "cr_val", "party", "sal_man"},
                  {sql, {sql_date(c.period.from), sql_date(c.period.end_bound())}}}};
  read_whole(req);
  return req;
}

// ---------------------------------------------------------------------------
// Profits

ReportRequest profit_request(const ProfitChoice& c) {
  struct Form {
    const char* bill_layout;
    const char* bill_heading;
    const char* prod_layout;
    const char* prod_heading;
  };
  // One row per ProfitForm, in the order of that enumeration, as the form's value is the index.
  static const Form forms[] = {
      {"profit_bill_itemwise", "Profit Analysis ( Productwise ), Billwise Detailed, From ", "profit_prod_bill_itemwise",
       "Profit Analysis, Itemwise, From "},
      {"PROfit_billwise", "Profit Analysis ( Productwise ), Billwise Summary, From ", "PROfit_prod_billwise",
       "Profit Analysis, Billwise, From "},
      {"PROfit_daywise", "Profit Analysis ( Productwise ),  Daywise Summary, From ", "PROfit_prod_day_sum",
       "Profit Analysis, Daywise Summary, From "},
      {"PROfit_monwise", "Profit Analysis ( Productwise ), Monthwise Summary, From ", "PROfit_prod_mon_sum",
       "Profit Analysis, Monthwise Summary, From "},
  };
  const Form& f = forms[static_cast<int>(c.form)];
  ReportRequest req{"sal_rpts", c.by_product ? f.prod_layout : f.bill_layout, c.laser};
  req.formulas = {{"hd1", Value::of_text(std::string(c.by_product ? f.prod_heading : f.bill_heading) +
                                         text(c.from_text) + " To " + text(c.to_text) + ".")}};
  req.paper = c.laser ? "eight_by_thirteen" : "eight_by_twelve";

  // Keys from code: lines (detailed), bills, days or months; the product in
  // front in the product-wise forms. A line's date is its delivery date on
  // a delivery note, its invoice date on a bill. Only the keys the form
  // groups by are grouped (the others are constants), the day first: the
  // groups come out in the order the bill and day layouts print them.
  const bool lines = c.form == ProfitForm::BillDetailed;
  // The detailed form is a finer bill form, so it takes the bill keys too, and the product key
  // even when the report is not product-wise.
  const bool bills = lines || c.form == ProfitForm::BillSummary;
  const bool product = c.by_product || lines;
  // Used both as the selected date and in the period test, so a line is always grouped by the date
  // that let it in.
  const std::string day = "case when b.op = 1 then b.dn_date else b.inv_date end";
  // The numbers are positions in the select list below, and each flag must switch a column and its
  // position together; a real column left out of the grouping is an error on the server. A
  // product-wise bill summary gives "group by 4, 2, 3, 5, 1". A month summary by customer has only
  // "group by 4", where lines of 3 and 28 March both fall on 1 March.
  std::string keys = "group by 4";
  if (bills) keys += ", 2, 3, 5";
  if (product) keys += ", 1";
  if (lines) keys += ", 6, 7";
  const std::string sql =
      "select " + std::string(product ? "b.mcode" : "0") + ", " + (bills ? "b.op" : "0") + ", " +
      (bills ? "case b.op when 1 then b.dn_no when 2 then b.inv_no_cash else b.inv_no_credit end" : "0") + ", " +
      (c.form == ProfitForm::MonthSummary ? "date_trunc('month', " + day + ")::date" : day) + ", " +
      (bills ? "b.cuscode" : "0") + ", " + (lines ? "b.code" : "0") + ", " + (lines ? "b.batch" : "'-'") +
      // sum() of an integer column is a bigint summed in 64 bits: exact, and
      // cheaper than a sum of bigints, which is kept as a numeric.
      ", sum(b.sqty), sum(b.fqty), sum(round(b.sqty * b.eff_sal_price_no_tax, 2)), "
      "sum(round(b.sqty * b.l_cost_no_tax, 2)) from bills b "
      "where b.op between 1 and 3 and " + day + " >= $1::date and " + day + " < $2::date " +
      (c.code ? std::string(c.by_product ? "and b.mcode = $3::int " : "and b.cuscode = $3::int ") : std::string()) +
      keys;
  std::vector<std::string> params = {sql_date(c.period.from), sql_date(c.period.end_bound())};
  // Follows the same test that puts $3 into the statement, so placeholders and values agree. What
  // counts is whether a code is present, not its value: a code of 0 still filters.
  if (c.code) params.push_back(std::to_string(*c.code));
  req.selects = {{work_table("profit_rpt"),
                  {"mcode", "op", "no", "dt", "cus", "line", "batch", "sqty", "fqty", "sale", "cost"},
                  {sql, params}}};
  read_whole(req);
  return req;
}

// Takes no period. The lower bound is checked first, so when both boxes are wrong the refusal
// names Text1. The bounds may have either sign and are passed on in the order given, without being
// swapped.
ReportRequest negative_profit_request(const QString& lower, const QString& upper) {
  const auto lo = decimal(lower);
  if (!lo) throw core::Refused("INVALID DATA", "Text1", "");
  const auto hi = decimal(upper);
  if (!hi) throw core::Refused("INVALID DATA", "Text2", "");
  ReportRequest req{"sal_rpts", "prof_negate", false};
  // Heading and bounds use the same normalised text, so a typed " 05.0" prints as "5%", the number
  // the lines are compared with.
  req.formulas = {{"hd1", Value::of_text("REPORT FOR PROFIT % BETWEEN " + *lo + "%  AND " + *hi + "%")},
                  {"pct_lo", Value::of_number(*lo)},
                  {"pct_hi", Value::of_number(*hi)}};
  req.paper = "eight_by_twelve";
  read_whole(req);
  return req;
}

}  // namespace pelm::stock_reports
