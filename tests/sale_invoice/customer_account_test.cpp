// The customer account panel's reads against a small book of the year
// 2026-27: the ledger's opening balance in each book and its running
// total, the work table each session fills for itself, open bills with
// what settled them, profits bill by bill, and the profit of the lines on
// screen with and without the free goods' cost.
#include <gtest/gtest.h>

#include "sale_fixture.h"
#include "sale_invoice/customer_account_ops.h"

namespace pelm::sale::test {
namespace {

const QDate kFyStart(2026, 4, 1);
const QDate kFyEnd(2027, 3, 31);
constexpr int kSales = 2, kVat = 12, kCash = 1;

Money m(const char* text) { return *Money::parse(text); }

// City Medicals opens the year with 1000.00 (and 50.00 in the "No Accounts"
// book); postings (vno date debit<-credit amount kind [book]):
//    5 10/03/26 345<-2    300.00 SR             (before the year)
//    6 20/03/26 1<-345    100.00 RV No Accounts (before the year)
//   20 01/05/26 345<-2   1180.00 + 345<-12 59.00 SR bill S2
//   21 05/05/26 1<-345    400.00 RV "PART PAYMENT"
//   22 06/05/26 1<-345    200.00 RV + 1<-345 50.00 RV No Accounts
//   23 31/05/26 345<-345   75.00 JV (the customer on both sides)
//   25 07/05/26 1<-2      120.00 SR (another account's)
//   24 02/04/27 1<-345    999.00 RV             (after the year)
class CustomerLedgerTest : public SaleFixture {
 protected:
  CustomerLedgerTest() {
    exec_params("update ledger_acts set opbal = 1000, un_opbal = 50 where code = $1", kCustomer);
    post(5, "2026-03-10", kCustomer, kSales, "300.00", "SR", 0);
    post(6, "2026-03-20", kCash, kCustomer, "100.00", "RV", 1);
    post(20, "2026-05-01", kCustomer, kSales, "1180.00", "SR", 0, "S2");
    post(20, "2026-05-01", kCustomer, kVat, "59.00", "SR", 0, "S2");
    post(21, "2026-05-05", kCash, kCustomer, "400.00", "RV", 0, "-", "PART PAYMENT");
    post(22, "2026-05-06", kCash, kCustomer, "200.00", "RV", 0);
    post(22, "2026-05-06", kCash, kCustomer, "50.00", "RV", 1);
    post(23, "2026-05-31", kCustomer, kCustomer, "75.00", "JV", 0);
    post(25, "2026-05-07", kCash, kSales, "120.00", "SR", 0);
    post(24, "2027-04-02", kCash, kCustomer, "999.00", "RV", 0);
  }
  void post(int vno, const char* date, int debit, int credit, const char* amount, const char* kind, int unact,
            const char* bill_no = "-", const char* narration = "-") {
    exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact, bill_no, narration) "
                "values ($1, $2::date, $3, $4, $5::numeric, $6, $7, $8, $9)",
                vno, date, debit, credit, amount, kind, unact, bill_no, narration);
  }
  ledgers::Ledger ledger(Book book, int customer = kCustomer) {
    pqxx::work tx(conn());
    auto l = customer_ledger(tx, customer, kFyStart, kFyEnd, book);
    tx.commit();
    return l;
  }
};

TEST_F(CustomerLedgerTest, OpeningBalanceByBookAndRunningTotal) {
  struct Case {
    Book book;
    const char* opening;
    std::vector<int> vnos;
    std::vector<const char*> running;
    const char* debit;
    const char* credit;
    const char* closing_text;
  };
  const Case cases[] = {
      // The accounted book: 1000 + 300 before the year; voucher 22 counts its accounted 200 only.
      {Book::Accounted, "1300", {20, 21, 22, 23}, {"2539", "2139", "1939", "1939"}, "2539", "600",
       "C Bal : 1939.00  Dr."},
      // The "No Accounts" book: 50 - 100 before the year, a credit opening.
      {Book::Unaccounted, "-50", {22}, {"-100"}, "0", "100", "C Bal : 100.00  Cr."},
      {Book::All, "1250", {20, 21, 22, 23}, {"2489", "2089", "1839", "1839"}, "2489", "650",
       "C Bal : 1839.00  Dr."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ledgers::book_parameter(c.book));
    const auto l = ledger(c.book);
    EXPECT_EQ(l.opening, m(c.opening));
    ASSERT_EQ(l.lines.size(), c.vnos.size());
    for (std::size_t i = 0; i < c.vnos.size(); ++i) {
      EXPECT_EQ(l.lines[i].vno, c.vnos[i]);
      EXPECT_EQ(l.lines[i].running, m(c.running[i])) << c.vnos[i];
    }
    EXPECT_EQ(l.total_debit, m(c.debit));
    EXPECT_EQ(l.total_credit, m(c.credit));
    EXPECT_EQ(closing_balance_text(l.closing), c.closing_text);
  }
}

TEST_F(CustomerLedgerTest, WorkTableHoldsTheOpeningLinesAndNarrations) {
  ledger(Book::Accounted);
  pqxx::work tx(conn());  // the work table is the session's own
  const auto r = tx.exec(
      "select vdate, v_type, vno, rec_amt::text, pay_amt::text, run_total::text, bill_no, narration "
      "from ledger_prt order by line_no");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0][0].as<std::string>(), "01/04/26");
  EXPECT_EQ(r[0][1].as<std::string>(), "Op Bal");
  EXPECT_EQ(r[0][3].as<std::string>(), "1300.00");
  EXPECT_EQ(r[1][6].as<std::string>(), "S2");
  EXPECT_EQ(r[1][5].as<std::string>(), "2539.00");
  EXPECT_EQ(r[2][4].as<std::string>(), "-400.00");
  EXPECT_EQ(r[3][1].as<std::string>(), "n");
  EXPECT_EQ(r[3][7].as<std::string>(), "PART PAYMENT");
  // The voucher that debits and credits the customer alike: a net of 0.
  EXPECT_EQ(r[5][2].as<int>(), 23);
  EXPECT_EQ(r[5][3].as<std::string>(), "0.00");
  EXPECT_EQ(r[5][5].as<std::string>(), "1939.00");
}

TEST_F(CustomerLedgerTest, ACustomerWithoutVouchersShowsTheOpeningAsClosing) {
  const auto l = ledger(Book::Accounted, kStopped);
  EXPECT_TRUE(l.opening.is_zero());
  EXPECT_TRUE(l.lines.empty());
  EXPECT_TRUE(l.closing.is_zero());
  EXPECT_EQ(closing_balance_text(l.closing), "C Bal : 0.00");
  EXPECT_EQ(session_value("select count(*) from ledger_prt"), 1);
}

TEST_F(CustomerLedgerTest, TwoSessionsFillingTheirPanelsAtOnceKeepTheirOwnRows) {
  auto other = file.connect();
  pqxx::work mine(conn());
  customer_ledger(mine, kCustomer, kFyStart, kFyEnd, Book::Accounted);
  {
    // Would wait on a table the first session holds; it must not wait at all.
    pqxx::work theirs(*other);
    theirs.exec0("set local lock_timeout = '2s'");
    customer_ledger(theirs, kStopped, kFyStart, kFyEnd, Book::All);
    EXPECT_EQ(theirs.exec1("select count(*) from ledger_prt")[0].as<int>(), 1);
    theirs.commit();
  }
  EXPECT_EQ(mine.exec1("select count(*) from ledger_prt")[0].as<int>(), 6);
  mine.commit();
  pqxx::work later(*other);
  EXPECT_EQ(later.exec1("select count(*) from ledger_prt")[0].as<int>(), 1);
  // Nothing of the data file itself carries the name.
  EXPECT_EQ(later.exec1("select count(*) from pg_tables where tablename = 'ledger_prt' and schemaname = 'public'")[0]
                .as<int>(),
            0);
}

// Open bills of City Medicals (vno bill date due amount; what settled it):
//   100 C1 01/05 31/05 1000.00; RV 20/05 1000.00            (cleared)
//   101 C2 05/05 04/06  500.00; CN 10/05 100.00, RV 25/05 150.00 (by VNO alone)
//   102 C3 08/05 07/06  300.00; CN 12/05 50.00
//   110 O1 02/04 02/05  200.00; RV 15/04 200.00 naming O1 by its code (cleared)
//   110 O2 02/04 02/05  300.00  (same voucher as O1, nothing settled)
class BillsAndPaymentsTest : public SaleFixture {
 protected:
  BillsAndPaymentsTest() {
    const int c1 = bill(100, "C1", "2026-05-01", "2026-05-31", "1000");
    settle(200, c1, 100, "RV", "2026-05-20", "1000");
    const int c2 = bill(101, "C2", "2026-05-05", "2026-06-04", "500");
    settle(300, c2, 101, "CN", "2026-05-10", "100");
    settle(201, 0, 101, "RV", "2026-05-25", "150");
    const int c3 = bill(102, "C3", "2026-05-08", "2026-06-07", "300");
    settle(301, c3, 102, "CN", "2026-05-12", "50");
    const int o1 = bill(110, "O1", "2026-04-02", "2026-05-02", "200");
    bill(110, "O2", "2026-04-02", "2026-05-02", "300");
    settle(202, o1, 110, "RV", "2026-04-15", "200");
    bill(120, "X1", "2026-05-01", "2026-05-31", "700", kStopped);
  }
  int bill(int vno, const char* no, const char* date, const char* due, const char* amount, int party = kCustomer) {
    return value_of<int>("insert into outstandings (vno, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt) "
                         "values ($1, $2, $3::date, $4::date, $5, 'SR', $6::numeric) returning code",
                         vno, no, date, due, party, amount);
  }
  void settle(int vno, int item, int item_vno, const char* kind, const char* date, const char* amount) {
    exec_params("insert into outstandings (vno, bill_dt, party_act, v_type, ori_cr_amt, adj_no, adj_code) "
                "values ($1, $2::date, $3, $4, $5::numeric, $6, $7)",
                vno, date, kCustomer, kind, amount, item_vno, item);
  }
};

TEST_F(BillsAndPaymentsTest, BillsWithWhatSettledThem) {
  pqxx::read_transaction tx(conn());
  const auto bills = bills_and_payments(tx, kCustomer);
  ASSERT_EQ(bills.size(), 5u);
  const QDate today(2026, 6, 10);
  struct Expect {
    const char* bill_no;
    std::size_t settlements;
    const char* billed;
    const char* received;
    const char* balance;
    QDate reckoned;
  };
  const Expect expect[] = {
      {"O1", 1, "200", "200", "0", QDate(2026, 4, 15)},
      {"O2", 0, "300", "0", "300", today},
      {"C1", 1, "1000", "1000", "0", QDate(2026, 5, 20)},
      {"C2", 2, "400", "150", "250", QDate(2026, 5, 25)},
      {"C3", 1, "250", "0", "250", today},  // credit notes only: reckoned to today
  };
  for (std::size_t i = 0; i < bills.size(); ++i) {
    SCOPED_TRACE(expect[i].bill_no);
    EXPECT_EQ(bills[i].bill_no, expect[i].bill_no);
    EXPECT_EQ(bills[i].settlements.size(), expect[i].settlements);
    EXPECT_EQ(bills[i].billed(), m(expect[i].billed));
    EXPECT_EQ(bills[i].received(), m(expect[i].received));
    EXPECT_EQ(bills[i].balance(), m(expect[i].balance));
    EXPECT_EQ(bills[i].cleared(), bills[i].balance().is_zero());
    EXPECT_EQ(bills[i].reckoned_to(today), expect[i].reckoned);
  }
  EXPECT_EQ(bills[3].settlements[0].v_type, "CN");
  EXPECT_EQ(bills[3].settlements[1].date, QDate(2026, 5, 25));
  EXPECT_TRUE(bills_and_payments(tx, 999).empty());
}

// Saved lines of City Medicals (rate, discount, sale and free quantity,
// landing cost): cash bill 5 two lines, cash bill 7 free goods only,
// credit bill 3 a landing cost of four places; no delivery note.
class ProfitsTest : public SaleFixture {
 protected:
  ProfitsTest() {
    line("inv_no_cash", 5, 2, "10", "0", 10, 2, "8");
    line("inv_no_cash", 5, 2, "20", "10", 5, 0, "15");
    line("inv_no_cash", 7, 2, "10", "0", 0, 5, "8");
    line("inv_no_credit", 3, 3, "33.34", "0", 3, 0, "30.0035");
    line("inv_no_credit", 4, 3, "50", "0", 1, 0, "10", kStopped);
    line("dn_no", 9, 0, "50", "0", 1, 0, "10");  // unsaved: not a delivery note yet
  }
  void line(const char* number, int no, int op, const char* rate, const char* disc1, int sqty, int fqty,
            const char* l_cost, int customer = kCustomer) {
    // The number column comes from the test's own table of kinds.
    exec_params(std::string("insert into bills (") + number +
                    ", op, cuscode, rate, disc1, sqty, fqty, l_cost_no_tax, vno, code) "
                    "values ($1, $2, $3, $4::numeric, $5::numeric, $6, $7, $8::numeric, $1, $9)",
                no, op, customer, rate, disc1, sqty, fqty, l_cost, ++code_);
  }
  int code_ = 0;
};

TEST_F(ProfitsTest, ProfitsBillwiseByKindFreeGoodsCarryNoValue) {
  pqxx::read_transaction tx(conn());
  const auto sections = profits_billwise(tx, kCustomer);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].caption, "CASH BILLS");
  ASSERT_EQ(sections[0].documents.size(), 2u);
  const DocumentProfit& b5 = sections[0].documents[0];
  EXPECT_EQ(b5.number, 5);
  EXPECT_EQ(b5.sale_cost, m("190"));  // 10 x 10 + 18 x 5; the 2 free units add nothing
  EXPECT_EQ(b5.land_cost, m("155"));
  EXPECT_EQ(b5.profit(), m("35"));
  EXPECT_EQ(b5.percent(), Percent::parse("18.42"));
  const DocumentProfit& b7 = sections[0].documents[1];
  EXPECT_TRUE(b7.sale_cost.is_zero());
  EXPECT_TRUE(b7.profit().is_zero());
  EXPECT_FALSE(b7.percent().has_value());  // shown as "-100%"
  EXPECT_EQ(sections[0].gain(), m("35"));
  EXPECT_EQ(sections[1].caption, "CREDIT BILLS");
  ASSERT_EQ(sections[1].documents.size(), 1u);
  EXPECT_EQ(sections[1].documents[0].profit(), m("10.0095"));
  EXPECT_EQ(sections[1].gain(), m("10.01"));  // the profits as shown, to the paisa

}

TEST_F(ProfitsTest, DeliveryNotesFollowTheBills) {
  exec_params("update bills set op = 1 where dn_no = 9 and cuscode = $1", kCustomer);
  pqxx::read_transaction tx(conn());
  const auto sections = profits_billwise(tx, kCustomer);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[2].caption, "DELIVERY NOTES");
  EXPECT_EQ(sections[2].documents[0].number, 9);
  EXPECT_EQ(sections[2].gain(), m("40"));
  EXPECT_TRUE(profits_billwise(tx, 999).empty());
}

TEST(InvoiceProfit, FreeQuantityCostsOnlyWhenCounted) {
  const auto line = [](long sqty, long fqty, const char* net, const char* cost) {
    InvoiceLine l;
    l.input.sqty = sqty;
    l.input.fqty = fqty;
    l.figures.net_unit = m(net);
    l.l_cost = m(cost);
    return l;
  };
  EXPECT_TRUE(invoice_profit({}, false).is_zero());
  // Free goods only: no profit, and their landing cost when counted.
  EXPECT_TRUE(invoice_profit({line(0, 5, "9", "8")}, false).is_zero());
  EXPECT_EQ(invoice_profit({line(0, 5, "9", "8")}, true), m("-40"));
  const std::vector<InvoiceLine> bill = {line(30, 3, "9.0000", "7.1234"), line(2, 0, "18.3333", "20")};
  EXPECT_EQ(invoice_profit(bill, false), m("270") - m("213.702") + m("36.6666") - m("40"));
  EXPECT_EQ(invoice_profit(bill, true), invoice_profit(bill, false) - m("21.3702"));
}

}  // namespace
}  // namespace pelm::sale::test
