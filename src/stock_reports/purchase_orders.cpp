// Purchase orders; see purchase_orders.h.
#include "stock_reports/purchase_orders.h"

#include <QRegularExpression>

namespace pelm::stock_reports {

// Saves, lists, reads back, values and deletes purchase orders, an order being no more than the
// rows that share an `ord_no`. The functions that touch the database work in the caller's
// transaction and commit nothing, so the lock taken by a save lasts until the caller ends it.
// Typed quantities are read up to 15 digits, which fits a long long.
long long quantity_of(const QString& text) {
  static const QRegularExpression lead(R"(^\s*([-+]?\d{1,15}))");
  const auto m = lead.match(text);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

core::PickList order_suppliers(pqxx::transaction_base& tx) {
  return core::account_list(tx, core::AccountChoice{{core::kSuppliersGroup}, false, true});
}

int save_order(pqxx::transaction_base& tx, int supcode, const std::vector<OrderLine>& lines,
               bool skip_nothing_ordered) {
  // Two saves at once: the second waits here for the first to commit, then
  // reads its number as the largest. (The lock also waits for deletions.)
  tx.exec0("lock table orders in share row exclusive mode");
  // The number depends only on the rows present. If order 42 is the highest and is deleted, the
  // next save is 42 again; the same happens after a save whose lines were all skipped.
  const int number = tx.exec1("select coalesce(max(ord_no), 0) + 1 from orders")[0].as<int>();
  // Each line in the grid's order (the serial codes keep it).
  for (const OrderLine& l : lines) {
    // The sum is tested, not each quantity: 0 sale and 5 free is stored, 0 and 0 is not.
    if (skip_nothing_ordered && l.qty1 + l.qty2 < 1) continue;
    tx.exec_params0("insert into orders (supcode, ord_no, mcode, qty1, qty2, tag) values ($1, $2, $3, $4, $5, $6)",
                    supcode, number, l.mcode, l.qty1, l.qty2, l.tag.empty() ? std::string("-") : l.tag);
  }
  return number;
}

std::vector<int> order_numbers(pqxx::transaction_base& tx, int supcode) {
  std::vector<int> out;
  for (const auto& r :
       tx.exec_params("select distinct ord_no from orders where supcode = $1 order by ord_no desc", supcode))
    out.push_back(r[0].as<int>());
  return out;
}

std::vector<StoredLine> stored_order(pqxx::transaction_base& tx, int ord_no) {
  std::vector<StoredLine> out;
  // The left join keeps a line whose product is no longer in `medicines`, with "-" as its name and
  // packing.
  for (const auto& r : tx.exec_params(
           "select o.code, o.mcode, coalesce(m.mname, '-'), coalesce(m.packing, '-'), o.qty1, o.qty2, o.tag "
           "from orders o left join medicines m on m.mcode = o.mcode where o.ord_no = $1 order by o.code",
           ord_no)) {
    StoredLine l;
    l.code = r[0].as<int>();
    l.mcode = r[1].as<int>();
    l.name = QString::fromStdString(r[2].as<std::string>());
    l.packing = QString::fromStdString(r[3].as<std::string>());
    l.qty1 = r[4].as<long long>();
    l.qty2 = r[5].as<long long>();
    l.tag = QString::fromStdString(r[6].as<std::string>());
    out.push_back(l);
  }
  return out;
}

// Takes the row's own code, not the product's. Once its last line is gone an order no longer
// appears in `order_numbers`.
void delete_order_line(pqxx::transaction_base& tx, int code) {
  tx.exec_params0("delete from orders where code = $1", code);
}

void delete_order(pqxx::transaction_base& tx, int ord_no) {
  tx.exec_params0("delete from orders where ord_no = $1", ord_no);
}

std::map<int, Money> latest_purchase_rates(pqxx::transaction_base& tx, const std::vector<int>& mcodes) {
  std::map<int, Money> out;
  if (mcodes.empty()) return out;
  std::string codes;
  // Builds a PostgreSQL array literal: 12 and 7 give "{12,7}".
  for (int m : mcodes) codes += (codes.empty() ? "" : ",") + std::to_string(m);
  codes = "{" + codes + "}";
  // `distinct on` keeps the first row of each mcode, so the sort must begin with mcode and then
  // put the latest date first. Null dates are shut out because a descending sort would place them
  // ahead of every real date.
  for (const auto& r : tx.exec_params(
           "select distinct on (mcode) mcode, p_rate from inventory "
           "where op = 2 and vdate is not null and mcode = any($1::int[]) order by mcode, vdate desc, code",
           codes))
    out[r[0].as<int>()] = Money::parse(r[1].c_str()).value_or(Money());
  return out;
}

report_window::ReportRequest order_print_request(int ord_no) {
  report_window::ReportRequest req{"management", "orders", false};
  req.selection = "{orders.ord_no}=" + std::to_string(ord_no);
  req.paper = "ten_by_twelve";
  return req;
}

}  // namespace pelm::stock_reports
