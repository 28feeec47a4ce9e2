// The credits a sale bill takes, on the real server, by the figures of the
// corners where the books went wrong while SAVE said it saved: a CST cash
// bill saved for another customer kept the old customer's credit note taken
// and posted nowhere; a bill dated before a ticked note took it; an
// unticked credit stayed taken; a "No Accounts" bill took an accounted
// note; and the messages named VNOs the clerk never sees. After each step
// each party's open items agree with his ledger, in both books.
#include <gtest/gtest.h>

#include "posting/credits.h"
#include "posting/ledger_identity.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"

namespace pelm::sale::test {
namespace {

constexpr int kOtherCustomer = 347;
constexpr int kNote = 901;  // the credit note's VNO; its own number is 5

class InvoiceCreditsTest : public SaleFixture {
 protected:
  InvoiceCreditsTest() {
    exec_params("insert into ledger_acts (code, name, type, city, credit_lmt_days) values ($1, 'Hill Pharmacy', 91, 5, 30)",
                kOtherCustomer);
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
  }

  // Credit note no. 5 of customer 345 for 30.00 dated 01/05/26 in `book`
  // (0 accounted, 1 "No Accounts"), as its save leaves it: its posting and
  // its open item.
  void credit_note(int unact = 0, int vno = kNote, const char* number = "5") {
    exec_params("insert into daybok (vno, v_type, vdate, bill_dt, due_dt, recact, payact, amount, bill_no, cn_act, unact) "
                "values ($1, 'CN', '2026-05-01', '2026-05-01', '2026-05-01', 4, $2, 30, $3, $2, $4)",
                vno, kCustomer, std::string(number), unact);
    exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, unact) "
                "values ($1, 0, $2, '2026-05-01', '2026-05-01', 30, $3, 'CN', $4)",
                vno, std::string(number), kCustomer, unact);
  }
  SaleBill head(bool cash, int customer = kCustomer, QDate date = kBillDate) {
    SaleBill b;
    b.cash = cash;
    b.customer = customer;
    b.invoice_date = date;
    b.due_date = date.addDays(30);
    return b;
  }
  std::vector<OpenCredit> ticked(int customer, QDate date = kBillDate, bool no_accounts = false) {
    pqxx::read_transaction tx(conn());
    auto credits = posting::open_credits(tx, {customer, date, 0, no_accounts});
    for (auto& c : credits) c.adjust = true;
    return credits;
  }
  // The CST bill of the issue: 10 x 10.00 at 2 % = 102.00, the note ticked.
  SavedBill cst_bill(bool cash, int instance = 1) {
    const KindConfig& cst = kind_config(InvoiceKind::CentralSalesTax);
    EXPECT_TRUE(add_invoice_line(conn(), cst, {4, instance}, line(1, 10, "10.00", "2", 0, "0", "0", kCstTaxType)).outcome.ok);
    SaleBill b = head(cash);
    b.credits = ticked(kCustomer);
    const SavedBill s = save_sale_invoice(conn(), cst, {4, instance}, b);
    EXPECT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    return s;
  }
  std::string day_book(int vno) {
    return value_of<std::string>("select string_agg(recact || '>' || payact || ' ' || amount, ', ' order by code) "
                                 "from daybok where vno = $1",
                                 vno);
  }
  std::string note_state() {
    return value_of<std::string>("select adj_no || ' ' || credit_taken || ' ' || cr_amt from outstandings where vno = $1",
                                 kNote);
  }
  // Everything a refused save could have moved.
  std::string books() {
    return value<std::string>(
        "select (select string_agg(code || ':' || cuscode || ':' || unsaved, ' ' order by code) from bills) || ' | ' || "
        "(select string_agg(code || ':' || recact || '>' || payact || '=' || amount, ' ' order by code) from daybok) "
        "|| ' | ' || (select string_agg(code || ':' || party_act || ':' || adj_no || ':' || credit_taken || ':' || "
        "dr_amt || '/' || cr_amt, ' ' order by code) from outstandings)");
  }
  // Each party's open items against his ledger, in each book; and the
  // trial-balance identity.
  void expect_books_agree() {
    for (const int party : {kCustomer, kOtherCustomer})
      for (const int book : {0, 1}) {
        const auto ledger = value_of<std::string>(
            "select (coalesce(sum(amount) filter (where recact = $1), 0) - "
            "coalesce(sum(amount) filter (where payact = $1), 0))::numeric(14, 2)::text from daybok where unact = $2 and recact <> payact",
            party, book);
        const auto items = value_of<std::string>(
            "select coalesce(sum(dr_amt - cr_amt), 0)::numeric(14, 2)::text from outstandings where party_act = $1 and adj_no = 0 "
            "and unact = $2",
            party, book);
        EXPECT_EQ(items, ledger) << "party " << party << " book " << book;
      }
    for (const auto& f : pelm::test::ledger_identity_faults(conn())) ADD_FAILURE() << f;
  }
};

// Item: a CST cash bill of 102.00 that took 345's note of 30, reopened and
// saved for 347, kept the note taken and posted nowhere; reopened again,
// 347 paid for 345's note.
TEST_F(InvoiceCreditsTest, ACashBillSavedForAnotherCustomerGivesTheOldCustomersCreditBack) {
  credit_note();
  const KindConfig& cst = kind_config(InvoiceKind::CentralSalesTax);
  const SavedBill s = cst_bill(true);
  ASSERT_EQ(day_book(s.vno), "1>6 100.00, 1>14 2.00, 345>1 30.00");
  EXPECT_EQ(note_state(), std::to_string(s.vno) + " 1 30.00");
  expect_books_agree();

  const ReopenedBill r = reopen_sale_invoice(conn(), cst, {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  ASSERT_EQ(r.credits.size(), 1u) << "a cash bill's credits are found though it has no open item";
  SaleBill again = head(true, kOtherCustomer);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  const SavedBill moved = save_sale_invoice(conn(), cst, {4, 1}, again);
  ASSERT_TRUE(moved.outcome.ok) << moved.outcome.notice->text.toStdString();
  EXPECT_EQ(day_book(s.vno), "1>6 100.00, 1>14 2.00");
  EXPECT_EQ(note_state(), "0 0 30.00") << "345's note is his open credit again";
  EXPECT_EQ(ticked(kCustomer).size(), 1u);
  expect_books_agree();

  // Reopened again for 347, nothing of 345's is set against it.
  const ReopenedBill again_open = reopen_sale_invoice(conn(), cst, {4, 1}, s.vno);
  ASSERT_TRUE(again_open.outcome.ok);
  EXPECT_TRUE(again_open.credits.empty());
}

// Item: the date moved back after a note dated 01/05 was ticked: the save
// took it on a bill of 25/04. The bill takes only what it may on its date.
TEST_F(InvoiceCreditsTest, ABillTakesNoCreditDatedAfterIt) {
  credit_note();
  const KindConfig& cst = kind_config(InvoiceKind::CentralSalesTax);
  const QDate before_note(2026, 4, 25);
  for (const bool cash : {true, false}) {
    SCOPED_TRACE(cash ? "cash" : "credit");
    ASSERT_TRUE(add_invoice_line(conn(), cst, {4, 1}, line(1, 10, "10.00", "2", 0, "0", "0", kCstTaxType)).outcome.ok);
    SaleBill b = head(cash, kCustomer, before_note);
    b.credits = ticked(kCustomer);  // listed for 10/05, then the date set to 25/04
    ASSERT_EQ(b.credits.size(), 1u);
    const std::string was = books();
    const SavedBill refused = save_sale_invoice(conn(), cst, {4, 1}, b);
    ASSERT_FALSE(refused.outcome.ok);
    EXPECT_EQ(refused.outcome.notice->text.toStdString(), "CREDIT 5 CAN NOT BE TAKEN BY THIS BILL. LIST THE CREDITS AGAIN.");
    EXPECT_EQ(refused.outcome.notice->focus, "g4");
    EXPECT_EQ(books(), was);
    {
      pqxx::read_transaction tx(conn());
      EXPECT_TRUE(posting::open_credits(tx, {kCustomer, before_note}).empty());
    }
    // The grid refitted to the new date: the note goes, the bill saves whole.
    b.credits = posting::refit_credits(b.credits, {}, {kCustomer, before_note});
    EXPECT_TRUE(b.credits.empty());
    const SavedBill s = save_sale_invoice(conn(), cst, {4, 1}, b);
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
    EXPECT_EQ(day_book(s.vno), cash ? "1>6 100.00, 1>14 2.00" : "345>6 100.00, 345>14 2.00");
    if (!cash)
      EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1 and adj_no = 0", s.vno), "102.00");
    EXPECT_EQ(note_state(), "0 0 30.00");
    expect_books_agree();
  }

  // A reopened bill that took the note, re-dated before it: the grid unticks
  // it and SAVE gives it back; ticked still, SAVE refuses.
  const SavedBill s = cst_bill(false);
  ASSERT_EQ(note_state(), std::to_string(s.vno) + " 1 30.00");
  const ReopenedBill r = reopen_sale_invoice(conn(), cst, {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  SaleBill again = head(false, kCustomer, before_note);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  again.credits = r.credits;
  ASSERT_FALSE(save_sale_invoice(conn(), cst, {4, 1}, again).outcome.ok);
  again.credits = posting::refit_credits(r.credits, {}, {kCustomer, before_note, 0, false, s.vno});
  ASSERT_EQ(again.credits.size(), 1u);
  EXPECT_FALSE(again.credits[0].adjust);
  EXPECT_EQ(posting::credits_total(again.credits, before_note).to_string(2), "0.00");
  const SavedBill saved = save_sale_invoice(conn(), cst, {4, 1}, again);
  ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  EXPECT_EQ(note_state(), "0 0 30.00");
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1 and adj_no = 0", s.vno), "102.00");
  expect_books_agree();
}

// Item: a credit set against the bill before the mark was kept, unticked,
// stayed taken while SAVE said "SAVED" and the screen showed it open.
TEST_F(InvoiceCreditsTest, AnUntickedCreditTheBillCannotGiveBackRefusesNamingIt) {
  credit_note();
  const KindConfig& vat = kind_config(InvoiceKind::Vat);
  ASSERT_TRUE(add_invoice_line(conn(), vat, {4, 1}, line(1, 100, "10.00", "5")).outcome.ok);
  SaleBill b = head(false);
  b.credits = ticked(kCustomer);
  const SavedBill s = save_sale_invoice(conn(), vat, {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok);
  exec_params("update outstandings set credit_taken = 0 where vno = $1", kNote);  // as an older file holds it

  const ReopenedBill r = reopen_sale_invoice(conn(), vat, {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  SaleBill again = head(false);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  again.credits = r.credits;
  again.credits[0].adjust = false;
  const std::string was = books();
  const SavedBill refused = save_sale_invoice(conn(), vat, {4, 1}, again);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "CREDIT NOTE NO. 5 SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE SETTLEMENT FIRST.");
  EXPECT_EQ(books(), was);
  // Left ticked, the bill saves as the screen shows it: 1050.00 less 30.00.
  again.credits[0].adjust = true;
  ASSERT_TRUE(save_sale_invoice(conn(), vat, {4, 1}, again).outcome.ok);
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1 and adj_no = 0", s.vno), "1020.00");
  expect_books_agree();
}

// Item: a "No Accounts" CST cash bill took an accounted note; the accounted
// ledger kept the customer at Cr 30.00 while his open credit was closed.
TEST_F(InvoiceCreditsTest, EachBookTakesOnlyItsOwnCredits) {
  credit_note(0);
  credit_note(1, 902, "6");
  const KindConfig& cst = kind_config(InvoiceKind::CentralSalesTax);
  {
    pqxx::read_transaction tx(conn());
    const auto accounted = posting::open_credits(tx, {kCustomer, kBillDate, 0, false});
    const auto unaccounted = posting::open_credits(tx, {kCustomer, kBillDate, 0, true});
    ASSERT_EQ(accounted.size(), 1u);
    EXPECT_EQ(accounted[0].vno, kNote);
    ASSERT_EQ(unaccounted.size(), 1u);
    EXPECT_EQ(unaccounted[0].vno, 902);
  }
  ASSERT_TRUE(add_invoice_line(conn(), cst, {4, 1}, line(1, 10, "10.00", "2", 0, "0", "0", kCstTaxType)).outcome.ok);
  SaleBill b = head(true);
  b.no_accounts = true;
  b.typed_bill_no = 77;
  b.credits = ticked(kCustomer);  // the accounted note, listed before "No Accounts" was ticked
  const std::string was = books();
  const SavedBill refused = save_sale_invoice(conn(), cst, {4, 1}, b);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(), "CREDIT 5 CAN NOT BE TAKEN BY THIS BILL. LIST THE CREDITS AGAIN.");
  EXPECT_EQ(books(), was);

  b.credits = ticked(kCustomer, kBillDate, true);
  const SavedBill s = save_sale_invoice(conn(), cst, {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
  EXPECT_EQ(day_book(s.vno), "1>6 100.00, 1>14 2.00, 345>1 30.00");
  EXPECT_EQ(value<long>("select adj_no from outstandings where vno = 902"), s.vno);
  EXPECT_EQ(note_state(), "0 0 30.00") << "the accounted note stays open";
  expect_books_agree();
}

// Item: the messages named VNOs: "SETTLED BY CREDIT NOTE NO. 901" for credit
// note 5, and a note taken by cash bill no. 1 read "ADJ BILL NO" its VNO.
TEST_F(InvoiceCreditsTest, DocumentsAreNamedByTheNumbersTheClerkSees) {
  credit_note();
  const KindConfig& cst = kind_config(InvoiceKind::CentralSalesTax);
  exec("update sequences set vno = 41");
  const SavedBill s = cst_bill(true);
  ASSERT_NE(s.vno, s.bill_no);
  const long note = value_of<long>("select code from outstandings where vno = $1", kNote);
  {
    pqxx::read_transaction tx(conn());
    EXPECT_EQ(posting::taker_number(tx, note).toStdString(), std::to_string(s.bill_no));
  }
  exec_params("update outstandings set credit_taken = 0 where vno = $1", kNote);  // as an older file holds it
  ASSERT_TRUE(reopen_sale_invoice(conn(), cst, {4, 1}, s.vno).outcome.ok);
  SaleBill again = head(true, kOtherCustomer);
  again.saved_vno = s.vno;
  again.saved_bill_no = s.bill_no;
  const std::string was = books();
  const SavedBill refused = save_sale_invoice(conn(), cst, {4, 1}, again);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "CUSTOMER CAN NOT BE CHANGED. THIS BILL IS SETTLED BY CREDIT NOTE NO. 5. SELECT THE OLD CUSTOMER AGAIN, OR "
            "DELETE THE SETTLEMENT FIRST.");
  EXPECT_EQ(refused.outcome.notice->focus, "combo_accounts");
  EXPECT_EQ(books(), was);
}

}  // namespace
}  // namespace pelm::sale::test
