// The register builders: one INSERT ... SELECT per register, one row per
// document. The documents are the vouchers of the register's type in the
// period and book; each document's heads are summed over all its day-book
// rows of that type (x), and its other debits and credits are the rows
// between its party (h.party) and an account above the fixed chart.
//
// Two heads that write one column are added (an inter-state discount and a
// low-rate discount on one bill both count in dis_4; a rounding row on each
// side nets out), and a head posted on more than one row counts every row.
#include "vat_registers.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "core/shared/short_date.h"
#include "platform/money/money_sql.h"
#include "posting/credits.h"
#include "report_window/work_table.h"

namespace pelm::vat_reports {
namespace {

// The numeric value of a document's number, as the sales registers print and
// order it: its leading digits, 0 when it starts with none.
#define BILL_NUMBER " coalesce(substring(max(bill_no) from '^\\s*([0-9]+)'), '0')::numeric as b_num,"

// One contribution to a column: `value` (an expression over the row x) for
// every row of the document that meets `condition`.
struct Head {
  std::string column;
  std::string value;
  std::string condition;
};

struct RegisterShape {
  int group;
  const char* v_type;
  // The documents of the period: vno, b_dt, b_no, party and the register's own header columns.
  std::string documents;
  const char* header_columns;  // of sal_reg, after main_grp and sl_no
  std::string header_values;   // over h
  const char* order;           // sl_no order
  std::vector<Head> heads;
  bool only_with_heads;        // a document none of whose rows is a head adds no row
};

// A trade's sales accounts: the sales of each VAT class and their
// discounts, the vouchers' ca_sale, and the heads only its sales bills carry
// (after the 4 % VAT head).
struct SalesTrade {
  int ca_sale;
  int sales_4, sales_12, sales_0;
  int discount_4, discount_12, discount_0;
  std::vector<Head> more_sales_heads;
};

// The own trade: sales 2, 3, 4, discounts 7, 8, 9, and the inter-state sale
// (6, its discount 11) and central sales tax (14) on its bills.
const SalesTrade& own_trade() {
  static const SalesTrade trade{0, 2, 3, 4, 7, 8, 9,
                                {{"is_pur", "x.amount", "x.payact = 6"},
                                 {"dis_4", "-x.amount", "x.recact = 11"},
                                 {"cst_pur", "x.amount", "x.payact = 14"}}};
  return trade;
}

// The agent trade: the same heads on the agent accounts (28, 29, 30 sales,
// 31, 32, 33 discounts), output VAT and rounding on the shared accounts,
// vouchers of ca_sale 1 only.
const SalesTrade& agent_trade() {
  static const SalesTrade trade{1, 28, 29, 30, 31, 32, 33, {}};
  return trade;
}

std::string account_is(const char* side, int account) { return std::string("x.") + side + " = " + std::to_string(account); }

// The documents of a sales voucher type of the trade.
std::string sales_documents(const char* columns, const SalesTrade& trade) {
  return std::string("select vno, max(vdate) as b_dt, max(bill_no) as b_no,") + BILL_NUMBER + columns +
         "  from daybok where v_type = $1 and unact = $2 and vdate >= $3 and vdate < $4 and ca_sale = " +
         std::to_string(trade.ca_sale) + " group by vno";
}

// A cash bill names its customer in p_act and owes through the cash
// account 1; a credit bill names and owes through the customer (c_act).
RegisterShape sales_shape(const SalesTrade& trade) {
  std::vector<Head> heads{{"sal_4", "x.amount", account_is("payact", trade.sales_4)},
                          {"mrp_4", "x.mrp_tot_4", account_is("payact", trade.sales_4)},
                          {"dis_4", "-x.amount", account_is("recact", trade.discount_4)},
                          {"vat_4", "x.amount", "x.payact = 12"}};
  heads.insert(heads.end(), trade.more_sales_heads.begin(), trade.more_sales_heads.end());
  heads.insert(heads.end(), {{"sal_12", "x.amount", account_is("payact", trade.sales_12)},
                             {"mrp_12", "x.mrp_tot_12", account_is("payact", trade.sales_12)},
                             {"dis_12", "-x.amount", account_is("recact", trade.discount_12)},
                             {"vat_12", "x.amount", "x.payact = 13"},
                             {"sal_0", "x.amount", account_is("payact", trade.sales_0)},
                             {"dis_0", "-x.amount", account_is("recact", trade.discount_0)},
                             {"round", "x.amount", "x.payact = 24"},
                             {"round", "-x.amount", "x.recact = 24"},
                             {"other_dr", "x.amount", "x.recact = h.debtor and x.payact > 100"},
                             // A cash bill's posting of the credits it took is no other credit: the
                             // register shows them once, under Cr. Note, as a credit bill's.
                             {"other_cr", "-x.amount",
                              "x.payact = h.debtor and x.recact > 100 and not " + posting::cash_credits_row_sql("x")}});
  return {3, "SR",
          sales_documents("       case when max(c_act) > 0 then max(c_act) else max(p_act) end as party,"
                          "       case when max(c_act) > 0 then max(c_act) else 1 end as debtor,"
                          " max(c_act) > 0 as credit",
                          trade),
          "b_type, act, b_no, b_dt, cr_amt",
          "case when h.credit then 'Sales Register ( Credit )' else 'Sales Register ( Cash )' end, h.party,"
          " h.b_num::text, h.b_dt,"
          " " + posting::register_credit_notes_sql("h.vno"),
          "h.b_num, h.b_no, h.vno",
          std::move(heads),
          false};
}

// A note returning exempt goods with tax at a VAT rate has no sales-return
// row of that class: its tax-collected-on total rides on the VAT row.
RegisterShape sales_returns_shape(const SalesTrade& trade) {
  return {4, "CN",
          sales_documents(" max(cn_act) as party", trade),
          "act, b_type, b_no, b_dt",
          "h.party, 'Sales Return Register', h.b_num::text, h.b_dt",
          "h.b_num, h.b_no, h.vno",
          {{"sal_4", "x.amount", account_is("recact", trade.sales_4)},
           {"mrp_4", "x.mrp_tot_4", account_is("recact", trade.sales_4) + " or x.recact = 12"},
           {"dis_4", "x.amount", account_is("payact", trade.discount_4)},
           {"vat_4", "x.amount", "x.recact = 12"},
           {"sal_12", "x.amount", account_is("recact", trade.sales_12)},
           {"mrp_12", "x.mrp_tot_12", account_is("recact", trade.sales_12) + " or x.recact = 13"},
           {"dis_12", "x.amount", account_is("payact", trade.discount_12)},
           {"vat_12", "x.amount", "x.recact = 13"},
           {"sal_0", "x.amount", account_is("recact", trade.sales_0)},
           {"dis_0", "x.amount", account_is("payact", trade.discount_0)},
           {"non_vat_rtn", "x.amount", "x.recact = 27"},
           {"round", "x.amount", "x.recact = 24"},
           {"round", "-x.amount", "x.payact = 24"},
           {"other_dr", "-x.amount", "x.recact = h.party and x.payact > 100"},
           {"other_cr", "x.amount", "x.payact = h.party and x.recact > 100"}},
          false};
}

// The agent trade has the sales registers only.
const RegisterShape& agent_shape_of(Register which) {
  static const RegisterShape sales = sales_shape(agent_trade());
  static const RegisterShape sales_returns = sales_returns_shape(agent_trade());
  if (which == Register::SalesReturns) return sales_returns;
  if (which == Register::Sales) return sales;
  throw std::invalid_argument("the agent trade has no purchase registers");
}

// The registers of the VAT reports window. The purchase and purchase-return
// registers take both trades: an agent purchase and the returns netted on it
// (ca_sale 1, which keeps each trade's VAT summary apart) are listed beside
// the own trade's; the sales registers take the own trade only.
const RegisterShape& shape_of(Register which) {
  static const RegisterShape purchases{
      1, "PR",
      "select vno, max(vdate) as b_dt, max(pur_bill_no) as b_no, max(pur_act) as party, max(bill_dt) as bill_date"
      "  from daybok where v_type = $1 and unact = $2 and vdate >= $3 and vdate < $4 group by vno",
      "act, b_type, b_no, b_dt, b1_dt",
      "h.party, 'Purchase Register', h.b_no, h.b_dt, h.bill_date",
      "h.b_dt, h.vno",
      {{"sal4_old", "x.amount", "x.recact = 34"},
       {"mrp_4old", "x.mrp_tot_4old", "x.recact = 34"},
       {"vat_4old", "x.amount", "x.recact = 35"},
       {"sal_4", "x.amount", "x.recact = 16"},
       {"mrp_4", "x.mrp_tot_4", "x.recact = 16"},
       {"vat_4", "x.amount", "x.recact = 20"},
       {"sal_12", "x.amount", "x.recact = 17"},
       {"mrp_12", "x.mrp_tot_12", "x.recact = 17"},
       {"vat_12", "x.amount", "x.recact = 21"},
       {"sal_0", "x.amount", "x.recact = 18"},
       {"is_pur", "x.amount", "x.recact = 19"},
       {"cst_pur", "x.amount", "x.recact = 22"},
       {"round", "x.amount", "x.recact = 23"},
       {"round", "-x.amount", "x.payact = 23"},
       {"other_dr", "-x.amount", "x.recact = h.party and x.payact > 100"},
       {"other_cr", "x.amount", "x.payact = h.party and x.recact > 100"}},
      false};
  static const RegisterShape purchase_returns{
      2, "DN",
      "select vno, max(vdate) as b_dt, max(pur_bill_no) as b_no, max(dn_act) as party"
      "  from daybok where v_type = $1 and unact = $2 and vdate >= $3 and vdate < $4 group by vno",
      "act, b_type, b_no, b_dt",
      "h.party, 'Purchase Return Register', h.b_no, h.b_dt",
      "h.b_dt, h.vno",
      {{"sal_4", "x.amount", "x.payact = 16"},
       {"mrp_4", "x.mrp_tot_4", "x.payact = 16"},
       {"vat_4", "x.amount", "x.payact = 20"},
       {"sal_12", "x.amount", "x.payact = 17"},
       {"mrp_12", "x.mrp_tot_12", "x.payact = 17"},
       {"vat_12", "x.amount", "x.payact = 21"},
       {"sal_0", "x.amount", "x.payact = 18"},
       {"is_pur", "x.amount", "x.payact = 19"},
       {"cst_pur", "x.amount", "x.payact = 22"},
       {"non_vat_rtn", "x.amount", "x.payact = 26"},
       {"round", "x.amount", "x.payact = 23"},
       {"round", "-x.amount", "x.recact = 23"},
       {"other_dr", "x.amount", "x.recact = h.party and x.payact > 100"},
       {"other_cr", "-x.amount", "x.payact = h.party and x.recact > 100"}},
      true};
  static const RegisterShape sales = sales_shape(own_trade());
  static const RegisterShape sales_returns = sales_returns_shape(own_trade());
  switch (which) {
    case Register::Purchases: return purchases;
    case Register::PurchaseReturns: return purchase_returns;
    case Register::Sales: return sales;
    case Register::SalesReturns: return sales_returns;
  }
  return purchases;
}

// The INSERT of a register, put together from the register's fixed pieces only.
std::string insert_statement(const RegisterShape& shape) {
  std::vector<std::string> columns;
  std::vector<std::string> sums;
  std::string any_head;
  for (const Head& head : shape.heads) {
    const std::string term =
        std::string("coalesce(sum(") + head.value + ") filter (where " + head.condition + "), 0)";
    bool merged = false;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == head.column) {
        sums[i] += " + " + term;
        merged = true;
      }
    if (!merged) {
      columns.emplace_back(head.column);
      sums.push_back(term);
    }
    any_head += (any_head.empty() ? "(" : ") or (") + std::string(head.condition);
  }
  any_head += ")";
  std::string column_list, sum_list, value_list;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    column_list += ", " + columns[i];
    sum_list += (i ? ", " : "") + sums[i] + " as " + columns[i];
    value_list += ", a." + columns[i];
  }
  std::string sql = "insert into sal_reg (main_grp, sl_no, " + std::string(shape.header_columns) + column_list +
                    ") select " + std::to_string(shape.group) + ", row_number() over (order by " + shape.order +
                    "), " + shape.header_values + value_list + " from (" + shape.documents +
                    ") h cross join lateral (select " + sum_list + ", count(*) filter (where " + any_head +
                    ") > 0 as has_heads from daybok x where x.v_type = $1 and x.vno = h.vno) a";
  if (shape.only_with_heads) sql += " where a.has_heads";
  return sql;
}

}  // namespace

void create_register_table(pqxx::transaction_base& tx) {
  report_window::create_work_table(tx, report_window::work_table("sal_reg"));
}

int build_register(pqxx::transaction_base& tx, Register which, const RegisterPeriod& period) {
  const RegisterShape& shape = period.trade == VatTrade::Agent ? agent_shape_of(which) : shape_of(which);
  const auto result = tx.exec_params(insert_statement(shape), std::string(shape.v_type), period.unaccounted ? 1 : 0,
                                     core::iso_date(period.from),
                                     core::iso_date(period.to.addDays(1)));
  return static_cast<int>(result.affected_rows());
}

report_window::Fill registers_fill(std::vector<Register> registers, RegisterPeriod period) {
  return [registers = std::move(registers), period](pqxx::work& tx, const report_window::Progress& progress) {
    create_register_table(tx);
    int done = 0;
    for (Register r : registers) {
      build_register(tx, r, period);
      if (progress) progress(++done, static_cast<int>(registers.size()));
    }
  };
}

std::vector<Register> registers_of_choice(int index) {
  switch (index) {
    case 0: return {Register::Purchases, Register::PurchaseReturns, Register::Sales, Register::SalesReturns};
    case 1: return {Register::Purchases};
    case 2: return {Register::PurchaseReturns};
    case 3: return {Register::Sales};
    case 4: return {Register::SalesReturns};
    default: return {};
  }
}

std::vector<Register> agent_registers_of_choice(int index) {
  switch (index) {
    case 0: return {Register::Sales, Register::SalesReturns};
    case 1: return {Register::Sales};
    case 2: return {Register::SalesReturns};
    default: return {};
  }
}

}  // namespace pelm::vat_reports
