// The stock reports' requests run against the fixed stock: current stock by
// status and valuation, stock as on a day across a sale dated on the day,
// non-salable stock own and agent, the bank statement's markup, the right
// to stock values, two sessions at once and a fill that fails.
#include <gtest/gtest.h>

#include <map>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/notice.h"
#include "core/startup/logon_state.h"
#include "stock_fixture.h"
#include "stock_reports/stock_reports.h"

namespace pelm::stock_reports {
namespace {

using report_window::build_report;

// One printed row as field name to text.
using Line = std::map<std::string, std::string>;

class StockReports : public test::StockTest {
 protected:
  StockReports() {
    auto& s = core::logon_state();
    s.fy_start = test::kYearStart;
    s.fy_end = test::kYearEnd;
    s.firm_name = "PELM TEST TRADERS";
    s.cur_user_id = 1;
  }
  ~StockReports() override { core::logon_state() = core::LogOnState{}; }

  std::vector<Line> lines(const report_window::ReportRequest& req, pqxx::connection* on = nullptr) {
    const report::ReportData data = build_report(on ? *on : conn(), req, "PELM TEST TRADERS", {}, PELM_REPORTS_DIR);
    std::vector<Line> out;
    for (const report::Row& row : data.rows) {
      Line l;
      for (std::size_t i = 0; i < row.size(); ++i) l[data.definition.fields[i].name] = row[i].value_or("");
      out.push_back(l);
    }
    return out;
  }
  static std::string column(const std::vector<Line>& ls, const char* field) {
    std::string s;
    for (const Line& l : ls) s += (s.empty() ? "" : " ") + l.at(field);
    return s;
  }
};

TEST_F(StockReports, CurrentStockByStatusAndValuation) {
  StockChoice c;
  // Salable own stock: lots 1 (100-50, 10-5), 2 and 6, by product and batch.
  auto ls = lines(current_stock_request(c));
  EXPECT_EQ(column(ls, "stk.batch"), "A1 A2 B2");
  EXPECT_EQ(column(ls, "stk.sqty"), "50 50 40");
  EXPECT_EQ(column(ls, "stk.fqty"), "5 0 0");
  EXPECT_EQ(column(ls, "stk.value"), "");  // quantities only

  c.all_stock = true;  // the expired lot 3 too
  EXPECT_EQ(column(lines(current_stock_request(c)), "stk.batch"), "A1 A2 B1 B2");

  c.all_stock = false;
  const struct {
    Valuation v;
    const char* values;
  } cases[] = {
      {Valuation::SaleQtyWithTax, "560.00 605.00 120.00"}, {Valuation::SaleQtyNoTax, "500.00 550.00 120.00"},
      {Valuation::AllQtyWithTax, "616.00 605.00 120.00"},  {Valuation::AllQtyNoTax, "550.00 550.00 120.00"},
      {Valuation::SaleQtyAtMrp, "750.00 750.00 320.00"},   {Valuation::AllQtyAtMrp, "825.00 750.00 320.00"},
  };
  for (const auto& k : cases) {
    c.valuation = k.v;
    EXPECT_EQ(column(lines(current_stock_request(c)), "stk.value"), k.values) << static_cast<int>(k.v);
  }

  // Agent salable stock: lot 4 only; with every agent status lot 5 too.
  StockChoice agent;
  agent.trade = Trade::Agent;
  EXPECT_EQ(column(lines(current_stock_request(agent)), "stk.sqty"), "25");
  agent.all_stock = true;
  EXPECT_EQ(column(lines(current_stock_request(agent)), "stk.batch"), "G1 G2");
}

TEST_F(StockReports, CurrentStockGroupsCriteriaAndPeriod) {
  StockChoice c;
  c.format = Format::Manufacturer;
  c.by_batch = false;  // one line per product and packing
  auto ls = lines(current_stock_request(c));
  EXPECT_EQ(column(ls, "stk.mname"), "ALPHA TAB BETA SYRUP");
  EXPECT_EQ(column(ls, "stk.sqty"), "100 40");
  EXPECT_EQ(column(ls, "stk.grp"), "ACME LABS ACME LABS");

  // Only products with fewer than 60 units (sale plus free).
  c.criteria = Criteria{CriteriaKind::Quantity, Sign::Less, "60"};
  EXPECT_EQ(column(lines(current_stock_request(c)), "stk.mname"), "BETA SYRUP");
  c.criteria = Criteria{CriteriaKind::Quantity, Sign::Equal, "105"};
  EXPECT_EQ(column(lines(current_stock_request(c)), "stk.mname"), "ALPHA TAB");
  // By value: batches worth more than 560 at landed cost with tax.
  c.by_batch = true;
  c.valuation = Valuation::SaleQtyWithTax;
  c.criteria = Criteria{CriteriaKind::Value, Sign::Greater, "560"};
  EXPECT_EQ(column(lines(current_stock_request(c)), "stk.batch"), "A2");
  c.criteria = Criteria{CriteriaKind::Quantity, Sign::Greater, "-1"};
  EXPECT_THROW(current_stock_request(c), core::Refused);

  // Lots that entered stock from 01/05/26 up to and with 20/06/26.
  StockChoice p;
  p.input = report_window::Period{QDate(2026, 5, 1), QDate(2026, 6, 20)};
  const auto req = current_stock_request(p);
  EXPECT_EQ(req.layout, "cstk_alp_PPB_pur");
  EXPECT_EQ(column(lines(req), "stk.batch"), "A2 B2");
  // The agent window's period starts on its from day too: G1, received on
  // 10/04/26, did not enter stock from 11/04/26 on.
  StockChoice agent;
  agent.trade = Trade::Agent;
  agent.input = report_window::Period{QDate(2026, 4, 11), QDate(2026, 4, 30)};
  EXPECT_EQ(column(lines(current_stock_request(agent)), "stk.batch"), "");
  agent.input = report_window::Period{QDate(2026, 4, 10), QDate(2026, 4, 10)};
  EXPECT_EQ(column(lines(current_stock_request(agent)), "stk.batch"), "G1");
}

TEST_F(StockReports, StockAsOnCountsLinesDatedOnTheDay) {
  StockChoice c;
  c.valuation = Valuation::AllQtyWithTax;
  // 15/06/26: the line of that day counts as sold; lot 6 (20/06) is not yet in.
  auto ls = lines(stock_as_on_request(c, QDate(2026, 6, 15)));
  EXPECT_EQ(column(ls, "stk.batch"), "A1 A2");
  EXPECT_EQ(column(ls, "stk.sqty"), "70 50");
  EXPECT_EQ(column(ls, "stk.fqty"), "5 0");
  EXPECT_EQ(column(ls, "stk.value"), "840.00 605.00");
  // The day before: nothing sold yet.
  EXPECT_EQ(column(lines(stock_as_on_request(c, QDate(2026, 6, 14))), "stk.sqty"), "100 50");
  // The last day of the year: every line counts, lot 6 is in.
  EXPECT_EQ(column(lines(stock_as_on_request(c, test::kYearEnd)), "stk.sqty"), "50 50 40");

  StockChoice agent;
  agent.trade = Trade::Agent;
  EXPECT_EQ(column(lines(stock_as_on_request(agent, QDate(2026, 6, 15))), "stk.sqty"), "25");
  EXPECT_EQ(column(lines(stock_as_on_request(agent, QDate(2026, 6, 14))), "stk.sqty"), "30");
}

TEST_F(StockReports, BankStatementRaisesCostsByTheMarkup) {
  BankChoice c;
  c.as_on = QDate(2026, 6, 15);
  c.by_product = true;
  c.markup = leading_number("10 percent");
  auto ls = lines(bank_stock_request(c));
  // One line for the product: (70 + 5) x 12.32 + 50 x 13.31.
  EXPECT_EQ(column(ls, "stk.value"), "1589.50");
  c.with_free = false;
  c.with_tax = false;
  c.markup = leading_number("x");  // no number: plain landing cost
  EXPECT_EQ(column(lines(bank_stock_request(c)), "stk.value"), "1250.00");
  EXPECT_EQ(leading_number("-5.5x"), "-5.5");
}

TEST_F(StockReports, NonSalableStockOwnAndAgent) {
  NonSalableChoice c;
  c.month = QDate(2026, 9, 1);
  c.month_text = "09/26";
  // Lot 3 under status 8 whatever its expiry; lot 6 expires 01/09/26, before
  // the second day of the month.
  auto ls = lines(non_salable_request(c));
  EXPECT_EQ(column(ls, "stk.batch"), "B1 B2");
  EXPECT_EQ(column(ls, "stk.value"), "96.80 120.00");
  c.month = QDate(2026, 8, 1);
  EXPECT_EQ(column(lines(non_salable_request(c)), "stk.batch"), "B1");

  // Agent: the status 14 lot, and status 13 lots expiring before the cut.
  NonSalableChoice a;
  a.trade = Trade::Agent;
  a.month = QDate(2026, 12, 1);
  EXPECT_EQ(column(lines(non_salable_request(a)), "stk.batch"), "G2");
  a.month = QDate(2027, 2, 1);  // G1 expires 01/02/27, before the 2nd
  EXPECT_EQ(column(lines(non_salable_request(a)), "stk.batch"), "G1 G2");
}

TEST_F(StockReports, NoValuesWithoutTheRight) {
  core::logon_state().cur_user_id = 2;
  core::set_current_rights({});
  StockChoice c;
  EXPECT_NO_THROW(current_stock_request(c));  // quantities are for everyone
  c.valuation = Valuation::SaleQtyWithTax;
  EXPECT_THROW(current_stock_request(c), core::Refused);
  EXPECT_THROW(stock_as_on_request(c, QDate(2026, 6, 15)), core::Refused);
  c.valuation = Valuation::None;
  c.criteria = Criteria{CriteriaKind::Value, Sign::Greater, "0"};
  EXPECT_THROW(current_stock_request(c), core::Refused);
  core::set_current_rights({"mnu_adv_stk"});
  c.valuation = Valuation::SaleQtyWithTax;
  EXPECT_NO_THROW(current_stock_request(c));
  core::set_current_rights({});
}

TEST_F(StockReports, TwoSessionsKeepTheirOwnRows) {
  auto other = file.connect();
  StockChoice c;
  // The other session makes its table for the 14th and holds it open while
  // this session makes and reads its own for the last day.
  pqxx::work theirs(*other);
  for (const auto& s : stock_as_on_request(c, QDate(2026, 6, 14)).selects)
    report_window::create_work_table_as(theirs, s);
  EXPECT_EQ(column(lines(stock_as_on_request(c, test::kYearEnd)), "stk.sqty"), "50 50 40");
  EXPECT_EQ(theirs.exec1("select sum(sqty) from stk_rpt")[0].as<int>(), 150);
  theirs.commit();
}

TEST_F(StockReports, AFillThatFailsLeavesNoRows) {
  StockChoice c;
  auto req = stock_as_on_request(c, QDate(2026, 6, 15));
  req.selects[0].select.params[2] = "not a date";
  EXPECT_THROW(lines(req), std::exception);
  // Nothing was left behind in this session.
  EXPECT_EQ(value<int>("select count(*) from pg_tables where tablename = 'stk_rpt'"), 0);
}

}  // namespace
}  // namespace pelm::stock_reports
