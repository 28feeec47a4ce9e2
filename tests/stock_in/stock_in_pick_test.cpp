// The product pick of stock-in lines: names beginning with the typed text
// (wildcards typed match themselves), stock split by status per trade, the
// MRP list and the history with its margins.
#include <gtest/gtest.h>

#include "stock_in/stock_in_pick.h"
#include "support/test_server.h"

namespace pelm::stock_in {
namespace {

class StockInPickTest : public test::DataFileTest {
 protected:
  StockInPickTest() {
    exec("insert into manufactures (man_code, man_name) values (1, 'Maker One'), (2, 'Maker Two')");
    exec("insert into medicines (mcode, mname, packing, manufacturer, discontinue) values "
         "(1, '50% GEL', '1 TUBE', 1, 0), (2, '50X GEL', '1 TUBE', 1, 0), (3, 'A_B', '10', 2, 0), "
         "(4, 'AXB', '10', 2, 0), (5, 'A\\B', '10', 2, 0), (6, '50% OLD', '1', 1, 1)");
  }
  void lot(int code, int mcode, int status, int sqty, int fqty, int ca_sale = 0, const char* rate = "100",
           const char* s_rate = "120", const char* bill_dt = "2026-05-01") {
    exec_params("insert into inventory (code, mcode, stk_status, p_sqty, p_fqty, ca_sale, op, p_rate, s_rate1, disc, "
                "p_excise, pur_bill_dt, vdate, mrp, mrp_in, tax_rate) values ($1, $2, $3, $4, $5, $6, 2, $7, $8, 10, "
                "5, $9, $9, 150, 157.5, 5)",
                code, mcode, status, sqty, fqty, ca_sale, std::string(rate), std::string(s_rate), std::string(bill_dt));
  }
  std::vector<std::string> names(const std::string& typed, int maker = 0, Trade trade = Trade::Own,
                                 Discontinued discontinued = Discontinued::LeftOut) {
    pqxx::work tx(conn());
    std::vector<std::string> out;
    for (const auto& p : search_products(tx, typed, maker, trade, discontinued)) out.push_back(p.name);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(StockInPickTest, TypedWildcardsMatchThemselves) {
  EXPECT_EQ(names("50%"), std::vector<std::string>{"50% GEL"});  // the discontinued one is not listed
  EXPECT_EQ(names("a_"), std::vector<std::string>{"A_B"});
  EXPECT_EQ(names("A\\"), std::vector<std::string>{"A\\B"});
  EXPECT_EQ(names("a'"), std::vector<std::string>{});
  EXPECT_EQ(names("A", 2), (std::vector<std::string>{"AXB", "A\\B", "A_B"}));
  EXPECT_EQ(names("50", 2), std::vector<std::string>{});
  // Opening stock lists the discontinued product too, with the same filters.
  EXPECT_EQ(names("50%", 0, Trade::Own, Discontinued::Listed), (std::vector<std::string>{"50% GEL", "50% OLD"}));
  EXPECT_EQ(names("50%", 2, Trade::Agent, Discontinued::Listed), std::vector<std::string>{});
}

TEST_F(StockInPickTest, StockBySaleableStatusPerTrade) {
  lot(1, 1, 1, 0, 5);       // own salable, free only
  lot(2, 1, 13, 7, 0, 1);   // agent salable
  lot(3, 1, 14, 2, 1, 1);   // agent non-salable
  pqxx::work tx(conn());
  const auto own = search_products(tx, "50%", 0, Trade::Own).at(0);
  EXPECT_FALSE(own.sqty);
  EXPECT_EQ(own.fqty, 5);
  EXPECT_EQ(own.eqty, 10);  // every agent lot is among the others
  const auto agent = search_products(tx, "50%", 0, Trade::Agent).at(0);
  EXPECT_EQ(agent.sqty, 7);
  EXPECT_FALSE(agent.fqty);
  EXPECT_EQ(agent.eqty, 3);
}

TEST_F(StockInPickTest, HistoryMarginsAndTheLatestFive) {
  for (int i = 0; i < 6; ++i) lot(10 + i, 2, 1, 5, 0, 0, "100", "120", i == 5 ? "2026-06-30" : "2026-05-01");
  lot(20, 2, 1, 5, 0, 0, "100", "0", "2026-07-01");  // no sale rate: no margin
  pqxx::work tx(conn());
  const auto h = purchase_history(tx, 2, Trade::Own);
  ASSERT_EQ(h.size(), 5u);
  EXPECT_FALSE(h[0].s_profit);
  EXPECT_FALSE(h[0].p_profit);
  EXPECT_EQ(h[1].p_profit->to_string(2), "25.00");
  EXPECT_EQ(h[1].s_profit->to_string(2), "20.83");
  EXPECT_EQ(h[1].bill_date, QDate(2026, 6, 30));
  EXPECT_EQ(mrp_list(tx, 2, Trade::Own).size(), 5u);
  EXPECT_TRUE(mrp_list(tx, 2, Trade::Agent).empty());
  EXPECT_EQ(mrp_entry_text(mrp_list(tx, 2, Trade::Own)[0]), "MRP: 150.00               MRP IN: 157.50");
}

}  // namespace
}  // namespace pelm::stock_in
