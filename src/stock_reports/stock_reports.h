// The stock reports without widgets: what each stock window asks for (its
// choices as plain values) turned into a report request, the work tables
// they read filled by grouped SQL, and the right that gates stock values.
//
// Every choice reaches the report as a typed formula value bound into the
// report's query (status range, valuation, criteria, dates): the report
// files compute the valued and computed quantities themselves, so no
// choice is ever written into report text.
//
// Stock status groups: own salable below 6, all own below 13, agent
// salable 13, all agent above 12. Agent rows carry ca_sale 1.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <string>

#include "report_window/report_period.h"
#include "report_window/report_run.h"

namespace pelm::stock_reports {

// The own trade and the agent trade ("For C. Agent"): one window class
// each, told apart only by this.
enum class Trade { Own, Agent };

struct StatusRange {
  int low = 0, high = 5;  // stk_status between low and high
};
// Salable stock, or every status of the trade (`all`).
StatusRange status_range(Trade trade, bool all);
int ca_sale(Trade trade);  // 0 own, 1 agent

// Report format: order and grouping of the layout.
enum class Format { Alphabetical, Supplier, Manufacturer, Category, Rack };
const char* format_code(Format format);     // "alp", "sup", "man", "cat", "rak"
const char* format_heading(Format format);  // "Alphabetical", "Supplierwise" ...

// What a row is valued at (none: quantities only). The codes are those the
// report files read in their formula `val_mode`.
enum class Valuation {
  None = 0,
  SaleQtyWithTax = 1,   // Ex_Fre, In_tax
  SaleQtyNoTax = 2,     // Ex_Fre
  AllQtyWithTax = 3,    // In_Fre, In_tax
  AllQtyNoTax = 4,      // In_Fre
  SaleQtyAtMrp = 5,     // "Without Free" (own current stock)
  AllQtyAtMrp = 6,      // "With Free"
};
// The valuation of the two free-quantity boxes and the tax box (In_Fre wins).
Valuation landed_cost_valuation(bool excluding_free, bool including_free, bool with_tax);

// Restricts the report to groups (product and packing, or with the batch)
// whose quantity or value compares with an amount.
enum class CriteriaKind { Quantity = 0, Value = 1 };
enum class Sign { Greater = 1, Less = 2, Equal = 3 };
struct Criteria {
  CriteriaKind kind = CriteriaKind::Quantity;
  Sign sign = Sign::Greater;
  std::string amount = "0";  // a decimal number, not below 0
};
std::optional<Sign> sign_named(const QString& text);  // ">", "<", "="

struct StockChoice {
  Trade trade = Trade::Own;
  Format format = Format::Alphabetical;
  bool by_batch = true;      // "Product, Packing, Batch"; else "Product, Packing"
  bool all_stock = false;    // "Include Non Salable Stock" (current stock)
  Valuation valuation = Valuation::None;
  std::optional<Criteria> criteria;
  std::optional<report_window::Period> input;  // "Material Input Date Between" (current stock)
  bool laser = false;
};

// The right "Closing Stock Values In Reports" (user 1 always holds it).
bool may_see_stock_values();
// Thrown by the requests below for a valued report (or criteria by value)
// asked by a user without the right.
inline constexpr const char* kNoStockValues = "YOU HAVE NO RIGHT TO SEE STOCK VALUES.";
inline constexpr const char* kNegativeCriteria = "INVALID DATA";

// Refusals of a choice, before anything is run; a Refused names the control.
// `stk_cur` / `stk_cur_CA`: the lots in stock now, straight from inventory.
report_window::ReportRequest current_stock_request(const StockChoice& choice);
// `stk_as_on` / `stk_as_on_CA`: each lot received up to the day, less its
// stock-out lines up to the day, in this session's `stk_rpt`.
report_window::ReportRequest stock_as_on_request(const StockChoice& choice, const QDate& as_on);

struct BankChoice {
  QDate as_on;
  bool with_free = true, with_tax = true;
  bool by_product = false;       // "Product, Manufacturer"; else "Manufacturer"
  std::string markup = "1";      // percent added to the landing costs (a decimal, may be negative)
  bool laser = true;
};
// `stk_bnk`: own salable stock on the day in `bnk_stk_rpt`, costs raised by the markup.
report_window::ReportRequest bank_stock_request(const BankChoice& choice);
// The markup box's value: the leading number of its text, 0 without one.
std::string leading_number(const QString& text);

struct NonSalableChoice {
  Trade trade = Trade::Own;
  QDate month;  // any day of the typed month
  QString month_text;  // as typed, "MM/yy", for the heading
  bool with_free = true, with_tax = true;
  bool laser = false;
};
// `stk_non_sal` / `stk_non_sal_ca`: lots in stock under a non-salable status,
// or salable and expiring before the second day of the month.
report_window::ReportRequest non_salable_request(const NonSalableChoice& choice);

}  // namespace pelm::stock_reports
