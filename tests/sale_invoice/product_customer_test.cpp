// Product and lot choice and the customer's credit control, on the real
// server: the search from the third character with the text's own wildcards
// matching themselves, salable lots by expiry or receipt, earlier rates,
// the quantity checks and the conversion, and the customer's panel,
// overdue bills, delivery notes and chart.
#include <gtest/gtest.h>

#include "sale_fixture.h"
#include "stock_out/customers.h"
#include "stock_out/products.h"

namespace pelm::sale::test {
namespace {

// The six lots of product 7 differ in expiry, receipt date and status, so each can be told apart
// in the stock sums and in the choice of salable lots. Changing a quantity or date here moves the
// expected figures in several tests.
class ProductTest : public SaleFixture {
 protected:
  ProductTest() {
    lot(1, 7, "LATE", "2027-06-30", 10, 0, "10.00", "5", "14", 1, "2026-04-01");
    // Expires before LATE but is received after it, so sorting by expiry and sorting by receipt
    // give different orders. It is also the one lot with free units, which the conversion test
    // draws on.
    lot(2, 7, "EARLY", "2026-12-31", 20, 5, "10.00", "5", "14", 1, "2026-04-20");
    lot(3, 7, "CUT", "2026-05-01", 7, 0, "10.00", "5", "14");          // expires on the cut: not salable
    lot(4, 7, "BROKEN", "2027-06-30", 3, 0, "10.00", "5", "14", 6);    // status 6
    lot(5, 7, "FUTURE", "2027-06-30", 4, 0, "10.00", "5", "14", 1, "2026-05-11");  // received after the bill date
    lot(6, 7, "MAYEND", "2026-05-31", 2, 0, "10.00", "5", "14");      // expires later in the month: salable
    lot(7, 10, "PX", "2027-06-30", 1, 0, "1.00", "0");
  }
  // The read transaction ends when the call returns. libpqxx allows one open transaction on a
  // connection, so a test must not call this while it holds its own on conn().
  std::vector<ProductRow> search(const char* typed, int man = 0) {
    pqxx::read_transaction tx(conn());
    return search_products(tx, typed, kBillDate, man);
  }
};

TEST_F(ProductTest, SearchFromTheThirdCharacterWithStockSums) {
  EXPECT_TRUE(search("pa").empty());
  EXPECT_TRUE(search("  pa  ").empty());
  auto rows = search("par");
  ASSERT_EQ(rows.size(), 2u);
  // The order of the two rows is left open, so the product is picked by its code. The fatal size
  // check above keeps rows[1] in range.
  const ProductRow& para = rows[0].mcode == 7 ? rows[0] : rows[1];
  EXPECT_EQ(para.name, "PARACETAMOL 500");
  // Salable: LATE, EARLY, FUTURE (counted though received later), MAYEND.
  EXPECT_EQ(para.sqty, 10 + 20 + 4 + 2);
  EXPECT_EQ(para.fqty, 5);
  // The units that cannot be sold are summed apart: 7 of CUT and 3 of BROKEN.
  EXPECT_EQ(para.eqty, 7 + 3);
  EXPECT_EQ(search("par", 2).size(), 1u);
}

TEST_F(ProductTest, TheTypedTextsOwnWildcardsMatchThemselves) {
  // As a LIKE wildcard the underscore would stand for any character and let PARACETAMOL 500 in as
  // a second row.
  ASSERT_EQ(search("PARA_").size(), 1u);
  EXPECT_EQ(search("PARA_")[0].name, "PARA_X 100%");
  EXPECT_EQ(search("PARA_X 100%").size(), 1u);
  EXPECT_TRUE(search("P%R").empty());
  EXPECT_TRUE(search("PAR\\").empty());
  EXPECT_TRUE(search("PAR'; drop table bills; --").empty());
  // The query would throw if the table were gone, so it also shows that the quoted text ran as no
  // statement.
  EXPECT_EQ(value<long>("select count(*) from bills"), 0);
}

TEST_F(ProductTest, SalableLotsInExpiryOrReceiptOrderTheFirstIsAllotted) {
  pqxx::read_transaction tx(conn());
  // FUTURE drops out here although the search counted its 4 units: a lot received on 11 May cannot
  // go on a bill of 10 May. That leaves three of the six.
  auto by_expiry = salable_lots(tx, 7, kBillDate, false);
  ASSERT_EQ(by_expiry.size(), 3u);
  EXPECT_EQ(by_expiry[0].batch, "MAYEND");
  EXPECT_EQ(by_expiry[1].batch, "EARLY");
  EXPECT_EQ(by_expiry[2].batch, "LATE");
  auto by_receipt = salable_lots(tx, 7, kBillDate, true);
  EXPECT_EQ(by_receipt[0].batch, "LATE");
  EXPECT_EQ(by_receipt[2].batch, "EARLY");
  EXPECT_EQ(by_expiry[1].a_fqty, 5);
  EXPECT_EQ(by_expiry[1].s_rate2, *Money::parse("9.50"));
  // (14 - 10) / 14 = 28.57 %, so the margin is a share of the M.R.P., not of the rate.
  EXPECT_EQ(*by_expiry[1].retail_margin(), *Percent::parse("28.57"));
  EXPECT_EQ(*by_expiry[1].dealer_margin(), Percent::whole(20));
}

// The password is asked for only when the first argument is 4, the second 1 and the third false.
// Each of the other cases changes one of these and opens the gate.
TEST(LotChoiceTest, PasswordGateForMovingOffTheFirstLot) {
  EXPECT_FALSE(lot_choice_needs_password(1, 1, false));
  EXPECT_TRUE(lot_choice_needs_password(4, 1, false));
  EXPECT_FALSE(lot_choice_needs_password(4, 1, true));
  EXPECT_FALSE(lot_choice_needs_password(4, 0, false));
}

// With conversion on, a shortage is measured against what the other quantity leaves over. 12 typed
// against 10 is 2 short: with 0 of the other 5 used the user is asked, with 4 used only 1 remains
// and the box is invalid. With conversion off, 11 against 10 is refused outright.
TEST(QuantityCheckTest, TableOfCases) {
  const struct {
    long typed, other, avail, other_avail;
    int conv;
    QtyVerdict verdict;
  } cases[] = {
      {-1, 0, 10, 5, 0, QtyVerdict::Refuse},       {10, 0, 10, 5, 0, QtyVerdict::Accept},
      {11, 0, 10, 5, 0, QtyVerdict::InvalidLabel}, {12, 0, 10, 5, 1, QtyVerdict::AskConvert},
      {12, 4, 10, 5, 1, QtyVerdict::InvalidBox},   {10, 5, 10, 5, 1, QtyVerdict::Accept},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_quantity(c.typed, c.other, c.avail, c.other_avail, c.conv), c.verdict) << c.typed << "/" << c.other;
}

TEST_F(ProductTest, ConversionMovesFreeIntoSaleQuantityAndRefusesBeyondIt) {
  ASSERT_TRUE(convert_lot_quantity(conn(), 2, 2).ok);
  EXPECT_EQ(left(2), 22);
  EXPECT_EQ(left_free(2), 3);
  EXPECT_EQ(value<long>("select t_sqty from inventory where code = 2"), 22);
  // Only 3 free units remain after the first conversion, so 4 is one too many, and the refusal
  // must leave the lot as it was.
  const auto refused = convert_lot_quantity(conn(), 2, 4);
  ASSERT_FALSE(refused.ok);
  EXPECT_TRUE(refused.notice->text.startsWith("ERROR REPORTED. RESELCT PRODUCT AND TRY AGAIN. "));
  EXPECT_EQ(left_free(2), 3);
}

TEST_F(ProductTest, EarlierRatesAndLastPurchases) {
  exec_params("insert into bills (code, mcode, rate, tax_rate, cuscode, op, inv_no_cash, inv_no_credit, inv_date, "
              "batch) values (1, 7, 9.5, 5, $1, 3, 0, 12, '2026-04-10', 'EARLY'), "
              "(2, 7, 9.8, 5, $1, 2, 40, 0, '2026-04-12', 'LATE')",
              kCustomer);
  pqxx::read_transaction tx(conn());
  auto rates = earlier_rates(tx, kCustomer, 7);
  ASSERT_EQ(rates.size(), 2u);
  // The cash bill of 12 April comes before the credit bill of 10 April, and the document number is
  // taken from the column that fits the type: 40 from inv_no_cash.
  EXPECT_EQ(rates[0].type, "C.A.");
  EXPECT_EQ(rates[0].doc_no, 40);
  EXPECT_EQ(rates[1].type, "CR");
  auto bought = last_purchase_rates(tx, 7);
  EXPECT_EQ(bought.size(), 5u);
  EXPECT_TRUE(purchase_rates_text(bought).startsWith("\rRate :10.00            M.R.P. :14.00"));
}

class CustomerTest : public SaleFixture {
 protected:
  // The voucher number doubles as the bill number, and each bill is dated 1 April 2026 whatever
  // its due date. The chart test relies on that date.
  void open_bill(int vno, const char* due, const char* amount) {
    exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, party_act, v_type) "
                "values ($1, $5, '2026-04-01', $2::date, $3::numeric, $4, 'SR')",
                vno, due, amount, kCustomer, std::to_string(vno));
  }
};

TEST_F(CustomerTest, PanelOfTheCustomer) {
  pqxx::read_transaction tx(conn());
  auto c = read_customer(tx, kCustomer);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->credit_days, 30);
  EXPECT_EQ(c->discount, Percent::whole(10));
  const QStringList lines = c->panel_lines();
  EXPECT_EQ(lines.last(), "City : KOCHI");
  EXPECT_TRUE(lines.contains("Credit Limit : 0.00 Closing Balance = Cr: 0.00"));
  EXPECT_FALSE(lines.contains("WARNING : BILLING STOPPED"));
  EXPECT_TRUE(read_customer(tx, kStopped)->panel_lines().contains("WARNING : BILLING STOPPED"));
  // An unknown code gives an empty result, not an exception, so callers must test it before use.
  EXPECT_FALSE(read_customer(tx, 9999));
  EXPECT_EQ(customer_list(tx).size(), 2u);
  EXPECT_EQ(customer_list(tx)[0].text, "CITY MEDICALS >> KOCHI");
  EXPECT_EQ(other_account_list(tx).size(), 2u);
}

// SAVE's check of the party: only an account of a customers' group is a
// customer; any other account, or none, is not read as one that may be billed.
TEST_F(CustomerTest, BillingStoppedIsReadOnlyForCustomers) {
  pqxx::read_transaction tx(conn());
  const struct {
    int code;
    std::optional<bool> stopped;
  } cases[] = {{kCustomer, false}, {kStopped, true}, {kFreight, std::nullopt}, {9999, std::nullopt}};
  // An empty optional does not equal false, so "not a customer" cannot pass for "may be billed".
  for (const auto& c : cases) EXPECT_EQ(billing_stopped(tx, c.code), c.stopped) << c.code;
}

// A bill due on the invoice date is listed but is not overdue; one due the
// day before stops credit for a clerk under the lock, or asks.
TEST_F(CustomerTest, OverdueBillsAndTheCreditVerdict) {
  open_bill(50, "2026-05-10", "300");
  open_bill(51, "2026-05-11", "100");
  // A writing transaction, because the due date is changed below. The next read sees the change
  // inside the same transaction, and it is rolled back at the end since nothing commits it.
  pqxx::work tx(conn());
  auto due_today = overdue_bills(tx, kCustomer, kBillDate, QDate(2026, 5, 12));
  ASSERT_EQ(due_today.size(), 1u);
  // Days are counted to the last argument, 12 May, while the invoice date decides which bills are
  // listed; bill 51, due on 11 May, is left out.
  EXPECT_EQ(due_today[0].days_overdue, 2);
  EXPECT_EQ(credit_verdict(due_today, kBillDate, 4, 1, 1), CreditVerdict::Pass);
  tx.exec_params("update outstandings set due_dt = '2026-05-09' where vno = 50");
  auto overdue = overdue_bills(tx, kCustomer, kBillDate, kBillDate);
  // Stop needs both the 4 and the 1 after it, and then the last argument does not matter.
  // Otherwise the last argument decides: 1 asks, 0 lets the bill pass.
  EXPECT_EQ(credit_verdict(overdue, kBillDate, 4, 1, 0), CreditVerdict::Stop);
  EXPECT_EQ(credit_verdict(overdue, kBillDate, 1, 1, 1), CreditVerdict::Ask);
  EXPECT_EQ(credit_verdict(overdue, kBillDate, 4, 0, 1), CreditVerdict::Ask);
  EXPECT_EQ(credit_verdict(overdue, kBillDate, 4, 0, 0), CreditVerdict::Pass);
}

TEST_F(CustomerTest, DeliveryNotesAndMonthlyChart) {
  exec_params("insert into bills (code, mcode, rate, tax_rate, sqty, cuscode, op, dn_no, dn_date) values "
              "(1, 7, 10, 5, 3, $1, 1, 8, '2026-05-01'), (2, 7, 5, 5, 2, $1, 1, 8, '2026-05-01')",
              kCustomer);
  open_bill(50, "2026-05-10", "300");
  exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, c_act) "
              "values (50, '2026-04-15', $1, 2, 280, 'SR', $1)",
              kCustomer);
  pqxx::read_transaction tx(conn());
  auto notes = pending_delivery_notes(tx, kCustomer);
  ASSERT_EQ(notes.size(), 1u);
  // Both lines carry note 8 and merge into one: 3 x 10 + 2 x 5 = 40, without the 5 % tax.
  EXPECT_EQ(notes[0].value, Money::from_rupees(40));
  auto chart = monthly_chart(tx, kCustomer, QDate(2026, 4, 1));
  // The bill falls in April by its bill date, though it is due in May. Slot 0 stands before April,
  // so April is slot 1.
  EXPECT_EQ(chart[1].billed, Money::from_rupees(300));   // APR
  EXPECT_EQ(chart[1].sales, Money::from_rupees(280));    // a credit bill's sales count too
  EXPECT_EQ(chart[0].billed, Money{});
}

}  // namespace
}  // namespace pelm::sale::test
