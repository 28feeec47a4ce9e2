// The product ledger both ways and the product-wise input details, on the
// fixed stock.
#include <gtest/gtest.h>

#include <map>

#include "core/startup/logon_state.h"
#include "stock_fixture.h"
#include "stock_reports/product_reports.h"

namespace pelm::stock_reports {
namespace {

class ProductReports : public test::StockTest {
 protected:
  ProductReports() {
    exec("update inventory set op = 2, pur_bill_no = 'P' || code where code in (1, 2, 4)");
    exec("update inventory set op = 3, cr_note_no = 77, pur_bill_no = 'R6' where code = 6");
  }
  // The ledger's rows in their order, as the layout prints them: day-wise
  // "type doc psqty/pfqty bsqty/bfqty =balance", bill-wise "type bought in
  // psqty/pfqty bsqty/bfqty sold on".
  std::string ledger(int mcode, Trade trade, LedgerView view, QDate from, QDate to) {
    const auto req = product_ledger_request(mcode, trade, view, {from, to}, "", "", false);
    const auto data = report_window::build_report(conn(), req, "PELM TEST TRADERS", {}, PELM_REPORTS_DIR);
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < data.definition.fields.size(); ++i) at[data.definition.fields[i].name] = i;
    std::string out;
    for (const auto& r : data.rows) {
      auto f = [&](const char* n) { return std::string(r[at.at(n)].value_or("")); };
      const std::string quantities = f("led.psqty") + "/" + f("led.pfqty") + " " + f("led.bsqty") + "/" + f("led.bfqty");
      out += (out.empty() ? "" : ", ") + f("led.type") + " ";
      if (view == LedgerView::Daywise) out += f("led.doc") + " " + quantities + " =" + f("led.sbal");
      else out += f("led.pb_no") + " " + quantities + " " + f("led.b_no");
    }
    return out;
  }
};

TEST_F(ProductReports, LedgerBillwiseListsEveryLineOfTheLotsBought) {
  // Lot A1 bought in April and its two lines (one after the period), then A2.
  EXPECT_EQ(ledger(101, Trade::Own, LedgerView::Billwise, QDate(2026, 4, 1), QDate(2026, 6, 30)),
            "PR P1 100/10 0/0 0, Ca P1 0/0 30/5 0, Ca P1 0/0 20/0 0, PR P2 50/0 0/0 0");
  EXPECT_EQ(ledger(101, Trade::Own, LedgerView::Billwise, QDate(2026, 6, 1), QDate(2026, 6, 30)), "");
  // A return lot shows its credit note.
  EXPECT_EQ(ledger(102, Trade::Own, LedgerView::Billwise, QDate(2026, 6, 20), QDate(2026, 6, 20)),
            "CN 77 40/0 0/0 0");
}

TEST_F(ProductReports, LedgerDaywiseOpensWithTheStockBefore) {
  EXPECT_EQ(ledger(101, Trade::Own, LedgerView::Daywise, QDate(2026, 6, 1), QDate(2026, 6, 30)),
            "- Op Stock 150/10 0/0 =150, Ca - 0/0 30/5 =120");
  // A line on the first day is a line of the period, not of the opening.
  EXPECT_EQ(ledger(101, Trade::Own, LedgerView::Daywise, QDate(2026, 6, 15), QDate(2026, 6, 15)),
            "- Op Stock 150/10 0/0 =150, Ca - 0/0 30/5 =120");
  // Lots entered in the period are listed; a product without any: the opening only.
  EXPECT_EQ(ledger(101, Trade::Own, LedgerView::Daywise, QDate(2026, 4, 1), QDate(2026, 5, 31)),
            "- Op Stock 0/0 0/0 =0, PR P1 100/10 0/0 =100, PR P2 50/0 0/0 =150");
  EXPECT_EQ(ledger(999, Trade::Own, LedgerView::Daywise, QDate(2026, 4, 1), QDate(2026, 5, 31)),
            "- Op Stock 0/0 0/0 =0");
  // Agent: status 13 only (the status 14 lot G2 is in no ledger).
  EXPECT_EQ(ledger(103, Trade::Agent, LedgerView::Daywise, QDate(2026, 4, 1), QDate(2027, 3, 31)),
            "- Op Stock 0/0 0/0 =0, PR P4 30/0 0/0 =30, Ca - 0/0 5/0 =25");
}

TEST_F(ProductReports, LedgerOpeningSumsBeyondThirtyTwoBits) {
  exec("insert into inventory (code, mcode, supcode, batch, stk_status, vdate, pur_bill_dt, p_sqty, p_rate) "
       "select 100 + g, 104, 301, 'Z' || g, 1, date '2026-04-02', date '2026-04-02', 2000000000, 1 "
       "from generate_series(1, 3) g");
  EXPECT_EQ(ledger(104, Trade::Own, LedgerView::Daywise, QDate(2026, 5, 1), QDate(2026, 5, 31)),
            "- Op Stock 6000000000/0 0/0 =6000000000");
}

TEST_F(ProductReports, InputsOfAProductByBillDate) {
  pqxx::read_transaction tx(conn());
  const auto lines = product_inputs(tx, 102, Trade::Own);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].batch, "B1");
  EXPECT_EQ(lines[0].supplier, "DELTA PHARMA");
  EXPECT_EQ(lines[0].a_sqty, 20);
  EXPECT_EQ(lines[1].kind, "C.N.");
  EXPECT_EQ(lines[1].bill_no, "77");
  EXPECT_TRUE(product_inputs(tx, 103, Trade::Own).empty());
  EXPECT_EQ(product_inputs(tx, 103, Trade::Agent).size(), 2u);
  const auto products = product_list(tx);
  ASSERT_EQ(products.size(), 3u);
  EXPECT_EQ(products[0].name, "ALPHA TAB >> 10S");
}

}  // namespace
}  // namespace pelm::stock_reports
