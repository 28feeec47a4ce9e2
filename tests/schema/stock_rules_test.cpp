// Stock kept by the server: a lot's available quantity follows every line
// that names it (saved or unsaved) through insert, change, move and delete;
// conversions between sale and free quantity; the check refuses a line that
// takes more than is left, also when two workstations race for the last
// units; landing costs and the values a new line takes from its lot.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/test_server.h"

namespace pelm::schema {
namespace {

class StockRuleTest : public test::DataFileTest {
 protected:
  void lot(int code, int sqty, int fqty, const std::string& extra_cols = "", const std::string& extra_vals = "") {
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, "
         "tax_rate, tax_act, sale_act, stk_status" + extra_cols + ") values (" + std::to_string(code) + ", 7, 2, " +
         std::to_string(sqty) + ", " + std::to_string(fqty) +
         ", 'B12', '2027-06-01', 80, 100, 105, 1, 5, 12, 2, 1" + extra_vals + ")");
  }
  std::pair<int, int> available(int code) {
    pqxx::work tx(conn());
    auto r = tx.exec_params1("select a_sqty, a_fqty from inventory where code = $1", code);
    return {r[0].as<int>(), r[1].as<int>()};
  }
  void line(int code, int lot, int sqty, int fqty, int unsaved = 2) {
    exec("insert into bills (code, invt_ref, sqty, fqty, rate, unsaved, modify, instance) values (" +
         std::to_string(code) + ", " + std::to_string(lot) + ", " + std::to_string(sqty) + ", " +
         std::to_string(fqty) + ", 100, " + std::to_string(unsaved) + ", " + (unsaved ? "2" : "0") + ", 1)");
  }
};

TEST_F(StockRuleTest, AvailableFollowsLinesSavedAndUnsaved) {
  lot(1, 100, 10);
  lot(2, 50, 0);
  EXPECT_EQ(available(1), std::make_pair(100, 10));

  line(1, 1, 30, 3, /*unsaved=*/2);  // unsaved line: the stock goes at once
  line(2, 1, 20, 0, /*unsaved=*/0);
  EXPECT_EQ(available(1), std::make_pair(50, 7));

  exec("update bills set sqty = 25, fqty = 1 where code = 1");
  EXPECT_EQ(available(1), std::make_pair(55, 9));

  exec("update bills set invt_ref = 2 where code = 2");  // line moved to another lot
  EXPECT_EQ(available(1), std::make_pair(75, 9));
  EXPECT_EQ(available(2), std::make_pair(30, 0));

  exec("update bills set unsaved = 0, modify = 0, op = 2 where code = 1");  // saving moves no stock
  EXPECT_EQ(available(1), std::make_pair(75, 9));

  exec("delete from bills");
  EXPECT_EQ(available(1), std::make_pair(100, 10));
  EXPECT_EQ(available(2), std::make_pair(50, 0));
}

TEST_F(StockRuleTest, ConversionsAndReceivedQuantityChanges) {
  lot(1, 100, 10);
  line(1, 1, 40, 5);
  EXPECT_EQ(value("select t_sqty from inventory where code = 1"), 100);

  exec("update inventory set t_sqty = t_sqty - 8, t_fqty = t_fqty + 8 where code = 1");  // sale qty to free
  EXPECT_EQ(available(1), std::make_pair(52, 13));

  exec("update inventory set p_sqty = 110 where code = 1");  // purchase line corrected
  EXPECT_EQ(value("select t_sqty from inventory where code = 1"), 102);
  EXPECT_EQ(available(1), std::make_pair(62, 13));
  EXPECT_EQ(value("select t_sqty + t_fqty - p_sqty - p_fqty from inventory where code = 1"), 0);
}

TEST_F(StockRuleTest, ALineTakingMoreThanIsLeftIsRefusedAndMovesNothing) {
  lot(1, 10, 2);
  line(1, 1, 10, 2);
  EXPECT_EQ(available(1), std::make_pair(0, 0)) << "an exhausted lot still exists with 0 left";
  for (auto [s, f] : {std::pair{1, 0}, std::pair{0, 1}}) {
    try {
      line(9, 1, s, f);
      FAIL() << "took " << s << "+" << f << " from an empty lot";
    } catch (const pqxx::sql_error& e) {
      EXPECT_EQ(e.sqlstate(), "23514");
    }
  }
  EXPECT_EQ(value("select count(*) from bills"), 1);
  EXPECT_THROW(exec("update bills set sqty = 11 where code = 1"), pqxx::sql_error);
  EXPECT_EQ(available(1), std::make_pair(0, 0));
}

TEST_F(StockRuleTest, TwoWorkstationsTakingTheLastUnitsOneIsRefused) {
  lot(1, 10, 0);
  std::atomic<int> ok{0}, refused{0};
  auto take = [&](int code) {
    auto c = file.connect();
    try {
      pqxx::work tx(*c);
      tx.exec_params0("insert into bills (code, invt_ref, sqty, fqty, rate) values ($1, 1, 6, 0, 100)", code);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));  // hold the lot while the other tries
      tx.commit();
      ++ok;
    } catch (const pqxx::sql_error& e) {
      EXPECT_EQ(e.sqlstate(), "23514");
      ++refused;
    }
  };
  std::thread a(take, 1), b(take, 2);
  a.join();
  b.join();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(available(1), std::make_pair(4, 0));
}

TEST_F(StockRuleTest, LandingCostByTaxType) {
  // qty 10, free 2, rate 100, excise 5, discount 10 %, scheme 5 %, purchase tax 4 %:
  // d = 5 + 95 x 10 % = 14.5, net 85.5, cost without tax 90.5 (x 10 = 905, the line's value).
  struct Case {
    int op, tax_type;
    const char* no_tax;
    const char* with_tax;
  } cases[] = {
      {2, 1, "90.5000", "94.1200"},  // (net + excise) x 4 %
      {2, 2, "90.5000", "94.6040"},  // net x 12/10 x 4 %
      {2, 3, "90.5000", "94.5000"},  // mrp 100 x 4 %
      {2, 4, "90.5000", "95.3000"},  // mrp x 12/10 x 4 %
      {2, 5, "90.5000", "90.5000"},  // no tax on a purchase of type 5
      {1, 1, "90.0000", "93.4000"},  // opening stock adds the discounts: d = 15, tax on net only
  };
  int code = 1;
  for (const auto& c : cases) {
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, p_rate, p_excise, disc, schm_disc, p_tax, "
         "tax_type, mrp) values (" + std::to_string(code) + ", 1, " + std::to_string(c.op) + ", 10, 2, 100, 5, 10, 5, 4, " +
         std::to_string(c.tax_type) + ", 100)");
    pqxx::work tx(conn());
    auto r = tx.exec_params1("select l_cost_no_tax::text, l_cost_tax::text from inventory where code = $1", code);
    EXPECT_EQ(r[0].as<std::string>(), c.no_tax) << "op " << c.op << " type " << c.tax_type;
    EXPECT_EQ(r[1].as<std::string>(), c.with_tax) << "op " << c.op << " type " << c.tax_type;
    ++code;
  }
  exec("update inventory set p_rate = 200 where code = 1");
  EXPECT_EQ(value<std::string>("select l_cost_no_tax::text from inventory where code = 1"), "176.0000");
}

TEST_F(StockRuleTest, NewLineTakesItsLotsValuesAndEffectivePrices) {
  lot(1, 100, 0, ", l_cost_no_tax", ", 0");
  exec("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, disc1, disc2, tax_rate, vat4_amt) "
       "values (1, 1, 7, 3, 0, 100, 5, 5, 5, 14.40)");
  pqxx::work tx(conn());
  auto r = tx.exec1("select batch, exp_dt::text, mrp::text, mrp_in::text, incl, stk_status, tax_act, sale_act, "
                    "eff_sal_price_no_tax::text, eff_sal_price_tax::text from bills where code = 1");
  EXPECT_EQ(r[0].as<std::string>(), "B12");
  EXPECT_EQ(r[1].as<std::string>(), "2027-06-01");
  EXPECT_EQ(r[2].as<std::string>(), "100.00");
  EXPECT_EQ(r[3].as<std::string>(), "105.00");
  EXPECT_EQ(r[4].as<int>(), 1);
  EXPECT_EQ(r[6].as<int>(), 12);
  EXPECT_EQ(r[7].as<int>(), 2);
  EXPECT_EQ(r[8].as<std::string>(), "90.0000");  // 100 less 10 %
  EXPECT_EQ(r[9].as<std::string>(), "94.8000");  // + 14.40 VAT over 3 units
  tx.commit();

  // A bill discount rewritten later is reflected in the effective price.
  exec("update bills set disc1 = 10 where code = 1");
  EXPECT_EQ(value<std::string>("select eff_sal_price_no_tax::text from bills where code = 1"), "85.0000");
}

TEST_F(StockRuleTest, BareDebitNoteLineGetsProductAndRateFromItsLot) {
  lot(1, 10, 0);
  exec("insert into bills (sqty, fqty, code, invt_ref, userid, vno, unsaved, cuscode, instance, modify, tax_type) "
       "values (2, 0, 5, 1, 2, 0, 4, 501, 1, 2, 5)");
  pqxx::work tx(conn());
  auto r = tx.exec1("select mcode, tax_rate::text, rate::text from bills where code = 5");
  EXPECT_EQ(r[0].as<int>(), 7);
  EXPECT_EQ(r[1].as<std::string>(), "5.000");
  EXPECT_EQ(r[2].as<std::string>(), "0.00");
}

}  // namespace
}  // namespace pelm::schema
