// The manufacturer-wise statement, purchase orders and minimum stock
// against the fixed stock: every figure of the statement own and agent, the
// reorder rounding, the printed layouts' figures equal to the grid's, order
// numbers of two sessions saving at once, stored orders and their rates,
// products below their minimum and the right to change levels.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/shared/notice.h"
#include "core/startup/logon_state.h"
#include "platform/report/text_output.h"
#include "statement_fixture.h"
#include "stock_reports/min_stock.h"
#include "stock_reports/purchase_orders.h"
#include "stock_reports/statement_reports.h"
#include "support/second_user.h"

namespace pelm::stock_reports {
namespace {

const report_window::Period kJune{QDate(2026, 6, 1), QDate(2026, 6, 30)};

class Statements : public test::StatementTest {
 protected:
  Statements() {
    auto& s = core::logon_state();
    s.fy_start = test::kYearStart;
    s.fy_end = test::kYearEnd;
    s.firm_name = "PELM TEST TRADERS";
    s.cur_user_id = 1;
  }
  ~Statements() override { core::logon_state() = core::LogOnState{}; }

  std::vector<StatementLine> statement(Trade trade, std::vector<int> makers, const char* factor = "2") {
    pqxx::work tx(conn());
    auto lines = make_statement(tx, {trade, std::move(makers), kJune}, order_factor(factor));
    tx.commit();
    return lines;
  }
  // One printed row per line: field name to text.
  std::vector<std::map<std::string, std::string>> printed(const report_window::ReportRequest& req) {
    const report::ReportData data = report_window::build_report(conn(), req, "PELM TEST TRADERS", {}, PELM_REPORTS_DIR);
    std::vector<std::map<std::string, std::string>> out;
    for (const report::Row& row : data.rows) {
      std::map<std::string, std::string> l;
      for (std::size_t i = 0; i < row.size(); ++i) l[data.definition.fields[i].name] = row[i].value_or("");
      out.push_back(l);
    }
    return out;
  }
};

std::string figures(const StatementLine& l) {
  return l.name.toStdString() + " op " + std::to_string(l.op_sqty) + "+" + std::to_string(l.op_fqty) + " " +
         l.op_val.to_string(2) + " in " + std::to_string(l.p_sqty) + "+" + std::to_string(l.p_fqty) + " " +
         l.p_val.to_string(2) + " sold " + std::to_string(l.b_sqty) + "+" + std::to_string(l.b_fqty) + " " +
         l.b_val.to_string(2) + "/" + l.b_eff_val.to_string(2) + " prv " + std::to_string(l.previous()) + " rtn " +
         std::to_string(l.rtn_sqty) + "+" + std::to_string(l.rtn_fqty) + " " + l.rtn_val.to_string(2) + " cq " +
         std::to_string(l.closing()) + " " + l.closing_value().to_string(2) + " rol " + std::to_string(l.rol);
}

TEST_F(Statements, EveryFigureOfAMakersProducts) {
  const auto lines = statement(Trade::Own, {1}, "3.3");
  ASSERT_EQ(lines.size(), 3u);  // DELTA DROPS is discontinued
  // ALPHA: lots 1 and 2 came before June (150 + 10 at 10.00 and 11.00); the
  // May delivery note (5 + 1) and the May debit note (3) were issued before
  // it; June sold 30 + 5 and returned 10 to the supplier. The May delivery
  // note is the previous month's sale, the May debit note is not.
  EXPECT_EQ(figures(lines[0]),
            "ALPHA TAB op 142+9 1467.00 in 0+0 0.00 sold 30+5 300.00/300.00 prv 6 rtn 10+0 110.00 cq 106 1057.00 "
            "rol 10");  // 35 x 3.3 - 106 = 9.5: the half goes to 10
  // BETA: lot 6 came in June (40 at 3.00), the unsaved line sold 4; lot 3
  // is non-salable and not counted.
  EXPECT_EQ(figures(lines[1]),
            "BETA SYRUP op 0+0 0.00 in 40+0 120.00 sold 4+0 12.00/40.00 prv 0 rtn 0+0 0.00 cq 36 108.00 rol 0");
  EXPECT_EQ(figures(lines[2]),
            "ZERO GEL op 0+0 0.00 in 0+0 0.00 sold 0+0 0.00/0.00 prv 0 rtn 0+0 0.00 cq 0 0.00 rol 0");

  // The agent statement: agent salable stock (lot 4, 13) only.
  const auto agent = statement(Trade::Agent, {2});
  ASSERT_EQ(agent.size(), 1u);
  EXPECT_EQ(figures(agent[0]),
            "GAMMA CAP op 30+0 60.00 in 0+0 0.00 sold 5+0 10.00/50.00 prv 0 rtn 0+0 0.00 cq 25 50.00 rol 0");
  // Both makers: one name order; GAMMA CAP is in use, with no own stock.
  const auto both = statement(Trade::Own, {2, 1});
  ASSERT_EQ(both.size(), 4u);
  EXPECT_EQ(both[2].name, "GAMMA CAP");
  EXPECT_EQ(both[2].closing(), 0);
}

TEST_F(Statements, ReorderQuantityRoundsHalvesToEven) {
  const struct {
    long long sold, closing;
    const char* factor;
    long long rol;
  } cases[] = {
      {12, 30, "2", 0},     // 24 - 30 is negative
      {10, 10, "1.25", 2},  // 12.5 - 10 = 2.5
      {10, 9, "1.25", 4},   // 3.5
      {0, -4, "0", 4},      // factor 0, closing below nothing
      {0, -4, "", 4},       // an empty factor counts 0
      {7, 0, "x", 0},       // so does one that is no number
      {3, 1, "0.5", 0},     // 0.5 goes to 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(reorder_quantity(c.sold, c.closing, order_factor(c.factor)), c.rol) << c.sold << " " << c.factor;
  EXPECT_EQ(previous_month(QDate(2027, 1, 15)).from, QDate(2026, 12, 1));
  EXPECT_EQ(previous_month(QDate(2027, 1, 15)).end_bound(), QDate(2027, 1, 1));
}

TEST_F(Statements, PrintedLayoutsShowTheGridsFigures) {
  const auto lines = statement(Trade::Own, {1});
  StatementPrint p;
  p.heading = statement_heading("01/06/26", "30/06/26");
  EXPECT_EQ(p.heading, "Stock and Sales Report From 01/06/26 To 30/06/26 ");
  p.factor = order_factor("3.3");  // changed after SHOW: only the printed ROL follows
  p.firm = "OTHER FIRM";
  const auto rows = printed(statement_print_request(p));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("st.mname"), "ALPHA TAB");
  EXPECT_EQ(rows[0].at("st.opq"), "151");
  EXPECT_EQ(rows[0].at("st.cq"), "106");
  EXPECT_EQ(rows[0].at("st.c_val"), "1057.00");
  EXPECT_EQ(rows[0].at("st.s_val"), "300.00");
  EXPECT_EQ(rows[0].at("st.rol"), "10");
  EXPECT_EQ(rows[1].at("st.rol"), "0");

  // Every layout of the table, own and agent, and what it prints.
  const struct {
    Trade trade;
    bool laser, summary, columns, rol_first, continuous;
    const char* layout;
  } cases[] = {
      {Trade::Own, false, true, false, true, false, "turn_over_sum"},
      {Trade::Own, false, false, true, true, false, "turn_over3"},
      {Trade::Own, false, false, true, false, false, "turn_over"},
      {Trade::Own, false, false, false, true, false, "turn_over2"},
      {Trade::Own, false, false, false, false, false, "turn_over1"},
      {Trade::Own, true, true, false, false, false, "turn_over_s_SUM"},
      {Trade::Own, true, false, true, false, true, "turn_over_s"},
      {Trade::Own, true, false, false, false, true, "turn_over_s11"},
      {Trade::Own, true, false, false, false, false, "turn_over_s1"},
      {Trade::Agent, false, false, true, true, false, "turn_over"},
      {Trade::Agent, false, false, false, true, false, "turn_over1"},
      {Trade::Agent, true, false, false, false, true, "turn_over_s1"},
  };
  for (const auto& c : cases) {
    StatementPrint q = p;
    q.trade = c.trade;
    q.laser = c.laser;
    q.summary = c.summary;
    q.values_in_columns = c.columns;
    q.rol_first = c.rol_first;
    q.continuous = c.continuous;
    ASSERT_EQ(statement_layout(q), c.layout);
    const report::ReportData data =
        report_window::build_report(conn(), statement_print_request(q), "PELM TEST TRADERS", {}, PELM_REPORTS_DIR);
    const std::string text = report::draft_text(data);
    EXPECT_NE(text.find(c.trade == Trade::Own ? "OTHER FIRM" : "PELM TEST TRADERS"), std::string::npos) << c.layout;
    EXPECT_NE(text.find("To 30/06/26"), std::string::npos) << c.layout;
    EXPECT_NE(text.find("ACME LABS"), std::string::npos) << c.layout;
    EXPECT_NE(text.find("1165.00"), std::string::npos) << c.layout << "\n" << text;  // the maker's closing value
    EXPECT_EQ(data.definition.paper, c.laser ? "eight_by_thirteen" : "ten_by_twelve");
  }
}

TEST_F(Statements, PrintBeforeAnyShowPrintsAnEmptyStatement) {
  StatementPrint p;
  EXPECT_TRUE(printed(statement_print_request(p)).empty());
  // Another session's statement is not this session's.
  auto other = file.connect();
  {
    pqxx::work tx(*other);
    make_statement(tx, {Trade::Own, {1}, kJune}, order_factor("2"));
    tx.commit();
  }
  EXPECT_TRUE(printed(statement_print_request(p)).empty());
}

TEST_F(Statements, MakerGroups) {
  pqxx::work tx(conn());
  const auto acme = maker_group(tx, 1);
  ASSERT_TRUE(acme);
  EXPECT_EQ(acme->group_id, 0);
  const auto zeta = maker_group(tx, 2);
  ASSERT_TRUE(zeta);
  EXPECT_EQ(zeta->group_id, 7);
  ASSERT_EQ(zeta->members.size(), 2u);
  EXPECT_EQ(zeta->members[0].name, "ZETA CARE");
  EXPECT_EQ(zeta->members[1].name, "NOVA");
  EXPECT_FALSE(maker_group(tx, 99));
}

// ---- purchase orders

TEST_F(Statements, OrdersAreNumberedAcrossSuppliersAndReadBack) {
  int first = 0, second = 0;
  {
    pqxx::work tx(conn());
    first = save_order(tx, 301, {{101, 12, 2, "urgent"}, {102, 0, 0, "urgent"}, {105, 5, 0, "urgent"}});
    second = save_order(tx, 302, {{101, 1, 0, ""}});
    tx.commit();
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  pqxx::work tx(conn());
  const auto lines = stored_order(tx, 1);
  ASSERT_EQ(lines.size(), 3u);  // a line of quantity 0 is stored too
  EXPECT_EQ(lines[0].name, "ALPHA TAB");
  EXPECT_EQ(lines[0].qty1, 12);
  EXPECT_EQ(lines[0].qty2, 2);
  EXPECT_EQ(lines[2].tag, "urgent");
  EXPECT_EQ(stored_order(tx, 2)[0].tag, "-");
  EXPECT_EQ(order_numbers(tx, 301), std::vector<int>{1});
  EXPECT_EQ(order_numbers(tx, 303), std::vector<int>{});

  delete_order_line(tx, lines[1].code);
  EXPECT_EQ(stored_order(tx, 1).size(), 2u);
  delete_order(tx, 2);
  EXPECT_TRUE(stored_order(tx, 2).empty());
  // With lines of nothing ordered left out, the number is taken all the same.
  EXPECT_EQ(save_order(tx, 301, {{101, 0, 0, "a"}, {102, -1, 1, "b"}}, true), 2);
  EXPECT_TRUE(stored_order(tx, 2).empty());
  EXPECT_EQ(save_order(tx, 301, {{101, 0, 0, "a"}, {102, 0, 1, "  "}, {105, 3, 0, ""}}, true), 2);
  const auto kept = stored_order(tx, 2);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].tag, "  ");
  EXPECT_EQ(kept[1].tag, "-");

  const auto suppliers = order_suppliers(tx);
  ASSERT_EQ(suppliers.size(), 2u);
  EXPECT_EQ(suppliers[1].name, "OMEGA DRUGS");
}

TEST_F(Statements, TwoSessionsSavingAtOnceGetTwoNumbers) {
  auto other = file.connect();
  pqxx::work mine(conn());
  EXPECT_EQ(save_order(mine, 301, {{101, 1, 0, "mine"}}), 1);
  // The other session's save waits for this one's lock, then numbers after it.
  std::promise<void> started;
  auto theirs = std::async(std::launch::async, [&] {
    pqxx::work tx(*other);
    started.set_value();
    const int n = save_order(tx, 302, {{102, 2, 0, "theirs"}});
    tx.commit();
    return n;
  });
  started.get_future().wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(theirs.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  mine.commit();
  EXPECT_EQ(theirs.get(), 2);
  EXPECT_EQ(value<long long>("select count(distinct ord_no) from orders"), 2);
}

TEST_F(Statements, OrdersAreValuedAtTheLatestPurchaseRateAndPrinted) {
  // Two purchase lots of ALPHA on its latest day at different rates: the one stored first.
  exec("update inventory set op = 2");
  exec("insert into inventory (code, mcode, supcode, batch, stk_status, vdate, pur_bill_dt, p_sqty, p_rate, op) "
       "values (7, 101, 301, 'A3', 1, '2026-05-01', '2026-05-01', 5, 13.50, 2), "
       "(8, 103, 301, 'G3', 13, '2026-04-10', '2026-04-10', 5, 2.50, 1)");
  pqxx::work tx(conn());
  const auto rates = latest_purchase_rates(tx, {101, 102, 103, 105});
  EXPECT_EQ(rates.at(101).to_string(2), "11.00");  // lot 2 (code 2) before lot 7, both 01/05/26
  EXPECT_EQ(rates.at(102).to_string(2), "3.00");   // lot 6 of 20/06 is the latest
  EXPECT_EQ(rates.at(103).to_string(2), "2.00");   // lot 8 is no purchase
  EXPECT_EQ(rates.count(105), 0u);                 // never bought
  const int n = save_order(tx, 301, {{101, 12, 2, "urgent"}, {105, 5, 0, "urgent"}});
  save_order(tx, 302, {{102, 7, 0, ""}});
  tx.commit();
  const auto rows = printed(order_print_request(n));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("orders.supplier"), "DELTA PHARMA");
  EXPECT_EQ(rows[0].at("orders.mname"), "ALPHA TAB");
  EXPECT_EQ(rows[0].at("orders.qty1"), "12");
  EXPECT_EQ(rows[1].at("orders.sl"), "2");
  EXPECT_EQ(order_print_request(n).paper, "ten_by_twelve");
  EXPECT_EQ(quantity_of(" 12 boxes"), 12);
  EXPECT_EQ(quantity_of("x"), 0);
  EXPECT_EQ(quantity_of(""), 0);
}

// ---- minimum stock

TEST_F(Statements, ProductsBelowTheirMinimum) {
  // ALPHA holds what lots 1 and 2 have left, below 100.
  exec("update medicines set min_stk = 100, max_stk = 150 where mcode = 101");
  exec("update medicines set min_stk = 10, max_stk = 50 where mcode = 102");
  exec("update medicines set min_stk = 5, max_stk = 3 where mcode = 105");
  pqxx::work tx(conn());
  const auto available = tx.exec1("select sum(a_sqty), sum(a_fqty) from inventory where mcode = 101 and stk_status < 6");
  const long long a = available[0].as<long long>(), af = available[1].as<long long>();
  auto lines = products_below_minimum(tx, {1});
  ASSERT_EQ(lines.size(), 2u);  // BETA holds 36 of lot 6: not below 10 (lot 3 is non-salable)
  EXPECT_EQ(lines[0].name, "ALPHA TAB");
  EXPECT_EQ(lines[0].a_qty, a);
  EXPECT_EQ(lines[0].af_qty, af);
  EXPECT_EQ(lines[0].short_qty(), 150 - a - af);
  EXPECT_EQ(lines[1].name, "ZERO GEL");
  EXPECT_EQ(lines[1].total(), 0);
  EXPECT_EQ(lines[1].short_qty(), 3);

  // The Part's case: minimum 10, maximum 50, 6 + 2 in stock: short 42; 10 + 0 is not below.
  tx.exec0("update inventory set a_sqty = 6, a_fqty = 2 where code = 6");
  lines = products_below_minimum(tx, {1});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].name, "BETA SYRUP");
  EXPECT_EQ(lines[1].total(), 8);
  EXPECT_EQ(lines[1].short_qty(), 42);
  tx.exec0("update inventory set a_sqty = 10, a_fqty = 0 where code = 6");
  EXPECT_EQ(products_below_minimum(tx, {1}).size(), 2u);

  // A maker without products in use: refused alone, passed over among others.
  tx.exec0("insert into manufactures (man_code, man_name) values (4, 'EMPTY CO')");
  try {
    products_below_minimum(tx, {4});
    ADD_FAILURE() << "no refusal";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "NO PRODUCTS FOUND");
  }
  EXPECT_EQ(products_below_minimum(tx, {4, 1}).size(), 2u);
}

TEST_F(Statements, LevelsTakeWholeNumbersAndTheRight) {
  {
    pqxx::work tx(conn());
    for (const char* bad : {"abc", "-5", "1.5", "", "99999999999"})
      EXPECT_THROW(set_stock_level(tx, 101, Level::Min, bad), core::Refused) << bad;
    set_stock_level(tx, 101, Level::Min, " 5 ");
    set_stock_level(tx, 101, Level::Max, "40");
    tx.commit();
  }
  EXPECT_EQ(value<std::string>("select min_stk || '/' || max_stk from medicines where mcode = 101"), "5/40");

  pelm::test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    pqxx::work tx(*clerk);
    EXPECT_THROW(set_stock_level(tx, 101, Level::Min, "7"), core::Refused);
  }
  clerk_user.allow({"mreport", "mnu_inv", "mnu_stk", "mnu_min"});
  {
    auto clerk = clerk_user.connect();
    pqxx::work tx(*clerk);
    set_stock_level(tx, 101, Level::Min, "7");
    tx.commit();
  }
  EXPECT_EQ(value<int>("select min_stk from medicines where mcode = 101"), 7);
}

}  // namespace
}  // namespace pelm::stock_reports
