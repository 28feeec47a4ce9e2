// The sales reports without widgets: batch-wise and day sales, the products
// sold on a run of documents, area-wise sales and returns, salesman
// performance and the profit analyses. Each window's choices, as plain
// values, become a report request; the figures (values, sums, profits) are
// worked out by the server, and every choice reaches the report as a typed
// value bound into its statement (dates, codes, numbers), never as text.
//
// Which stock-out lines count differs from report to report, and is kept:
//   batch-wise     lines of the trade invoiced in the period, whatever their
//                  op (debit notes and unsaved lines dated in it too);
//   day, area-wise op below 4 by delivery date: delivery notes, bills and
//                  lines still unsaved (op 0); never debit notes;
//   products sold  op of the chosen kind in a number range (unsaved lines
//                  have no number and op 0, so never);
//   salesman       saved bills (op 2, 3) of own salable stock;
//   profits        op 1 to 3: delivery notes and bills, not unsaved lines.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "core/shared/pick_lists.h"
#include "report_window/report_period.h"
#include "report_window/report_run.h"
#include "stock_reports/stock_reports.h"

namespace pelm::stock_reports {

// --- Lists of the windows -------------------------------------------------

// `sales_batch`: "NAME > PACKING > MAKER"; `sales_batch_CA`: "NAME > PACKING";
// both by product name, data the mcode.
core::PickList batch_product_list(pqxx::transaction_base& tx, Trade trade);
// Salesmen, representatives or delivery boys by name, data the code.
core::PickList salesman_list(pqxx::transaction_base& tx);
core::PickList rep_list(pqxx::transaction_base& tx);
core::PickList delivery_boy_list(pqxx::transaction_base& tx);

// --- Batch-wise and day sales ---------------------------------------------

struct BatchSalesChoice {
  Trade trade = Trade::Own;
  int mcode = 0;
  QString product;  // the list entry, for the heading
  report_window::Period period;
};
// `sales_batch` / `sales_batch_CA`: the trade's lines of one product by
// invoice date, grouped by batch (layout sal_bat).
report_window::ReportRequest batch_sales_request(const BatchSalesChoice& choice);

struct DaySalesChoice {
  std::optional<int> maker;  // none: "ALL"
  report_window::Period period;
  QString from_text, to_text;  // as typed, for the heading
  bool summary = false;
  bool laser = false;
};
// `day_sales`: sales by delivery date of every maker or one, per product and
// day (detail) or per maker (summary).
report_window::ReportRequest day_sales_request(const DaySalesChoice& choice);

// --- Products sold --------------------------------------------------------

enum class SoldKind { CashBill, DeliveryNote, CreditBill };
enum class SoldFormat { Alphabetical, Manufacturer, Rack };
struct SoldChoice {
  SoldKind kind = SoldKind::CashBill;
  long long from = 0, to = 0;  // the numeric values of the boxes
  QString from_text, to_text;  // as typed
  SoldFormat format = SoldFormat::Rack;
  bool by_delivery_boy = false;          // `ItemList_del_boy`
  std::optional<core::PickEntry> boy;    // none: "ALL"
  bool laser = false;
};
// `ItemList` / `ItemList_del_boy`: the products issued on the documents of
// the kind numbered from..to, both ends included, every trade.
report_window::ReportRequest products_sold_request(const SoldChoice& choice);
// The numeric value of a number box as the windows read it: its leading
// whole number, 0 without one.
long long box_number(const QString& text);

// --- Area-wise sales and returns ------------------------------------------

enum class AreaSource { OwnSales, AgentSales, Returns };
enum class AreaFormat { MACP, MAC, MA, PAC, PA, AreaTotals, AreaCustomers, AreaProducts };
struct AreaChoice {
  AreaSource source = AreaSource::OwnSales;
  AreaFormat format = AreaFormat::MACP;
  report_window::Period period;
  QString from_text, to_text;
  bool with_tax = false, with_free = false;
  bool laser = false;
};
// `sal_areawise`, `sal_areawise_ca`: stock-out lines by delivery date;
// `sal_rtn_areawise`: lots taken back on credit notes by voucher date, at
// landed cost. Summed by the format's keys in this session's sal_area_rpt.
// The area totals and the per-area formats exist for own sales only.
report_window::ReportRequest area_sales_request(const AreaChoice& choice);
// The report file a choice opens ("sal_MA_s_ca" and the like).
std::string area_layout(const AreaChoice& choice);

// --- Salesman performance -------------------------------------------------

struct SalesmanChoice {
  report_window::Period period;
  QString from_text, to_text;
  bool summary = false;
  bool laser = false;
};
// `sal_man_per`: this session's sal_man_per made by two grouped statements,
// one row per sale bill and salesman, one per credit note. A row that does
// not fit the table fails the whole run.
report_window::ReportRequest salesman_request(const SalesmanChoice& choice);

// --- Profit analyses ------------------------------------------------------

enum class ProfitForm { BillDetailed, BillSummary, DaySummary, MonthSummary };
struct ProfitChoice {
  bool by_product = false;  // `profits_prodwise`; else `profits_billwise`
  std::optional<int> code;  // the customer or product; none: "ALL"
  ProfitForm form = ProfitForm::BillSummary;
  report_window::Period period;
  QString from_text, to_text;
  bool laser = false;
};
// Profit of lines of op 1 to 3 dated (delivery notes by delivery date, bills
// by invoice date) in the period: sale value at the effective price without
// tax less landed cost without tax, both of the sold quantity.
report_window::ReportRequest profit_request(const ProfitChoice& choice);

// `prof_negetive`: every line of op 1 to 3 whose profit percentage (on its
// landed cost) lies between the bounds, both included. Bounds are decimal
// numbers as typed; anything else is refused ("INVALID DATA", the box named).
report_window::ReportRequest negative_profit_request(const QString& lower, const QString& upper);

}  // namespace pelm::stock_reports
