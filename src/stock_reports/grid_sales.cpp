// The sales grids; see grid_sales.h.
#include "stock_reports/grid_sales.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "core/shared/notice.h"
#include "core/shared/short_date.h"
#include "platform/money/money_sql.h"
#include "report_window/grid_report.h"
#include "report_window/work_table.h"

namespace pelm::stock_reports {
namespace {

// Turns a null column into a zero amount, so sums over no lines and unset prices can be added like
// any other figure.
Money money_of(const pqxx::field& f) { return f.is_null() ? Money() : f.as<Money>(); }

// The server's sum of sqty x price carries four decimals; what is shown and
// added up is the paisa.
Money paisa_of(const pqxx::field& f) { return money_of(f).rounded(2); }

// A null text reads as an empty string, so names and packings can be joined and cut without a test
// at each use.
std::string text_of(const pqxx::field& f) { return f.is_null() ? std::string() : f.as<std::string>(); }

}  // namespace

// Adding 8 instead of subtracting 4 keeps the left operand positive: January gives 9 % 12 = 9,
// whereas (1 - 4) % 12 would be -3 in C++ and index outside the arrays. December gives 20 % 12 =
// 8.
int month_slot(int calendar_month) { return (calendar_month + 8) % 12; }

const std::array<const char*, 12>& month_headings() {
  // The order must agree with month_slot, since callers pair heading s with slot s. Being static,
  // the array outlives the call and can be returned by reference.
  static const std::array<const char*, 12> names = {"APR", "MAY", "JUN", "JUL", "AUG", "SEP",
                                                    "OCT", "NOV", "DEC", "JAN", "FEB", "MAR"};
  return names;
}

core::PickList area_list(pqxx::transaction_base& tx) {
  core::PickList list;
  for (const auto& r : tx.exec("select code, upper(name) from area order by name, code"))
    list.push_back({r[0].as<int>(), QString::fromStdString(text_of(r[1]))});
  return list;
}

// Adds only the months that hold a figure; a row filled for quantities has no values and totals
// zero.
Money CrossTabRow::value_total() const {
  Money sum;
  for (const auto& v : value)
    if (v) sum += *v;
  return sum;
}

long long CrossTabRow::sale_total() const {
  long long sum = 0;
  for (const auto& v : sale) sum += v.value_or(0);
  return sum;
}

long long CrossTabRow::free_total() const {
  long long sum = 0;
  for (const auto& v : free) sum += v.value_or(0);
  return sum;
}

// The server returns one line per product and month, and the loop folds a product's lines into one
// CrossTabRow. Only the figures of the asked kind are stored; those of the other kind stay empty.
std::vector<CrossTabRow> sales_cross_tab(pqxx::transaction_base& tx, int man_code, CrossKind kind) {
  // The month is taken without its year, so lines of the same calendar month share a slot whatever
  // their year. Ordering by name and then mcode keeps a product's months next to each other even
  // when two products have the same name; the loop below depends on that.
  const auto result = tx.exec_params(
      "select m.mcode, max(m.mname), max(m.packing), extract(month from b.dn_date)::int,"
      "       coalesce(sum(b.sqty * b.eff_sal_price_no_tax), 0), coalesce(sum(b.sqty), 0), coalesce(sum(b.fqty), 0)"
      "  from bills b join medicines m on m.mcode = b.mcode"
      " where b.stk_status < 6 and b.op < 4 and m.manufacturer = $1 and b.dn_date is not null"
      " group by m.mcode, extract(month from b.dn_date)"
      " order by max(m.mname), m.mcode",
      man_code);
  std::vector<CrossTabRow> rows;
  for (const auto& r : result) {
    const int mcode = r[0].as<int>();
    // A change of mcode opens a new row. Looking at the last row is enough because the statement
    // delivers each product's lines together.
    if (rows.empty() || rows.back().mcode != mcode) {
      rows.push_back({});
      rows.back().mcode = mcode;
      rows.back().product = text_of(r[1]);
      rows.back().pack = text_of(r[2]);
    }
    const int slot = month_slot(r[3].as<int>());
    if (kind == CrossKind::Value) {
      // Rounded month by month before any adding up, so value_total equals the sum of the months
      // as they are shown.
      rows.back().value[slot] = paisa_of(r[4]);
    } else {
      rows.back().sale[slot] = r[5].as<long long>();
      rows.back().free[slot] = r[6].as<long long>();
    }
  }
  return rows;
}

namespace {

const report_window::WorkTable& cross_table(CrossKind kind) {
  return report_window::work_table(kind == CrossKind::Value ? "cross_tab_v" : "cross_tab_q");
}

// The month columns of the tables, April first.
constexpr std::array<const char*, 12> kMonthColumns = {"april", "may", "june", "july", "aug", "sept",
                                                       "oct",   "nov", "dec",  "jan",  "feb", "march"};

}  // namespace

// Builds the request but writes nothing itself: the inserts happen when `fill` is run with a
// transaction. The table named in `tables` and the one `fill` writes to both come from
// cross_table, so they agree for either kind.
report_window::ReportRequest cross_tab_request(CrossKind kind, const std::vector<CrossTabRow>& rows) {
  report_window::ReportRequest request{"mis", kind == CrossKind::Value ? "cross_v" : "cross_q", false};
  request.paper = "fourteen_by_twelve";
  request.tables = {cross_table(kind)};
  // Kind and rows are captured by value because the closure leaves this function inside the
  // request; references to the parameters could dangle by the time it runs.
  request.fill = [kind, rows](pqxx::work& tx, const report_window::Progress&) {
    std::vector<std::string> columns = {"product", "pack"};
    if (kind == CrossKind::Value) {
      columns.push_back("total");
      for (const char* m : kMonthColumns) columns.emplace_back(m);
    } else {
      columns.push_back("total_s");
      columns.push_back("total_f");
      for (const char* m : kMonthColumns) {
        columns.push_back(std::string(m) + "_s");
        columns.push_back(std::string(m) + "_f");
      }
    }
    columns.push_back("sl_no");
    // Builds the column list and its placeholders side by side, "product, pack, ..." with "$1, $2,
    // ...". A value table has 2 + 1 + 12 + 1 = 16 columns, a quantity table 2 + 2 + 24 + 1 = 29.
    std::string names, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      names += (i ? ", " : "") + columns[i];
      marks += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    const std::string insert = "insert into " + cross_table(kind).name + " (" + names + ") values (" + marks + ")";
    int sl_no = 0;
    for (const CrossTabRow& row : rows) {
      // The values must be pushed in the very order of `columns` above, as they are matched by
      // position only. Product and pack are cut to 50 and 20 bytes.
      std::vector<std::string> values = {row.product.substr(0, 50), row.pack.substr(0, 20)};
      if (kind == CrossKind::Value) {
        values.push_back(row.value_total().to_string(2));
        // An empty month is written as 0 here, while the grid on the screen leaves its cell blank.
        for (const auto& v : row.value) values.push_back(v ? v->to_string(2) : "0");
      } else {
        values.push_back(std::to_string(row.sale_total()));
        values.push_back(std::to_string(row.free_total()));
        for (int k = 0; k < 12; ++k) {
          values.push_back(std::to_string(row.sale[k].value_or(0)));
          values.push_back(std::to_string(row.free[k].value_or(0)));
        }
      }
      values.push_back(std::to_string(++sl_no));
      tx.exec_params(insert, pqxx::prepare::make_dynamic_params(values));
    }
  };
  return request;
}

// Reads the two axes first, accounts and products, then fills a full table from the grouped sums
// and derives the totals from its cells. The positions in `accounts` and `products` are the
// indexes of `cells` and of the totals, so neither list may be reordered afterwards.
StockistTab stockist_cross_tab(pqxx::transaction_base& tx, const StockistChoice& choice) {
  StockistTab tab;
  for (const auto& r : tx.exec_params("select code, name from ledger_acts where area = $1 order by name, code",
                                      choice.area))
    tab.accounts.push_back({r[0].as<int>(), text_of(r[1])});
  if (tab.accounts.empty()) throw core::Refused(core::Notice{"", kNoAccountsInArea, core::NoticeIcon::None, "Combo1", {}});

  // Both forms mention $1, so one call with one parameter serves either case. Without a maker the
  // parameter is null and the condition holds for every product; the cast gives the null a type.
  const std::string maker = choice.man_code ? " and manufacturer = $1" : " and $1::int is null";
  const std::optional<int> man = choice.man_code;
  for (const auto& r : tx.exec_params("select mcode, mname, packing from medicines where discontinue = 0" + maker +
                                          " order by mname, mcode",
                                      man))
    tab.products.push_back({r[0].as<int>(), text_of(r[1]) + " >> " + text_of(r[2])});

  // Codes to places: products and accounts are few, their codes dense enough
  // for a hash; the grouped rows are many.
  std::unordered_map<int, std::size_t> product_at, account_at;
  for (std::size_t i = 0; i < tab.products.size(); ++i) product_at[tab.products[i].mcode] = i;
  for (std::size_t k = 0; k < tab.accounts.size(); ++k) account_at[tab.accounts[k].code] = k;
  // Every pair gets a cell, zero until a sum is found for it. With 4 accounts, product 2 and
  // account 1 meet at 2 * 4 + 1 = 9.
  tab.cells.assign(tab.products.size() * tab.accounts.size(), {});

  // One grouped statement for the whole table over the area's accounts and
  // the period; products outside the list (another maker's, discontinued)
  // find no row of the table and are passed over.
  const auto sums = tx.exec_params(
      "select b.mcode, b.cuscode, sum(b.sqty), sum(b.fqty), round(sum(b.eff_sal_price_no_tax * b.sqty), 2)"
      "  from bills b join ledger_acts a on a.code = b.cuscode and a.area = $1"
      " where b.op < 4 and b.dn_date >= $2::date and b.dn_date <= $3::date"
      " group by b.mcode, b.cuscode",
      choice.area, core::iso_date(choice.from), core::iso_date(choice.to));
  for (const auto& r : sums) {
    const auto p = product_at.find(r[0].as<int>());
    if (p == product_at.end()) continue;
    const auto a = account_at.find(r[1].as<int>());
    // The join already keeps to the area; this test makes sure that only a code from the list read
    // above is used as an index.
    if (a == account_at.end()) continue;
    StockistCell& cell = tab.cells[p->second * tab.accounts.size() + a->second];
    // Assigned, not added: the grouping yields at most one row for a product and account.
    cell.sale = r[2].as<long long>();
    cell.free = r[3].as<long long>();
    cell.value = money_of(r[4]);
  }

  // Rows, columns and grand total are added from the same cells, already rounded to the paisa, so
  // the totals agree in both directions and with the figures shown.
  tab.product_totals.assign(tab.products.size(), Money());
  tab.account_totals.assign(tab.accounts.size(), Money());
  for (std::size_t i = 0; i < tab.products.size(); ++i)
    for (std::size_t k = 0; k < tab.accounts.size(); ++k) {
      const Money v = tab.cell(i, k).value;
      tab.product_totals[i] += v;
      tab.account_totals[k] += v;
      tab.grand_total += v;
    }
  return tab;
}

void lay_out_stockist_print(report_window::GridReport& print) {
  print.paper = "fourteen_by_twelve";
  print.slice_width = 170;
  const std::size_t columns = print.columns.size();
  for (std::size_t c = 0; c < columns; ++c) {
    report_window::GridColumn& col = print.columns[c];
    // The last column must be tested before the remainder: with 2 accounts it is column 7, and 7 %
    // 3 = 1 would give it the width of a quantity. The widths are then 30, 6, 6, 11, 6, 6, 11, 12.
    col.width = c == 0 ? 30 : c + 1 == columns ? 12 : c % 3 == 0 ? 11 : 6;
    col.align = c == 0 ? report::Align::Left : report::Align::Right;
  }
}

std::array<Money, 12> RepresentativeSales::totals() const {
  std::array<Money, 12> sum{};
  for (const auto& kind : value)
    for (int k = 0; k < 12; ++k) sum[k] += kind[k];
  return sum;
}

// Lists the representatives first, with zero in every month, so one without sales still appears.
// The grouped sums are then placed through `at`, which maps a code to its position in `reps`.
std::vector<RepresentativeSales> representative_sales(pqxx::transaction_base& tx) {
  std::vector<RepresentativeSales> reps;
  std::map<int, std::size_t> at;
  for (const auto& r : tx.exec("select code, name from reps order by name, code")) {
    at[r[0].as<int>()] = reps.size();
    reps.push_back({r[0].as<int>(), text_of(r[1]), {}});
  }
  if (reps.empty())
    throw core::Refused(core::Notice{"Pelm : INFORMATION", kNoRepresentatives, core::NoticeIcon::Information, {}, {}});
  // Unsaved lines (op 0) have no row of their own, and a line without an
  // invoice date falls in no month.
  const auto sums = tx.exec(
      "select mrep, op, extract(month from inv_date)::int, coalesce(sum(sqty * eff_sal_price_no_tax), 0)"
      "  from bills where op between 1 and 3 and inv_date is not null group by mrep, op, extract(month from inv_date)");
  for (const auto& r : sums) {
    const auto rep = at.find(r[0].as<int>());
    if (rep == at.end()) continue;
    // The statement limits op to 1..3, which keeps op - 1 inside the three kinds. A sum for op 2
    // in May lands in value[1][1].
    reps[rep->second].value[r[1].as<int>() - 1][month_slot(r[2].as<int>())] = paisa_of(r[3]);
  }
  return reps;
}

std::optional<long long> largest_area_lakhs(pqxx::transaction_base& tx) {
  // PostgreSQL puts nulls first in a descending order; "nulls last" keeps an area whose sum is
  // null from taking the single row.
  const auto r = tx.exec(
      "select sum(b.eff_sal_price_no_tax * b.sqty) as sales_amt from bills b join ledger_acts a on a.code = b.cuscode"
      " group by a.area order by sales_amt desc nulls last limit 1");
  if (r.empty() || r[0][0].is_null()) return std::nullopt;
  // The total as a whole number of rupees, then in lakhs, halves to the even neighbour.
  const Money total = r[0][0].as<Money>().rounded(0);
  // Dividing by the raw form of one rupee removes Money's inner scale, whatever it is; the
  // division is exact because the total was rounded to whole rupees.
  const std::int64_t rupees = total.raw() / Money::from_rupees(1).raw();
  // Integer division cuts towards zero and the remainder takes the sign of the total, hence the
  // separate tests below. 250000 gives 2 and a rest of 50000 and stays 2; 350000 gives 3 with the
  // same rest and becomes 4.
  const long long lakhs = rupees / 100000, rest = rupees % 100000;
  if (rest > 50000 || (rest == 50000 && lakhs % 2 != 0)) return lakhs + 1;
  // For -350000 the quotient is -3 and the rest -50000, giving -4. The parity test compares with
  // zero because -3 % 2 is -1, not 1.
  if (rest < -50000 || (rest == -50000 && lakhs % 2 != 0)) return lakhs - 1;
  return lakhs;
}

}  // namespace pelm::stock_reports
