// The stock reports' requests; see stock_reports.h.
#include "stock_reports/stock_reports.h"

#include <QRegularExpression>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/notice.h"
#include "platform/money/money.h"

namespace pelm::stock_reports {
namespace {

using report::Value;
using report_window::ReportRequest;
using report_window::sql_date;
using report_window::work_table;

Value number(long long n) { return Value::of_number(n); }

// hd2 of the landed-cost and MRP valuations of the current stock.
const char* current_heading(Valuation v) {
  switch (v) {
    case Valuation::SaleQtyWithTax: return "Stock Value Excludes Free Stock And Includes Tax.";
    case Valuation::SaleQtyNoTax: return "Stock Value Excludes Free Stock And Tax.";
    case Valuation::AllQtyWithTax: return "Stock Value Includes Free Stock And Includes Tax.";
    case Valuation::AllQtyNoTax: return "Stock Value Includes Free Stock And Tax.";
    case Valuation::SaleQtyAtMrp: return "Stock Value Excludes Free Stock And Includes Tax.";
    case Valuation::AllQtyAtMrp: return "Stock Value Includes Free Stock .";
    case Valuation::None: break;
  }
  return "";
}

// The as-on wording has no text for the valuations at MRP or for None; both give an empty second
// heading.
const char* as_on_heading(Valuation v) {
  switch (v) {
    case Valuation::SaleQtyWithTax: return "Stock Value Excludes Free Stock And Includes Tax.";
    case Valuation::SaleQtyNoTax: return "Stock Value Excludes Free Stock And Excludes Tax.";
    case Valuation::AllQtyWithTax: return "Stock value Includes Free Stock And Includes Tax.";
    case Valuation::AllQtyNoTax: return "Stock value Includes Free Stock And Excludes Tax.";
    default: return "";
  }
}

// Stops the request when values would be shown without the right to them. A criterion on value
// counts too, even with no valuation chosen, because the list of lots that pass it would tell
// their value.
void refuse_values_without_right(const StockChoice& choice) {
  const bool valued = choice.valuation != Valuation::None ||
                      (choice.criteria && choice.criteria->kind == CriteriaKind::Value);
  if (valued && !may_see_stock_values()) throw core::Refused(kNoStockValues, "Command2", "Pelm : ERROR");
}

// Accepts a choice without criteria. Otherwise the amount, trimmed, must parse as money and not be
// negative: "0" passes, "-1" and "abc" are refused. It runs before `stock_formulas`, which passes
// the amount on as a number.
void check_criteria(const StockChoice& choice) {
  if (!choice.criteria) return;
  const auto amount = Money::parse(QString::fromStdString(choice.criteria->amount).trimmed().toStdString());
  if (!amount || *amount < Money()) throw core::Refused(kNegativeCriteria, "Text1", "Pelm : INVALID DATA");
}

// The formulas that the current and as-on layouts share: headings, the
// status range, the valuation and the criteria.
void stock_formulas(ReportRequest& req, const StockChoice& choice, const std::string& hd1, const char* hd2,
                    StatusRange range) {
  // Without a valuation the cost label and both total labels are sent as empty texts.
  const bool valued = choice.valuation != Valuation::None;
  const bool mrp = choice.valuation == Valuation::SaleQtyAtMrp || choice.valuation == Valuation::AllQtyAtMrp;
  // This assignment replaces the whole list, so formulas of a caller's own, such as `in_from`,
  // must be added after the call.
  req.formulas = {
      {"hd1", Value::of_text(std::string(format_heading(choice.format)) + " " + hd1)},
      {"hd2", Value::of_text(hd2)},
      {"l_cost_label", Value::of_text(valued ? (mrp ? "M.Cost" : "L Cost") : "")},
      {"v_total", Value::of_text(valued ? "Total : " : "")},
      {"g_total", Value::of_text(valued ? "Grand Total : " : "")},
      {"st_lo", number(range.low)},
      {"st_hi", number(range.high)},
      {"val_mode", number(static_cast<int>(choice.valuation))},
      {"cri_on", number(choice.criteria ? 1 : 0)},
  };
  // The three details are sent only with criteria; `cri_on` is sent either way and tells the two
  // cases apart.
  if (choice.criteria) {
    req.formulas.push_back({"cri_kind", number(static_cast<int>(choice.criteria->kind))});
    req.formulas.push_back({"cri_sign", number(static_cast<int>(choice.criteria->sign))});
    req.formulas.push_back({"cri_amount", Value::of_number(choice.criteria->amount)});
  }
}

// Joins the parts of a layout's name: prefix "cstk_", format code "man", by batch and with a
// period gives "cstk_man_PPB_pur".
std::string layout_name(const char* prefix, const StockChoice& choice, bool period) {
  return std::string(prefix) + format_code(choice.format) + (choice.by_batch ? "_PPB" : "_PP") +
         (period ? "_pur" : "");
}

}  // namespace

// Both ends are included. Own stock takes 0 to 5, or 0 to 12 for all; the agent trade takes 13
// alone, or 13 to 32767. The ranges of the two trades never overlap, so a report made with one
// does not pick up the other's lots.
StatusRange status_range(Trade trade, bool all) {
  if (trade == Trade::Own) return {0, all ? 12 : 5};
  return {13, all ? 32767 : 13};
}

// The trade as a 1 or 0 flag, which `non_salable_request` sends in place of a status range.
int ca_sale(Trade trade) { return trade == Trade::Agent ? 1 : 0; }

// Indexed by the number of the Format without a bounds check. A new format needs an entry at the
// same position here and in `format_heading`.
const char* format_code(Format format) {
  static const char* codes[] = {"alp", "sup", "man", "cat", "rak"};
  return codes[static_cast<int>(format)];
}

const char* format_heading(Format format) {
  static const char* names[] = {"Alphabetical", "Supplierwise", "Manufacturerwise", "Categorywise", "Rack ID"};
  return names[static_cast<int>(format)];
}

// Including free stock wins when both flags are set. With neither there is no valuation, and
// `with_tax` has no effect.
Valuation landed_cost_valuation(bool excluding_free, bool including_free, bool with_tax) {
  if (including_free) return with_tax ? Valuation::AllQtyWithTax : Valuation::AllQtyNoTax;
  if (excluding_free) return with_tax ? Valuation::SaleQtyWithTax : Valuation::SaleQtyNoTax;
  return Valuation::None;
}

// Only the single sign is accepted, with spaces around it ignored: " > " gives Greater, while ">="
// gives nothing.
std::optional<Sign> sign_named(const QString& text) {
  const QString t = text.trimmed();
  if (t == ">") return Sign::Greater;
  if (t == "<") return Sign::Less;
  if (t == "=") return Sign::Equal;
  return std::nullopt;
}

bool may_see_stock_values() { return core::holds_right(core::Right::ClosingStockValues); }

// Unlike `stock_as_on_request`, this fills no work table: the choice reaches the layout through
// its name and the formulas. Both checks come first, so a refused choice throws before anything is
// built.
ReportRequest current_stock_request(const StockChoice& choice) {
  refuse_values_without_right(choice);
  check_criteria(choice);
  ReportRequest req{"stk_rpts", layout_name("cstk_", choice, choice.input.has_value()), choice.laser};
  // The full stop is added at the call below, after the optional period text, and `stock_formulas`
  // puts the format's heading in front: "Alphabetical Shelf Stock Report."
  std::string hd1 = "Shelf Stock Report";
  if (choice.input) {
    hd1 += ", Material Input Between " + report_window::box_text(choice.input->from).toStdString() + " - " +
           report_window::box_text(choice.input->to).toStdString();
  }
  stock_formulas(req, choice, hd1 + ".", current_heading(choice.valuation),
                 status_range(choice.trade, choice.all_stock));
  if (choice.input) {
    // Lots that entered stock on the from day up to and with the to day, in
    // the agent window too: starting there a day early would list lots of
    // the day before the period that the heading names.
    req.formulas.push_back({"in_from", Value::of_date(choice.input->from)});
    req.formulas.push_back({"in_to", Value::of_date(choice.input->end_bound())});
  }
  req.paper = choice.laser ? "eight_by_thirteen" : "ten_by_twelve";
  return req;
}

// Works stock back to a past day from the present lots. A lot with `t_sqty` 100 and bill lines of
// 20 and 10 up to that day gives 70. The left join and `coalesce` keep lots that have no bill
// lines, with nothing taken off. The bound is the next day, compared with "less than": for 31
// March it is 1 April, so the whole of the 31st counts.
ReportRequest stock_as_on_request(const StockChoice& choice, const QDate& as_on) {
  refuse_values_without_right(choice);
  check_criteria(choice);
  // The copy drops the all-stock option and the input period, which this report does not apply.
  // The range is therefore 0 to 5 or 13 alone, and the layout name never ends in "_pur".
  StockChoice c = choice;
  c.all_stock = false;
  c.input.reset();
  ReportRequest req{"stk_rpts", layout_name("astk_", c, false), c.laser};
  const StatusRange range = status_range(c.trade, false);
  stock_formulas(req, c, "Shelf Stock  As On " + report_window::box_text(as_on).toStdString(),
                 as_on_heading(c.valuation), range);
  req.paper = c.laser ? "eight_by_thirteen" : "ten_by_twelve";
  // One row per lot received up to the day: its quantities then are today's
  // split less every line of the lot dated up to the day (whatever its kind).
  req.selects = {{work_table("stk_rpt"),
                  {"code", "mcode", "sqty", "fqty", "supcode", "batch", "l_cost_tax", "l_cost_no_tax"},
                  {"select i.code, i.mcode, i.t_sqty - coalesce(b.bs, 0), i.t_fqty - coalesce(b.bf, 0), i.supcode, "
                   "i.batch, i.l_cost_tax, i.l_cost_no_tax "
                   "from inventory i left join (select invt_ref, sum(sqty) as bs, sum(fqty) as bf from bills "
                   "where stk_status between $1::int and $2::int and dn_date < $3::date group by invt_ref) b "
                   "on b.invt_ref = i.code "
                   "where i.stk_status between $1::int and $2::int and i.vdate < $3::date",
                   {std::to_string(range.low), std::to_string(range.high), sql_date(as_on.addDays(1))}}}};
  return req;
}

// Takes the number at the start of the text and ignores what follows: "12.5 pcs" gives "12.5",
// "+3" gives "3" and "-4" stays "-4". A digit must come before the point, so ".5" gives "0", as
// does text without a number. The result stays text, so no digits are lost to rounding.
std::string leading_number(const QString& text) {
  static const QRegularExpression lead(R"(^\s*([-+]?\d+(\.\d+)?))");
  const auto m = lead.match(text);
  if (!m.hasMatch()) return "0";
  QString n = m.captured(1);
  if (n.startsWith('+')) n.remove(0, 1);
  return n.toStdString();
}

// Values own stock as on a day, with quantities worked back as in `stock_as_on_request`. The
// markup is a percentage added to each unit cost and rounded to two places before any quantity is
// applied: a cost of 50.00 with markup 10 gives 55.00. Both costs and both quantities are always
// selected; `with_free` and `with_tax` go to the layout as flags.
ReportRequest bank_stock_request(const BankChoice& choice) {
  ReportRequest req{"stk_rpts", choice.by_product ? "bstk_PM" : "bstk_M", choice.laser};
  const std::string date = report_window::box_text(choice.as_on).toStdString();
  const char* hd2 = choice.with_free ? (choice.with_tax ? "Stock Valuation Includes Free Qty and Tax."
                                                        : "Stock Valuation Includes Free Qty and Excludes Tax.")
                                     : (choice.with_tax ? "Stock Valuation Excludes Free Qty and Includes Tax."
                                                        : "Stock Valuation Excludes Free Qty and Excludes Tax.");
  req.formulas = {
      {"hd1", Value::of_text(choice.by_product ? "Stock Statement As On " + date + " With Products Of Each Manufacturer."
                                               : "Stock Statement As On  " + date + " With Manufacturer Grouping.")},
      {"hd2", Value::of_text(hd2)},
      {"with_free", number(choice.with_free ? 1 : 0)},
      {"with_tax", number(choice.with_tax ? 1 : 0)},
  };
  req.paper = "eight_by_twelve";
  // Bank statements cover the own trade only, statuses 0 to 5. The same range limits the lots and
  // the bill lines taken off them.
  const StatusRange own = status_range(Trade::Own, false);
  req.selects = {{work_table("bnk_stk_rpt"),
                  {"code", "mcode", "sqty", "fqty", "l_cost_tax", "l_cost_no_tax"},
                  {"select i.code, i.mcode, i.t_sqty - coalesce(b.bs, 0), i.t_fqty - coalesce(b.bf, 0), "
                   "round(i.l_cost_tax * (1 + 0.01 * $4::numeric), 2), "
                   "round(i.l_cost_no_tax * (1 + 0.01 * $4::numeric), 2) "
                   "from inventory i left join (select invt_ref, sum(sqty) as bs, sum(fqty) as bf from bills "
                   "where stk_status between $1::int and $2::int and dn_date < $3::date group by invt_ref) b "
                   "on b.invt_ref = i.code "
                   "where i.stk_status between $1::int and $2::int and i.vdate < $3::date",
                   {std::to_string(own.low), std::to_string(own.high), sql_date(choice.as_on.addDays(1)),
                    choice.markup}}}};
  return req;
}

// Sends only formulas and fills no work table. The heading prints `month_text` while the cut-off
// comes from `month`, so the caller must give the same month in both.
ReportRequest non_salable_request(const NonSalableChoice& choice) {
  ReportRequest req{"stk_rpts", "cstk_non_sal_man", choice.laser};
  const char* hd2 = choice.with_free
                        ? (choice.with_tax ? "Stock Value Includes Free Qty And Includes Tax Amount."
                                           : "Stock Value Includes Free Qty And Excludes Tax Amount.")
                        : (choice.with_tax ? "Stock Value Excludes Free Qty And Includes Tax Amount"
                                           : "Stock Value Excludes Free Qty And Excludes Tax Amount");
  // Only the year and month of the choice count: 15 June and 30 June both give 2 June.
  const QDate cut(choice.month.year(), choice.month.month(), 2);
  // The first two arguments of `landed_cost_valuation` are opposites here, so `val_mode` is never
  // None.
  req.formulas = {
      {"hd1", Value::of_text("Non Salable Stock Report With Expiry Date On / Before " +
                             choice.month_text.toStdString())},
      {"hd2", Value::of_text(hd2)},
      {"ca_sale", number(ca_sale(choice.trade))},
      {"cut", Value::of_date(cut)},
      {"val_mode", number(static_cast<int>(landed_cost_valuation(!choice.with_free, choice.with_free,
                                                                 choice.with_tax)))},
  };
  req.paper = "eight_by_twelve";
  return req;
}

}  // namespace pelm::stock_reports
