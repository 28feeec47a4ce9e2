// The customer's monthly chart `msc1` on the test server: the figures the
// bar chart holds, and the bars it draws, are the customer's billing,
// receipts and sales of each month (bills before the year in "OP"), as the
// data file's own sums give them; months without business stand at 0.
#include <gtest/gtest.h>

#include <QBarSeries>
#include <QChart>

#include "charts/bar_chart.h"
#include "stock_out/customers.h"
#include "support/test_server.h"

namespace pelm::charts {
namespace {

constexpr int kCustomer = 345;

class MonthlyChartTest : public test::DataFileTest {
 protected:
  MonthlyChartTest() {
    exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'City Medicals', 91)", kCustomer);
    // Billed (ori_dr_amt) and still open (dr_amt): received is their difference.
    bill(40, "2026-03-20", "500.00", "0");        // before the year: "OP"
    bill(41, "2026-04-03", "1200.50", "200.50");  // APR
    bill(42, "2026-04-28", "300.00", "300.00");   // APR
    bill(43, "2027-02-10", "75.25", "0");         // FEB
    sale(41, "2026-04-03", "1100.00");
    sale(43, "2027-02-10", "70.00");
  }
  void bill(int vno, const char* date, const char* billed, const char* open) {
    exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, dr_amt, party_act, v_type) "
                "values ($1, $6, $2::date, $2::date, $3::numeric, $4::numeric, $5, 'SR')",
                vno, date, billed, open, kCustomer, std::to_string(vno));
  }
  void sale(int vno, const char* date, const char* amount) {
    exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, p_act) "
                "values ($1, $2::date, $4, 2, $3::numeric, 'SR', $4)",
                vno, date, amount, kCustomer);
  }
  template <typename... Args>
  Money sum(const std::string& sql, Args&&... args) {
    return *Money::parse(value_of<std::string>(sql, std::forward<Args>(args)...));
  }
};

TEST_F(MonthlyChartTest, TheFiguresAndBarsAreTheMonthlyTotals) {
  sale::MonthlyChart months;
  {
    pqxx::read_transaction tx(conn());
    months = sale::monthly_chart(tx, kCustomer, QDate(2026, 4, 1));
  }
  QStringList labels;
  for (const char* l : sale::kChartLabels) labels << l;
  std::vector<Series> series{{"Billed", {}}, {"Received", {}}, {"Sales", {}}};
  for (const auto& m : months) {
    series[0].values.push_back(m.billed);
    series[1].values.push_back(m.received);
    series[2].values.push_back(m.sales);
  }
  BarChart msc1("msc1");
  msc1.show_figures(labels, series);

  // The customer's billed and received amounts, and the sales posted, by
  // the figures' own tables.
  const std::string billed = "select sum(ori_dr_amt)::text from outstandings where party_act = $1 and ";
  const std::string received = "select sum(ori_dr_amt - dr_amt)::text from outstandings where party_act = $1 and ";
  const std::string before = "bill_dt < $2::date", in_month = "extract(month from bill_dt) = $2";
  const std::string sales = "select sum(amount)::text from daybok where extract(month from vdate) = $1 and p_act = $2";
  struct Expected {
    int row;
    Money billed, received, sales;
  };
  const Expected expected[] = {
      {0, sum(billed + before, kCustomer, "2026-04-01"), sum(received + before, kCustomer, "2026-04-01"), Money()},
      {1, sum(billed + in_month, kCustomer, 4), sum(received + in_month, kCustomer, 4), sum(sales, 4, 345)},
      {11, sum(billed + in_month, kCustomer, 2), sum(received + in_month, kCustomer, 2), sum(sales, 2, 345)},
  };
  EXPECT_EQ(expected[1].billed, *Money::parse("1500.50")) << "the fixture's April";
  for (const auto& e : expected) {
    EXPECT_EQ(msc1.figure(0, e.row), e.billed) << labels[e.row].toStdString();
    EXPECT_EQ(msc1.figure(1, e.row), e.received) << labels[e.row].toStdString();
    EXPECT_EQ(msc1.figure(2, e.row), e.sales) << labels[e.row].toStdString();
    EXPECT_DOUBLE_EQ(msc1.drawn(0, e.row), std::stod(e.billed.to_string(2))) << labels[e.row].toStdString();
    EXPECT_DOUBLE_EQ(msc1.drawn(2, e.row), std::stod(e.sales.to_string(2))) << labels[e.row].toStdString();
  }
  for (int row : {2, 3, 10, 12})
    for (int s = 0; s < 3; ++s) EXPECT_EQ(msc1.figure(s, row), Money()) << labels[row].toStdString();

  EXPECT_EQ(msc1.categories(), labels);
  const auto drawn = msc1.chart()->series();
  ASSERT_EQ(drawn.size(), 1);
  EXPECT_EQ(static_cast<QBarSeries*>(drawn.front())->count(), 3);

  msc1.clear_figures();
  EXPECT_EQ(msc1.figure(0, 1), Money());
  EXPECT_EQ(msc1.drawn(0, 1), 0.0);
}

}  // namespace
}  // namespace pelm::charts
