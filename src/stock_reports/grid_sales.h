// The sales grids, without widgets: the sales cross tab of a maker's
// products by month (value, or sale and free quantity), the stockist-wise
// cross tab of products against an area's accounts, the representatives'
// month grid by kind of line, and the area-wise sales that size the area
// graph's grid. Each is read by one grouped statement with bound values and
// laid out here; the windows only show what these return.
//
// Months run April to March: calendar month m sits in slot (m + 8) mod 12.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/pick_lists.h"
#include "platform/money/money.h"
#include "report_window/report_run.h"

namespace pelm::report_window {
struct GridReport;
}

namespace pelm::stock_reports {

int month_slot(int calendar_month);  // 4 -> 0 ... 3 -> 11
// "APR" ... "MAR" by slot.
const std::array<const char*, 12>& month_headings();

// Areas by name, names in capitals ("Area" of the stockist window).
core::PickList area_list(pqxx::transaction_base& tx);

// --- The sales cross tab (`sales_grid`) ---

enum class CrossKind { Value, Quantity };

struct CrossTabRow {
  int mcode = 0;
  std::string product, pack;
  std::array<std::optional<Money>, 12> value;         // a month without sales is empty
  std::array<std::optional<long long>, 12> sale, free;
  Money value_total() const;
  long long sale_total() const;
  long long free_total() const;
};

// The maker's products with sales (own salable stock, lines of delivery
// notes, invoices and unsaved lines; every date of the file), in order of
// name and code, one row each. Value is sale quantity x the effective sale
// price without tax, summed per month.
std::vector<CrossTabRow> sales_cross_tab(pqxx::transaction_base& tx, int man_code, CrossKind kind);

// The cross tab as the grid holds it, copied into this session's
// `cross_tab_v` (value) or `cross_tab_q` (quantity), numbered by `sl_no`,
// and printed through mis/cross_v or mis/cross_q on 14 x 12 in paper.
report_window::ReportRequest cross_tab_request(CrossKind kind, const std::vector<CrossTabRow>& rows);

// --- The stockist-wise cross tab (`stokist`) ---

struct StockistChoice {
  int area = 0;
  std::optional<int> man_code;  // none: every maker ("ALL")
  QDate from, to;               // both days included
};

struct StockistCell {
  long long sale = 0, free = 0;
  Money value;  // to the paisa
};

struct StockistTab {
  struct Account {
    int code;
    std::string name;
  };
  struct Product {
    int mcode;
    std::string label;  // "NAME >> PACK"
  };
  std::vector<Account> accounts;  // by name
  std::vector<Product> products;  // by name
  std::vector<StockistCell> cells;  // row-major: product i, account k at i * accounts + k
  std::vector<Money> product_totals, account_totals;
  Money grand_total;

  const StockistCell& cell(std::size_t product, std::size_t account) const {
    return cells[product * accounts.size() + account];
  }
};

inline constexpr const char* kNoAccountsInArea = "NO ACCOUNTS FOUND IN SELECTED AREA";

// Products in use (of the maker, or all) against the area's accounts: the
// lines of delivery notes, invoices and unsaved lines of both trades dated
// from..to, in one grouped statement. An area without accounts is refused
// with kNoAccountsInArea (focus to `Combo1`).
StockistTab stockist_cross_tab(pqxx::transaction_base& tx, const StockistChoice& choice);

// The print of the cross tab read from its grid: the products' labels, then
// each account's SQ, FQ and Value and the products' totals, figures set to
// the right, on fourteen by twelve paper in slices as wide as it holds.
void lay_out_stockist_print(report_window::GridReport& print);

// --- The representatives' grid (`mr_grid_sales`) ---

struct RepresentativeSales {
  int code = 0;
  std::string name;
  // By kind (0 delivery notes, 1 cash bills, 2 credit bills) and month slot.
  std::array<std::array<Money, 12>, 3> value{};
  std::array<Money, 12> totals() const;
};

inline constexpr const char* kNoRepresentatives = "NO MEDICAL REPRESENTITVES RECORD FOUND.";

// Every representative in name order with the value of his lines by kind
// and invoice month, from one grouped statement. Refused without any
// representative.
std::vector<RepresentativeSales> representative_sales(pqxx::transaction_base& tx);

// --- The area graph (`sales_area_graph`) ---

// The largest area's sales (sale quantity x effective price without tax) in
// whole lakhs, rounded half to even; none without sales.
std::optional<long long> largest_area_lakhs(pqxx::transaction_base& tx);

}  // namespace pelm::stock_reports
