// The three kinds of sale invoice on the one component, on the real server:
// what the central-sales-tax and agent bills post (cash and credit, to the
// paisa, with their flags), which counters number them, whose stock and
// whose credits each kind takes, the CST class at each line's own rate, and
// the lines each kind finds again after an interruption.
#include <gtest/gtest.h>

#include "posting/voucher_rows.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "stock_out/products.h"

namespace pelm::sale::test {
namespace {

const KindConfig& kind(InvoiceKind k) { return kind_config(k); }

class InvoiceKindsTest : public SaleFixture {
 protected:
  InvoiceKindsTest() {
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
    lot(2, 8, "OWN14", "2027-06-30", 1000, 0, "20.00", "14");
    lot(3, 7, "CA5", "2027-06-30", 1000, 0, "10.00", "5", "14", 13);
    lot(4, 8, "CA14", "2027-06-30", 1000, 0, "20.00", "14", "0", 13);
    lot(5, 9, "CA0", "2027-06-30", 1000, 0, "3.33", "0", "0", 13);
  }

  SaleBill bill(bool cash) {
    SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    return b;
  }

  // A central-sales-tax line: tax type 6 at the bill's CST %.
  NewLine cst_line(int lot_code, long sqty, const char* rate, const char* cst, const char* disc1 = "0") {
    return line(lot_code, sqty, rate, cst, 0, disc1, "0", kCstTaxType);
  }

  void add(InvoiceKind k, int instance, const NewLine& l) {
    const AddResult r = add_invoice_line(conn(), kind(k), {4, instance}, l);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  }

  std::vector<std::string> rows(int vno) { return pelm::test::voucher_rows(conn(), vno); }
  long net(int vno, int account) { return pelm::test::voucher_net(conn(), vno, account); }
};

struct KindCase {
  const char* what;
  InvoiceKind kind;
  bool cash;
  std::vector<NewLine> lines;
  std::vector<std::string> expected;  // "recact>payact amount" in the map's order
  const char* owed;
  const char* counter;                // the sequences column that numbered it
};

TEST_F(InvoiceKindsTest, PostingsOfCentralSalesTaxAndAgentBills) {
  const int c = kCustomer;
  auto C = [&](int a, int b, const char* amt) { return std::to_string(a) + ">" + std::to_string(b) + " " + amt; };
  const std::vector<KindCase> cases = {
      {"CST cash: inter-state sales, its discount and CST", InvoiceKind::CentralSalesTax, true,
       {cst_line(1, 100, "10.00", "2", "5")}, {C(1, 6, "1000.00"), C(11, 1, "50.00"), C(1, 14, "19.00")}, "969.00",
       "cash_bill_no"},
      {"CST credit: the customer in place of cash, rounding down", InvoiceKind::CentralSalesTax, false,
       {cst_line(1, 3, "10.00", "2"), cst_line(2, 1, "20.00", "2", "2.5")},
       {C(c, 6, "50.00"), C(11, c, "0.50"), C(c, 14, "0.99"), C(24, c, "0.49")}, "50.00", "credit_bill_no"},
      {"agent credit: low class, its discount and VAT, rounding up", InvoiceKind::Agent, false,
       {line(3, 10, "10.00", "5", 0, "10")}, {C(c, 28, "100.00"), C(31, c, "10.00"), C(c, 12, "4.50"), C(c, 24, "0.50")},
       "95.00", "inv_no_credit_ca"},
      {"agent cash: every class", InvoiceKind::Agent, true,
       {line(3, 10, "10.00", "5"), line(4, 3, "20.00", "14", 0, "5"), line(5, 7, "3.33", "0")},
       {C(1, 28, "100.00"), C(1, 29, "60.00"), C(1, 30, "23.31"), C(32, 1, "3.00"), C(1, 12, "5.00"), C(1, 13, "7.98"),
        C(24, 1, "0.29")},
       "193.00", "inv_no_cash_ca"},
  };
  int instance = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ++instance;
    const long before = value<long>(std::string("select ") + k.counter + " from sequences");
    for (const auto& l : k.lines) add(k.kind, instance, l);
    const SavedBill s = save_sale_invoice(conn(), kind(k.kind), {4, instance}, bill(k.cash));
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    EXPECT_EQ(rows(s.vno), k.expected);
    const long owed = Money::parse(k.owed)->raw() / 100;
    EXPECT_EQ(net(s.vno, k.cash ? 1 : kCustomer), owed);
    // The identity of the trial balance: the voucher's debits equal its credits.
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and (amount <= 0 or recact = payact)", s.vno), 0);
    EXPECT_EQ(s.bill_no, before);
    EXPECT_EQ(value<long>(std::string("select ") + k.counter + " from sequences"), before + 1);
    const bool agent = k.kind == InvoiceKind::Agent;
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and (ca_sale <> $2 or is_sale <> $3)", s.vno,
                             agent ? 1 : 0, agent ? 0 : 1),
              0);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and ca_sale = $2 and unsaved = 0", s.vno,
                             agent ? 1 : 0),
              static_cast<long>(k.lines.size()));
    if (!k.cash) {
      EXPECT_EQ(value_of<long>("select (ori_dr_amt * 100)::bigint from outstandings where vno = $1 and ca_sale = $2",
                               s.vno, agent ? 1 : 0),
                owed);
    }
  }
  // The CST window shares the VAT invoice's counters; the agent's are its own.
  EXPECT_EQ(value<long>("select cash_bill_no * 10 + credit_bill_no from sequences"), 22);
  EXPECT_EQ(value<long>("select inv_no_cash_ca * 10 + inv_no_credit_ca from sequences"), 22);
  // A CST line keeps its value, tax and discount in its own columns, out of the VAT ones.
  EXPECT_EQ(value<std::string>("select iss_sales || ' ' || cst || ' ' || iss_dis || ' ' || (vat12_amt + vat4_amt + "
                               "disc_12 + disc_4) from bills where tax_type = 6 order by code limit 1"),
            "950.00 19.00 50.00 0.00");
}

// Every CST line counts at the rate it was added with: a bill of mixed rates
// (older data, or a CST % changed within the bill) is found again and
// saved with every line in its value, postings and open item.
TEST_F(InvoiceKindsTest, MixedRateCstBillCountsEveryLine) {
  add(InvoiceKind::CentralSalesTax, 2, cst_line(1, 10, "10.00", "2"));
  add(InvoiceKind::CentralSalesTax, 2, cst_line(2, 10, "20.00", "4"));
  const auto unsaved = load_unsaved_bill(conn(), kind(InvoiceKind::CentralSalesTax), {4, 2});
  ASSERT_TRUE(unsaved);
  ASSERT_EQ(unsaved->lines.size(), 2u);
  std::vector<LineFigures> figures;
  for (const auto& l : unsaved->lines) {
    EXPECT_EQ(l.figures.vat_class, VatClass::Central);
    figures.push_back(l.figures);
  }
  const InvoiceTotals t = invoice_totals(figures);
  EXPECT_EQ(t.high.sales.to_string(2), "300.00");
  EXPECT_EQ(t.high.vat.to_string(2), "10.00");
  EXPECT_EQ(t.inv_value.to_string(2), "310.00");
  // Not the VAT invoice's lines, nor the agent's.
  EXPECT_FALSE(load_unsaved_bill(conn(), kind(InvoiceKind::Vat), {4, 2}));
  EXPECT_FALSE(load_unsaved_bill(conn(), kind(InvoiceKind::Agent), {4, 2}));
  const SavedBill s = save_sale_invoice(conn(), kind(InvoiceKind::CentralSalesTax), {4, 2}, bill(false));
  ASSERT_TRUE(s.outcome.ok);
  EXPECT_EQ(rows(s.vno), (std::vector<std::string>{std::to_string(kCustomer) + ">6 300.00",
                                                   std::to_string(kCustomer) + ">14 10.00"}));
  EXPECT_EQ(value_of<std::string>("select ori_dr_amt from outstandings where vno = $1", s.vno), "310.00");
}

TEST_F(InvoiceKindsTest, ClassRuleOfEachKind) {
  core::LineInput in;
  in.rate = Money::from_rupees(10);
  in.sqty = 10;
  // A rate the VAT classes do not know is a CST rate like any other.
  EXPECT_EQ(line_class_of(kCstTaxType, *Percent::parse("3")), VatClass::Central);
  EXPECT_EQ(line_class_of(kCstTaxType, Percent{}), VatClass::Central);
  EXPECT_EQ(line_class_of(kCstTaxType, Percent::whole(100)), VatClass::None);
  EXPECT_EQ(line_class_of(kCstTaxType, *Percent::parse("-1")), VatClass::None);
  EXPECT_EQ(line_class_of(1, *Percent::parse("3")), VatClass::None);
  EXPECT_EQ(line_class_of(1, *Percent::parse("12.5")), VatClass::High);
  const LineFigures f = line_figures(in, kCstTaxType, *Percent::parse("3"));
  EXPECT_EQ(f.vat.to_string(2), "3.00");
  EXPECT_EQ(f.taxable.to_string(2), "100.00");
  // ADD refuses a CST % out of range at the CST box.
  const AddResult r = add_invoice_line(conn(), kind(InvoiceKind::CentralSalesTax), {4, 1}, cst_line(1, 1, "10.00", "100"));
  ASSERT_FALSE(r.outcome.ok);
  EXPECT_EQ(r.outcome.notice->focus, "txt_cst");
}

TEST_F(InvoiceKindsTest, EachTradeSellsItsOwnStock) {
  pqxx::read_transaction tx(conn());
  auto batches = [&](int mcode, int ca_sale) {
    std::vector<std::string> out;
    for (const auto& l : salable_lots(tx, mcode, kBillDate, false, ca_sale)) out.push_back(l.batch.toStdString());
    return out;
  };
  EXPECT_EQ(batches(7, 0), std::vector<std::string>{"OWN5"});
  EXPECT_EQ(batches(7, 1), std::vector<std::string>{"CA5"});
  const auto agent_products = search_products(tx, "PARAC", kBillDate, 0, 1);
  ASSERT_FALSE(agent_products.empty());
  EXPECT_EQ(agent_products.front().sqty, 1000);
  tx.commit();
  // ADD holds each kind to its own lots.
  for (const auto& [k, lot_code] : {std::pair{InvoiceKind::Agent, 1}, std::pair{InvoiceKind::Vat, 3},
                                    std::pair{InvoiceKind::CentralSalesTax, 3}}) {
    const NewLine l = k == InvoiceKind::CentralSalesTax ? cst_line(lot_code, 1, "10.00", "2") : line(lot_code, 1, "10.00", "5");
    EXPECT_FALSE(add_invoice_line(conn(), kind(k), {4, 3}, l).outcome.ok);
  }
  EXPECT_EQ(left(1) + left(3), 2000);
}

// A lot expiring on the first day of the invoice month: the VAT invoice
// neither offers nor counts it; the central-sales-tax invoice offers it but
// its product list does not count it (and shows no other stock); the agent
// invoice offers and counts it, its other stock being the own non-salable
// lots and whatever expired before that day.
TEST_F(InvoiceKindsTest, ALotExpiringOnTheFirstOfTheMonthAsEachKindSellsIt) {
  lots_around_the_first_of_the_month();
  struct Case {
    InvoiceKind kind;
    std::vector<std::string> lots;
    long sqty, eqty;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, {}, 0, 5 + 7 + 11 + 13 + 17 + 19},
      {InvoiceKind::CentralSalesTax, {"OWN-1ST"}, 0, 0},
      {InvoiceKind::Agent, {"CA-1ST"}, 7, 11 + 13 + 17},
  };
  pqxx::read_transaction tx(conn());
  for (const Case& c : cases) {
    SCOPED_TRACE(kind(c.kind).window.toStdString());
    const KindConfig& k = kind(c.kind);
    std::vector<std::string> lots;
    for (const auto& l : salable_lots(tx, 10, kBillDate, false, k.ca_sale, k.stock))
      lots.push_back(l.batch.toStdString());
    EXPECT_EQ(lots, c.lots);
    const auto products = search_products(tx, "PARA_", kBillDate, 0, k.ca_sale, k.stock);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].sqty, c.sqty);
    EXPECT_EQ(products[0].eqty, c.eqty);
  }
}

// The agent bill lists and settles the agent trade's credits; the
// distributor's own credits are not its to take, and the other way round.
TEST_F(InvoiceKindsTest, AgentCreditsListedAndSettled) {
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, ca_sale) "
              "values (900, 0, 'CN-OWN', '2026-05-01', '2026-05-01', 30, $1, 'CN', 0), "
              "(901, 0, 'CN-CA', '2026-05-02', '2026-05-02', 40, $1, 'CN', 1)",
              kCustomer);
  pqxx::read_transaction tx(conn());
  auto agent = posting::open_credits(tx, {kCustomer, kBillDate, 1});
  auto own = posting::open_credits(tx, {kCustomer, kBillDate, 0});
  tx.commit();
  ASSERT_EQ(agent.size(), 1u);
  EXPECT_EQ(agent[0].bill_no, "CN-CA");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].bill_no, "CN-OWN");

  add(InvoiceKind::Agent, 1, line(3, 10, "10.00", "5"));  // 105.00
  SaleBill b = bill(false);
  b.credits = own;  // the other trade's credit, marked all the same
  b.credits[0].adjust = true;
  EXPECT_FALSE(save_sale_invoice(conn(), kind(InvoiceKind::Agent), {4, 1}, b).outcome.ok);
  b.credits = agent;
  b.credits[0].adjust = true;
  const SavedBill s = save_sale_invoice(conn(), kind(InvoiceKind::Agent), {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->details.toStdString();
  EXPECT_EQ(value_of<long>("select adj_no from outstandings where bill_no = 'CN-CA'"), s.vno);
  EXPECT_EQ(value_of<long>("select adj_no from outstandings where bill_no = 'CN-OWN'"), 0);
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1 and adj_no = 0", s.vno), "65.00");
}

// A central-sales-tax cash bill takes the credits ticked on it: each is
// settled by the cash bill's VNO, and the day book takes in cash what the
// receivable says (102.00 less the credit note's 30.00), the customer's
// credit spent on the bill. (It was refused as a negative receivable.)
// Reopened with the credit unticked, the bill takes the whole 102.00 in
// cash and the credit is open again.
TEST_F(InvoiceKindsTest, ACstCashBillTakesTheCreditsTickedOnIt) {
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) "
              "values (900, 0, '1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  const KindConfig& cst = kind(InvoiceKind::CentralSalesTax);
  add(InvoiceKind::CentralSalesTax, 1, cst_line(1, 10, "10.00", "2"));  // 100.00 and CST 2.00
  SaleBill b = bill(true);
  {
    pqxx::read_transaction tx(conn());
    b.credits = posting::open_credits(tx, {kCustomer, kBillDate, cst.ca_sale});
  }
  ASSERT_EQ(b.credits.size(), 1u);
  b.credits[0].adjust = true;
  const SavedBill s = save_sale_invoice(conn(), cst, {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
  const Money owed = receivable(s.totals, {}, {}, posting::credits_total(b.credits, kBillDate));
  EXPECT_EQ(owed.to_string(2), "72.00");
  EXPECT_EQ(value<long>("select adj_no from outstandings where vno = 900"), s.vno);
  EXPECT_EQ(rows(s.vno), (std::vector<std::string>{"1>6 100.00", "1>14 2.00", std::to_string(kCustomer) + ">1 30.00"}));
  EXPECT_EQ(net(s.vno, 1), owed.raw() / 100) << "the cash taken is the receivable";
  EXPECT_EQ(net(s.vno, kCustomer), 3000) << "the customer's credit spent on the bill";
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1", s.vno), 0) << "no open item";

  const ReopenedBill r = reopen_sale_invoice(conn(), cst, {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  ASSERT_EQ(r.credits.size(), 1u);
  EXPECT_TRUE(r.credits[0].adjust);
  ASSERT_EQ(r.posted.count(SaleHead::CreditsTaken), 1u);
  EXPECT_EQ(r.posted.count(SaleHead::OtherCredit), 0u);
  SaleBill again = bill(true);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  again.credits = r.credits;
  again.credits[0].adjust = false;
  const SavedBill unticked = save_sale_invoice(conn(), cst, {4, 1}, again);
  ASSERT_TRUE(unticked.outcome.ok) << unticked.outcome.notice->details.toStdString();
  EXPECT_EQ(rows(s.vno), (std::vector<std::string>{"1>6 100.00", "1>14 2.00"}));
  EXPECT_EQ(value<std::string>("select adj_no || ' ' || cr_amt from outstandings where vno = 900"), "0 30.00");
}

}  // namespace
}  // namespace pelm::sale::test
