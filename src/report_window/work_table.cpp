// Work tables; see work_table.h.
#include "report_window/work_table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pelm::report_window {
namespace {

void check_identifier(const std::string& name) {
  bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (!ok) throw std::invalid_argument("not a work table or column name: " + name);
}

// Amounts are numeric(15,2) throughout, as the data file keeps them: a
// narrower column would refuse the totals of a large book mid-fill.
constexpr const char* kAmount = "numeric(15,2) default 0";
constexpr const char* kInt = "integer default 0";
constexpr const char* kSmall = "smallint default 0";
constexpr const char* kBig = "bigint default 0";
constexpr const char* kText = "varchar(100)";

// The shape of the balance sheet and the trading account prints: a line of
// two sides.
std::vector<WorkColumn> two_sided_columns() {
  return {{"sl_no", kInt},          {"left_grp", kInt},    {"left_tot", kInt},          {"left_tot1", kAmount},
          {"right_tot1", kAmount},  {"right_grp", kInt},   {"right_tot", kInt},         {"co_name", kText},
          {"hd1", kText},           {"left_name", kText},  {"left_city", kText},        {"left_amount", kAmount},
          {"right_name", kText},    {"right_city", kText}, {"right_amount", kAmount},   {"grid_id", kSmall},
          {"link", "smallint default 1"}, {"g3g4", "varchar(1)"}};
}

// The sales cross tab's tables: product and pack, the totals, the twelve
// months April first, sl_no and link.
std::vector<WorkColumn> cross_tab_columns(bool quantities) {
  std::vector<WorkColumn> c = {{"product", "varchar(50) default '-'"}, {"pack", "varchar(20) default '-'"}};
  const char* months[] = {"april", "may", "june", "july", "aug", "sept", "oct", "nov", "dec", "jan", "feb", "march"};
  if (!quantities) {
    c.push_back({"total", kAmount});
    for (const char* m : months) c.push_back({m, kAmount});
  } else {
    c.push_back({"total_s", "bigint default 0"});
    c.push_back({"total_f", "bigint default 0"});
    for (const char* m : months) {
      c.push_back({std::string(m) + "_s", "bigint default 0"});
      c.push_back({std::string(m) + "_f", "bigint default 0"});
    }
  }
  c.push_back({"sl_no", kInt});
  c.push_back({"link", "smallint default 1"});
  return c;
}

std::vector<WorkTable> make_catalogue() {
  return {
      // One row per account (trial balance) or per line of the interest
      // report, which also writes extra1 and extra2.
      {"trial_bal",
       {{"code", kInt},
        {"type", kInt},
        {"op_bal", kAmount},
        {"credit", kAmount},
        {"debit", kAmount},
        {"extra1", "text"},
        {"extra2", "text"}}},
      {"bal_sheet", two_sided_columns()},
      {"trading", two_sided_columns()},
      // One row per account and month of the range.
      {"month_bal",
       {{"code", kInt}, {"month", kSmall}, {"sort_month", kSmall}, {"rec_amt", kAmount}, {"pay_amt", kAmount}}},
      // One row per account: its balance at the start of the range.
      {"ledger_op_mon", {{"act", kInt}, {"opbal", kAmount}, {"grp", kInt}}},
      // The printed ledger (ledger printing): one row per listed posting or
      // net voucher line of each account, and each account's opening.
      {"ledger_prt",
       {{"vdate", "date default now()"}, {"v_type", "varchar(10) default '-'"}, {"vno", kInt},
        {"rec_amt", kAmount}, {"pay_amt", kAmount}, {"run_total", kAmount},
        {"bill_no", "varchar(50) default '-'"}, {"chqno", "varchar(50) default '-'"},
        {"narration", "varchar(255) default ' '"}, {"act", kInt}, {"typ", "varchar(50) default '-'"},
        {"pg_no", "integer default 1"}, {"sl_no", kInt}, {"trans_act", kInt},
        {"rec_no", "varchar(50) default '-'"}, {"is_sum", kSmall}}},
      {"ledger_op", {{"act", kInt}, {"opbal", kAmount}, {"ord", kInt}, {"closing", kAmount}}},
      // The cash and bank book: its lines by day with the day totals.
      {"daybok_prt",
       {{"vdate", "date default now()"}, {"v_type", "varchar(10) default '-'"}, {"vno", kInt},
        {"rec_amt", kAmount}, {"pay_amt", kAmount}, {"run_total", kAmount},
        {"bill_no", "varchar(50) default '-'"}, {"chqno", "varchar(50) default '-'"},
        {"narration", "varchar(255) default ' '"}, {"act", "varchar(100) default '-'"},
        {"typ", "varchar(50) default '-'"}, {"pg_no", "integer default 1"}, {"sl_no", "serial"},
        {"trans_act", kInt}, {"rec_no", "varchar(50) default '-'"}, {"is_sum", kSmall},
        {"bal_cf", "numeric(15,4) default 0"}, {"day_tot_dr", "numeric(15,4) default 0"},
        {"day_tot_cr", "numeric(15,4) default 0"}}},
      // The VAT registers: one row per document, its amounts by head; main_grp
      // 1 purchases, 2 purchase returns, 3 sales, 4 sales returns.
      {"sal_reg",
       {{"main_grp", kSmall},     {"sal_4", kAmount},    {"dis_4", kAmount},    {"vat_4", kAmount},
        {"mrp_4", kAmount},       {"sal_12", kAmount},   {"dis_12", kAmount},   {"vat_12", kAmount},
        {"mrp_12", kAmount},      {"is_pur", kAmount},   {"cst_pur", kAmount},  {"sal_0", kAmount},
        {"dis_0", kAmount},       {"other_cr", kAmount}, {"other_dr", kAmount}, {"non_vat_rtn", kAmount},
        {"round", kAmount},       {"act", kInt},         {"b_no", "varchar(50) default '0'"},
        {"b_dt", "date default current_date"},           {"b_type", "varchar(50) default '-'"},
        {"sl_no", kInt},          {"cr_amt", kAmount},   {"b1_dt", "date default current_date"},
        {"sal4_old", kAmount},    {"vat_4old", kAmount}, {"mrp_4old", kAmount}}},
      // Stock as on a day: one row per lot received up to the day with its
      // quantities then (code: the lot).
      {"stk_rpt",
       {{"code", kInt}, {"mcode", kInt}, {"sqty", kInt}, {"fqty", kInt}, {"supcode", kInt},
        {"batch", "varchar(50) default '-'"}, {"l_cost_tax", kAmount}, {"l_cost_no_tax", kAmount}}},
      // The product ledger: lots in and lines out of one product, in the
      // order `ser`; quantities 64-bit (an opening sums many lots).
      {"prod_led",
       {{"mcode", kInt}, {"sup_code", kInt}, {"pb_no", "varchar(50) default '-'"},
        {"pb_dt", "date default current_date"}, {"vdate", "date default current_date"},
        {"batch", "varchar(50) default '-'"}, {"psqty", "bigint default 0"}, {"pfqty", "bigint default 0"},
        {"b_no", kInt}, {"del_dt", "date default current_date"}, {"b_dt", "date default current_date"},
        {"cus", kInt}, {"type", "varchar(2) default '-'"}, {"bsqty", "bigint default 0"},
        {"bfqty", "bigint default 0"}, {"ser", kInt}}},
      // The sales cross tab as its grid showed it: one row per product,
      // numbered by sl_no; value by month, or sale and free quantity by month.
      {"cross_tab_v", cross_tab_columns(false)},
      {"cross_tab_q", cross_tab_columns(true)},
      // The stock statement for the bank: the same per lot, costs raised by the markup.
      {"bnk_stk_rpt",
       {{"code", kInt}, {"mcode", kInt}, {"sqty", kInt}, {"fqty", kInt}, {"l_cost_tax", kAmount},
        {"l_cost_no_tax", kAmount}}},
      // Salesman performance: one row per sale invoice and salesman, and one
      // per credit note; values in the report's own width, so a row that
      // does not fit fails the run instead of being left out.
      {"sal_man_per",
       {{"inv_no", kInt}, {"inv_type", "varchar(2) default '-'"}, {"inv_date", "date default now()"},
        {"inv_val", "numeric(10,2) default 0"}, {"cr_val", "numeric(10,2) default 0"}, {"party", kInt},
        {"sal_man", kInt}}},
      // Area-wise sales and returns summed by the report's keys (0 where a
      // report does not group by that key): maker, area, account, product.
      {"sal_area_rpt",
       {{"man", kInt}, {"area", kInt}, {"cus", kInt}, {"mcode", kInt}, {"sqty", "bigint default 0"},
        {"fqty", "bigint default 0"}, {"value", kAmount}}},
      // Profit of stock-out lines summed by the report's keys: product, bill
      // (op and number), day or month, account, and the line itself.
      {"profit_rpt",
       {{"mcode", kInt}, {"op", kSmall}, {"no", kInt}, {"dt", "date default current_date"}, {"cus", kInt},
        {"line", kInt}, {"batch", "varchar(50) default '-'"}, {"sqty", "bigint default 0"},
        {"fqty", "bigint default 0"}, {"sale", kAmount}, {"cost", kAmount}}},
      // The manufacturer-wise stock statement: one row per product with its
      // opening, receipts, sales, previous month's sales and returns to
      // suppliers in a period. Quantities are 64-bit sums of many lines. The
      // agent statement writes the same shape and leaves f_eff_val at 0, so
      // a layout prints either window's rows.
      {"stk_stmt_man",
       {{"inv_code", kInt},      {"mcode", kInt},          {"bill_code", kInt},      {"op_sqty", kBig},
        {"op_fqty", kBig},       {"op_val", kAmount},      {"p_sqty", kBig},         {"p_fqty", kBig},
        {"p_val", kAmount},      {"b_sqty", kBig},         {"b_fqty", kBig},         {"b_val", kAmount},
        {"b_eff_val", kAmount},  {"prv_sqty", kBig},       {"prv_fqty", kBig},       {"prv_val", kAmount},
        {"prv_eff_val", kAmount}, {"rtn_sqty", kBig},      {"rtn_fqty", kBig},       {"rtn_val", kAmount},
        {"rtn_eff_val", kAmount}, {"f_eff_val", kAmount}}},
  };
}

// "numeric(15,2) default 0" as its type and its default expression ("" for none).
std::pair<std::string, std::string> type_and_default(const std::string& declared) {
  const std::string marker = " default ";
  const auto at = declared.find(marker);
  if (at == std::string::npos) return {declared, ""};
  return {declared.substr(0, at), declared.substr(at + marker.size())};
}

}  // namespace

void create_work_table_as(pqxx::transaction_base& tx, const WorkTable& table, const std::vector<std::string>& columns,
                          const std::string& select, const std::vector<std::string>& params) {
  check_identifier(table.name);
  std::string given;
  for (const std::string& c : columns) {
    check_identifier(c);
    if (std::none_of(table.columns.begin(), table.columns.end(), [&](const WorkColumn& w) { return w.name == c; }))
      throw std::invalid_argument("work table " + table.name + " has no column " + c);
    given += (given.empty() ? "" : ", ") + c;
  }
  std::string list, defaults;
  for (const WorkColumn& c : table.columns) {
    check_identifier(c.name);
    const auto [type, fallback] = type_and_default(c.type);
    const bool is_given = std::find(columns.begin(), columns.end(), c.name) != columns.end();
    if (type == "serial")
      throw std::invalid_argument("work table " + table.name + ": a serial column is not made by a select");
    if (!list.empty()) list += ", ";
    list += (is_given ? "s." + c.name : fallback.empty() ? std::string("null") : "(" + fallback + ")") +
            "::" + type + " as " + c.name;
    if (!fallback.empty()) defaults += std::string(defaults.empty() ? "" : ", ") + "alter column " + c.name +
                                       " set default " + fallback;
  }
  tx.exec0("drop table if exists pg_temp." + table.name);
  tx.exec_params("create temporary table " + table.name + " as select " + list + " from (" + select + ") as s" +
                     (given.empty() ? "" : "(" + given + ")"),
                 pqxx::prepare::make_dynamic_params(params));
  if (!defaults.empty()) tx.exec0("alter table " + table.name + " " + defaults);
}

void create_work_table(pqxx::transaction_base& tx, const WorkTable& table) {
  check_identifier(table.name);
  if (table.columns.empty()) throw std::invalid_argument("work table without columns: " + table.name);
  std::string columns;
  for (const WorkColumn& c : table.columns) {
    check_identifier(c.name);
    if (!columns.empty()) columns += ", ";
    columns += c.name + " " + c.type;
  }
  // pg_temp names this session's own schema: a data file's table of the
  // same name is never dropped.
  tx.exec0("drop table if exists pg_temp." + table.name);
  tx.exec0("create temporary table " + table.name + " (" + columns + ")");
}

const std::vector<WorkTable>& work_tables() {
  static const std::vector<WorkTable> catalogue = make_catalogue();
  return catalogue;
}

const WorkTable& work_table(std::string_view name) {
  for (const WorkTable& t : work_tables())
    if (t.name == name) return t;
  throw std::out_of_range("no work table " + std::string(name));
}

void create_all_work_tables(pqxx::transaction_base& tx) {
  for (const WorkTable& t : work_tables()) create_work_table(tx, t);
}

}  // namespace pelm::report_window
