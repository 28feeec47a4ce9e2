// Purchase orders (`orders`, one row per product line, an order being the
// rows of one `ord_no`): saved in one transaction under a number taken while
// the table is locked against other saves, so two orders saved at once get
// two numbers; listed by supplier, read back, valued at the latest purchase
// rate, deleted by line or whole, and printed (`management/orders`). The
// orders window and the minimum-stock window both write them.
#pragma once

#include <QString>
#include <map>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/pick_lists.h"
#include "platform/money/money.h"
#include "report_window/report_run.h"

namespace pelm::stock_reports {

// A quantity typed in a grid: its leading whole number, 0 without one
// ("12", "12 boxes" 12; "x" 0).
long long quantity_of(const QString& text);

// Supplier accounts (groups whose parent is 23), names in capitals, by name.
core::PickList order_suppliers(pqxx::transaction_base& tx);

struct OrderLine {
  int mcode = 0;
  long long qty1 = 0, qty2 = 0;  // sale and free quantity
  std::string tag;               // the line's note; empty: "-"
};

// Saves the lines as one order of `supcode` and gives its number: the
// largest number in the table plus 1 (1 for the first), taken while the
// table is locked against other saves until this transaction ends. With
// `skip_nothing_ordered` a line whose quantities add up to less than 1 is
// not stored (the number is taken all the same).
int save_order(pqxx::transaction_base& tx, int supcode, const std::vector<OrderLine>& lines,
               bool skip_nothing_ordered = false);

// The supplier's order numbers, highest first.
std::vector<int> order_numbers(pqxx::transaction_base& tx, int supcode);

struct StoredLine {
  int code = 0, mcode = 0;
  QString name, packing;
  long long qty1 = 0, qty2 = 0;
  QString tag;
};
// The lines of order `ord_no` in the order they were stored.
std::vector<StoredLine> stored_order(pqxx::transaction_base& tx, int ord_no);

void delete_order_line(pqxx::transaction_base& tx, int code);
void delete_order(pqxx::transaction_base& tx, int ord_no);

// The latest purchase rate of each product: the p_rate of its purchase lot
// (op 2, own or agent) of the latest date (of several that day, the one
// stored first). Products never bought are absent.
std::map<int, Money> latest_purchase_rates(pqxx::transaction_base& tx, const std::vector<int>& mcodes);

// `management/orders` for order `ord_no`, on the 10 x 12 paper.
report_window::ReportRequest order_print_request(int ord_no);

}  // namespace pelm::stock_reports
