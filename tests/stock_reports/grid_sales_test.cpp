// The sales grids against the fixed sales book: the sales cross tab by
// value and quantity and its print table, the stockist cross tab with its
// totals and date bounds, the representatives' grid and the area graph.
#include <gtest/gtest.h>

#include "platform/money/money_sql.h"
#include "core/shared/notice.h"
#include "report_window/report_run.h"
#include "sales_grid_fixture.h"
#include "stock_reports/grid_sales.h"

namespace pelm::stock_reports {
namespace {

class GridSales : public test::SalesBookTest {};

std::string text(const std::optional<Money>& m) { return m ? m->to_string(2) : "-"; }

TEST_F(GridSales, ValueCrossTabCountsOwnSalableLinesOfEveryKindButDebitNotes) {
  pqxx::work tx(conn());
  const auto rows = sales_cross_tab(tx, 1, CrossKind::Value);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].product, "ALPHA TAB");
  // April: cash 125.00, the unsaved line 12.50, cash 84.00; March 5 x 11.25.
  EXPECT_EQ(text(rows[0].value[0]), "221.50");
  EXPECT_EQ(text(rows[0].value[11]), "56.25");
  EXPECT_EQ(text(rows[0].value[1]), "-");
  EXPECT_EQ(rows[0].value_total().to_string(2), "277.75");
  // The debit note of the same day does not count.
  EXPECT_EQ(rows[1].product, "BETA SYRUP");
  EXPECT_EQ(text(rows[1].value[2]), "39.96");
  EXPECT_EQ(rows[1].value_total().to_string(2), "39.96");
  // The agent line (status 13) of ZETA CARE's product never counts.
  EXPECT_TRUE(sales_cross_tab(tx, 2, CrossKind::Value).empty());
}

TEST_F(GridSales, QuantityCrossTabSplitsSaleAndFree) {
  pqxx::work tx(conn());
  const auto rows = sales_cross_tab(tx, 1, CrossKind::Quantity);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].sale[0].value_or(-1), 18);
  EXPECT_EQ(rows[0].free[0].value_or(-1), 2);
  EXPECT_EQ(rows[0].sale[11].value_or(-1), 5);
  EXPECT_EQ(rows[0].sale_total(), 23);
  EXPECT_EQ(rows[0].free_total(), 2);
  EXPECT_EQ(rows[1].sale[2].value_or(-1), 4);
  EXPECT_EQ(rows[1].free[2].value_or(-1), 1);
}

TEST_F(GridSales, CrossTabPrintsTheGridRowsInOrder) {
  for (CrossKind kind : {CrossKind::Value, CrossKind::Quantity}) {
    std::vector<CrossTabRow> rows;
    {
      pqxx::work tx(conn());
      rows = sales_cross_tab(tx, 1, kind);
    }
    const auto data = report_window::build_report(conn(), cross_tab_request(kind, rows), "PELM TEST", {},
                                                  PELM_REPORTS_DIR);
    ASSERT_EQ(data.rows.size(), 2u);
    const auto& fields = data.definition.fields;
    auto at = [&](const report::Row& r, const std::string& name) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return std::string(r[i].value_or(""));
      return std::string("?");
    };
    EXPECT_EQ(at(data.rows[0], "x.product"), "ALPHA TAB");
    EXPECT_EQ(at(data.rows[1], "x.product"), "BETA SYRUP");
    if (kind == CrossKind::Value) {
      EXPECT_EQ(at(data.rows[0], "x.total"), "277.75");
      EXPECT_EQ(at(data.rows[0], "x.april"), "221.50");
      EXPECT_EQ(at(data.rows[0], "x.march"), "56.25");
      EXPECT_EQ(at(data.rows[0], "x.may"), "0.00");
    } else {
      EXPECT_EQ(at(data.rows[0], "x.total_s"), "23");
      EXPECT_EQ(at(data.rows[0], "x.april_f"), "2");
      EXPECT_EQ(at(data.rows[1], "x.june_s"), "4");
    }
  }
  // PRINT before SHOW: an empty table.
  const auto empty = report_window::build_report(conn(), cross_tab_request(CrossKind::Quantity, {}), "PELM TEST", {},
                                                 PELM_REPORTS_DIR);
  EXPECT_TRUE(empty.rows.empty());
}

TEST_F(GridSales, StockistCrossTabFromOneGroupedRead) {
  pqxx::work tx(conn());
  const StockistTab tab = stockist_cross_tab(tx, {1, std::nullopt, QDate(2026, 4, 10), QDate(2026, 6, 25)});
  ASSERT_EQ(tab.accounts.size(), 2u);
  EXPECT_EQ(tab.accounts[0].name, "APEX PHARMA");
  EXPECT_EQ(tab.accounts[1].name, "CITY MEDICALS");
  ASSERT_EQ(tab.products.size(), 4u);
  EXPECT_EQ(tab.products[0].label, "ALPHA TAB >> 10S");
  EXPECT_EQ(tab.products[3].label, "GAMMA CAP >> 10S");
  // ALPHA: the unsaved line to APEX, the cash line (free goods add no value) to CITY.
  EXPECT_EQ(tab.cell(0, 0).sale, 1);
  EXPECT_EQ(tab.cell(0, 0).value.to_string(2), "12.50");
  EXPECT_EQ(tab.cell(0, 1).sale, 10);
  EXPECT_EQ(tab.cell(0, 1).free, 2);
  EXPECT_EQ(tab.cell(0, 1).value.to_string(2), "125.00");
  // BETA: the delivery note on the To date counts, the debit note does not.
  EXPECT_EQ(tab.cell(1, 1).sale, 4);
  EXPECT_EQ(tab.cell(1, 1).value.to_string(2), "39.96");
  // DELTA: sold to nobody, still a row of zeros.
  EXPECT_EQ(tab.cell(2, 0).sale, 0);
  EXPECT_EQ(tab.product_totals[2].to_string(2), "0.00");
  // GAMMA: the agent line counts with the rest.
  EXPECT_EQ(tab.cell(3, 1).value.to_string(2), "15.00");
  EXPECT_EQ(tab.account_totals[0].to_string(2), "12.50");
  EXPECT_EQ(tab.account_totals[1].to_string(2), "179.96");
  EXPECT_EQ(tab.grand_total.to_string(2), "192.46");

  // The day after the To date is out; one maker only.
  const StockistTab shorter = stockist_cross_tab(tx, {1, 1, QDate(2026, 4, 10), QDate(2026, 6, 24)});
  ASSERT_EQ(shorter.products.size(), 2u);
  EXPECT_EQ(shorter.cell(1, 1).sale, 0);
  EXPECT_EQ(shorter.grand_total.to_string(2), "137.50");
}

TEST_F(GridSales, StockistAreaWithoutAccountsIsRefused) {
  exec("insert into area (code, name) values (3, 'EMPTY')");
  pqxx::work tx(conn());
  try {
    stockist_cross_tab(tx, {3, std::nullopt, test::kSalesYearStart, test::kSalesYearEnd});
    FAIL() << "refused expected";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, kNoAccountsInArea);
    EXPECT_EQ(r.notice().focus, "Combo1");
  }
}

TEST_F(GridSales, RepresentativesByKindAndMonth) {
  pqxx::work tx(conn());
  auto reps = representative_sales(tx);
  // The file's own "UNDEFINED" representative (code 0) has his rows too.
  ASSERT_EQ(reps.size(), 3u);
  EXPECT_EQ(reps[2].name, "UNDEFINED");
  EXPECT_EQ(reps[2].totals()[0].to_string(2), "0.00");
  EXPECT_EQ(reps[0].name, "ANIL");
  EXPECT_EQ(reps[0].value[2][11].to_string(2), "56.25");  // credit bill, March
  EXPECT_EQ(reps[1].name, "RAVI");
  // Cash bills of April: own 125.00, agent 15.00 and 84.00; the delivery note of June.
  EXPECT_EQ(reps[1].value[1][0].to_string(2), "224.00");
  EXPECT_EQ(reps[1].value[0][2].to_string(2), "39.96");
  EXPECT_EQ(reps[1].totals()[0].to_string(2), "224.00");
  EXPECT_EQ(reps[1].totals()[1].to_string(2), "0.00");
  tx.exec0("delete from reps");
  EXPECT_THROW(representative_sales(tx), core::Refused);
}

TEST_F(GridSales, AreaGraphRowsFromTheLargestAreaInLakhs) {
  {
    pqxx::work tx(conn());
    EXPECT_EQ(largest_area_lakhs(tx).value_or(-1), 0);  // 268.69 rupees
  }
  // 250,000.00 more in the south: 2.5 lakhs, halves to the even neighbour.
  exec("update bills set sqty = 5, rate = 50000 where code = 7");
  {
    pqxx::work tx(conn());
    EXPECT_EQ(largest_area_lakhs(tx).value_or(-1), 2);
  }
  exec("update bills set sqty = 7 where code = 7");  // 3.5 lakhs
  pqxx::work tx(conn());
  EXPECT_EQ(largest_area_lakhs(tx).value_or(-1), 4);
}

}  // namespace
}  // namespace pelm::stock_reports
