// Saved sale invoices brought back, on the real server: reopened, modified
// and saved under their own numbers with their day-book rows rewritten in
// place; re-dated; held by one window only; deleted (refused while a credit
// is adjusted against them, even one adjusted after the window looked);
// a locked month; the right asked by every path; the parts of a reopened
// bill found again after its window ended; postings compared in paise.
#include <gtest/gtest.h>

#include "posting/books_whole.h"

#include <atomic>
#include <thread>
#include <variant>

#include "posting/ledger_identity.h"
#include "core/settings/settings_notice.h"
#include "core/shared/ledger_codes.h"
#include "document/line_store.h"
#include "platform/db/db_error.h"
#include "posting/posting_error.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "support/second_user.h"
#include "vouchers/voucher_posting.h"

namespace pelm::sale::test {
namespace {

const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }

class InvoiceReopenTest : public SaleFixture {
 protected:
  // Whatever a test saved through the operations leaves the books whole;
  // a test that writes documents' rows by hand says so.
  void TearDown() override {
    if (!books_by_hand_) pelm::test::expect_books_whole(conn());
  }
  bool books_by_hand_ = false;
  // The log-ons of the users whose windows hold a bill at the test's end.
  pelm::test::LogOns log_ons_{file};

  InvoiceReopenTest() {
    lot(1, 7, "L5", "2027-06-30", 1000, 100, "10.00", "5", "14");
    lot(2, 8, "H14", "2027-06-30", 1000, 0, "20.00", "14");
    lot(3, 9, "E0", "2027-06-30", 1000, 0, "3.33", "0");
  }

  SaleBill head(bool cash = false) {
    SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    b.lr_no = "LR-9";
    b.lr_date = kBillDate;
    b.transporter = "SPEED";
    return b;
  }
  void add(const LineOwner& o, NewLine l, int vno = 0) {
    l.vno = vno;
    const AddResult r = add_invoice_line(conn(), vat(), o, l);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  }
  // A credit bill of a low and a high line, saved by user 4 in instance 1.
  SavedBill saved_bill(bool cash = false) {
    add({4, 1}, line(1, 100, "10.00", "5", 0, "10"));
    add({4, 1}, line(2, 10, "20.00", "14"));
    SavedBill s = save_sale_invoice(conn(), vat(), {4, 1}, head(cash));
    EXPECT_TRUE(s.outcome.ok) << s.outcome.notice->details.toStdString();
    return s;
  }
  SaleBill reopened_head(const SavedBill& s, bool cash = false) {
    SaleBill b = head(cash);
    b.saved_vno = s.vno;
    b.saved_bill_no = s.bill_no;
    return b;
  }
  // "code recact>payact amount vdate" of the voucher's rows, in code order.
  std::vector<std::string> day_rows(int vno) {
    std::vector<std::string> out;
    for (const auto& r : exec_params("select code, recact, payact, amount, vdate from daybok where vno = $1 order by code",
                                     vno))
      out.push_back(r[0].as<std::string>() + " " + r[1].as<std::string>() + ">" + r[2].as<std::string>() + " " +
                    r[3].as<std::string>() + " " + r[4].as<std::string>());
    return out;
  }
  long code_of(int vno, int payact) {
    return value_of<long>("select code from daybok where vno = $1 and payact = $2", vno, payact);
  }
  void expect_books_agree() {
    for (const auto& f : pelm::test::ledger_identity_faults(conn())) ADD_FAILURE() << f;
  }
  std::string counters() { return value<std::string>("select vno || '/' || cash_bill_no || '/' || credit_bill_no from sequences"); }
};

TEST_F(InvoiceReopenTest, ReopenModifyAndSaveKeepsTheNumbersAndRewritesRowsInPlace) {
  const SavedBill s = saved_bill();
  const std::string numbers = counters();
  const long sales_low = code_of(s.vno, 2), sales_high = code_of(s.vno, 3), vat_low = code_of(s.vno, 12);
  const long item = value_of<long>("select code from outstandings where vno = $1", s.vno);

  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 2}, s.vno);
  ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  EXPECT_EQ(r.head.bill_no, s.bill_no);
  EXPECT_EQ(r.head.op, kCreditBill);
  EXPECT_EQ(r.head.lr_no, "LR-9");
  EXPECT_EQ(r.head.transporter, "SPEED");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.posted.at(SaleHead::SalesLow).code, sales_low);
  EXPECT_EQ(r.posted.at(SaleHead::SalesHigh).amount, Money::from_rupees(200));
  EXPECT_TRUE(accounted_difference(r.posted, s.totals).isEmpty());
  EXPECT_FALSE(r.month_locked);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify = 4 and instance = 2 and unsaved = 2",
                           s.vno),
            2);
  {
    pqxx::read_transaction tx(conn());
    EXPECT_TRUE(previous_bills(tx, vat(), kCustomer, false).empty()) << "a held bill is not offered";
  }

  // An exempt line added, the high line removed, then SAVE.
  add({4, 2}, line(3, 30, "3.33", "0"), s.vno);
  ASSERT_TRUE(delete_invoice_line(conn(), r.lines[1].code, {4, 2}, s.vno).ok);
  const SavedBill again = save_sale_invoice(conn(), vat(), {4, 2}, reopened_head(s));
  ASSERT_TRUE(again.outcome.ok) << again.outcome.notice->text.toStdString() << again.outcome.notice->details.toStdString();
  EXPECT_EQ(again.vno, s.vno);
  EXPECT_EQ(again.bill_no, s.bill_no);
  EXPECT_EQ(counters(), numbers) << "no number is taken again";
  EXPECT_EQ(code_of(s.vno, 2), sales_low) << "the row is rewritten under its code";
  EXPECT_EQ(code_of(s.vno, 12), vat_low);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where code = $1", sales_high), 0) << "a figure gone, its row gone";
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and payact = 4", s.vno), 1);
  EXPECT_EQ(value_of<long>("select code from outstandings where vno = $1 and adj_no = 0", s.vno), item);
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1", s.vno),
            (again.totals.inv_value).to_string(2));
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and inv_no_credit = $2 and modify = 0 and "
                           "unsaved = 0 and op = 3",
                           s.vno, s.bill_no),
            2)
      << "the added line carries the bill's numbers";
  EXPECT_EQ(left(2), 1000) << "the removed line's stock is back";
  expect_books_agree();
}

// A "No Accounts" bill keeps the number typed for it, which no series gave.
// Moved into the accounts ("No Accounts" unticked on reopening) it kept
// that number too: cash bill 548 stood in the cash series whose next number
// was 1, which the series would one day give again. It now takes the
// series' next number, as a new bill of the accounts does; a bill moved
// the other way keeps its number.
TEST_F(InvoiceReopenTest, ANoAccountsBillMovedIntoTheAccountsTakesItsSeriesNumber) {
  for (const bool cash : {true, false}) {
    SCOPED_TRACE(cash ? "cash" : "credit");
    add({4, 1}, line(1, 10, "10.00", "5"));
    SaleBill b = head(cash);
    b.no_accounts = true;
    b.typed_bill_no = 548;
    const SavedBill typed = save_sale_invoice(conn(), vat(), {4, 1}, b);
    ASSERT_TRUE(typed.outcome.ok) << typed.outcome.notice->text.toStdString();
    ASSERT_EQ(typed.bill_no, 548);
    const std::string series = cash ? "cash_bill_no" : "credit_bill_no";
    const long next = value("select " + series + " from sequences");

    ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 2}, typed.vno).outcome.ok);
    SaleBill into = reopened_head(typed, cash);
    into.no_accounts = false;
    const SavedBill saved = save_sale_invoice(conn(), vat(), {4, 2}, into);
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
    EXPECT_EQ(saved.vno, typed.vno);
    EXPECT_EQ(saved.bill_no, next);
    EXPECT_EQ(value("select " + series + " from sequences"), next + 1);
    const std::string number = cash ? "inv_no_cash" : "inv_no_credit";
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and " + number + " = $2 and un_acc = 0",
                             saved.vno, next),
              1);
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and (bill_no <> $2 or unact <> 0)", saved.vno,
                             std::to_string(next)),
              0);
    if (!cash)
      EXPECT_EQ(value_of<std::string>("select bill_no from outstandings where vno = $1 and adj_no = 0", saved.vno),
                std::to_string(next));

    // Back into "No Accounts": the number stays.
    ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 3}, saved.vno).outcome.ok);
    SaleBill back = reopened_head(saved, cash);
    back.no_accounts = true;
    const SavedBill kept = save_sale_invoice(conn(), vat(), {4, 3}, back);
    ASSERT_TRUE(kept.outcome.ok) << kept.outcome.notice->text.toStdString();
    EXPECT_EQ(kept.bill_no, next);
    EXPECT_EQ(value("select " + series + " from sequences"), next + 1);
  }
}

TEST_F(InvoiceReopenTest, RedatingMovesEveryRowOfTheBill) {
  const SavedBill s = saved_bill();
  const std::vector<std::string> before = day_rows(s.vno);
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno).outcome.ok);
  SaleBill b = reopened_head(s);
  b.invoice_date = QDate(2026, 5, 20);
  b.due_date = QDate(2026, 6, 19);
  ASSERT_TRUE(save_sale_invoice(conn(), vat(), {4, 1}, b).outcome.ok);
  std::vector<std::string> expected = before;
  for (auto& row : expected) row.replace(row.size() - 10, 10, "2026-05-20");
  EXPECT_EQ(day_rows(s.vno), expected);
  EXPECT_EQ(value_of<std::string>("select bill_dt || ' ' || due_dt from outstandings where vno = $1", s.vno),
            "2026-05-20 2026-06-19");
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and inv_date = '2026-05-20'", s.vno), 2);
}

TEST_F(InvoiceReopenTest, ASecondOpenerIsToldTheBillIsInUse) {
  log_ons_.take({4});
  const SavedBill s = saved_bill();
  std::vector<PreviousBill> stale;
  {
    pqxx::read_transaction tx(conn());
    stale = previous_bills(tx, vat(), kCustomer, false);
  }
  ASSERT_EQ(stale.size(), 1u);
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno).outcome.ok);
  // From the list made before: another user, and the same user in another window.
  for (const LineOwner other : {LineOwner{5, 1}, LineOwner{4, 2}}) {
    const ReopenedBill r = reopen_sale_invoice(conn(), vat(), other, stale[0].vno);
    ASSERT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.notice->text, document::kHeldElsewhereText);
  }
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify = 4 and instance = 1", s.vno), 2);
  EXPECT_FALSE(delete_sale_invoice(conn(), vat(), {5, 1}, s.vno).ok) << "nor deleted from another window";
  EXPECT_FALSE(save_sale_invoice(conn(), vat(), {5, 1}, reopened_head(s)).outcome.ok);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 2);
}

TEST_F(InvoiceReopenTest, AWindowHoldsOneBillAndSaveStampsOnlyItsLines) {
  // A window left holding two bills' lines saved them all under the one
  // bill's numbers and customer it showed.
  log_ons_.take({4});
  const SavedBill x = saved_bill();
  const SavedBill y = saved_bill();
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 2}, x.vno).outcome.ok);
  const ReopenedBill second = reopen_sale_invoice(conn(), vat(), {4, 2}, y.vno);
  ASSERT_FALSE(second.outcome.ok);
  EXPECT_EQ(second.outcome.notice->text.toStdString(), kModificationNotPossibleText);

  // Both held by window 2, as a claim without that check would leave them.
  exec_params("update bills set unsaved = 2, modify = 4, instance = 2 where vno = $1", y.vno);
  const auto rows = [&] {
    std::string out;
    for (const auto& r : exec("select code, vno, inv_no_credit, cuscode, op from bills order by code"))
      out += r[0].as<std::string>() + " " + r[1].as<std::string>() + " " + r[2].as<std::string>() + " " +
             r[3].as<std::string>() + " " + r[4].as<std::string>() + "\n";
    return out;
  };
  const std::string before = rows(), numbers = counters();
  const std::vector<std::string> x_rows = day_rows(x.vno), y_rows = day_rows(y.vno);
  const struct {
    SaleBill bill;
    const char* text;
  } cases[] = {{reopened_head(x), kModificationNotPossibleText}, {head(), kOtherBillLinesText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bill.saved_vno ? "as the first bill" : "as a new bill");
    const SavedBill saved = save_sale_invoice(conn(), vat(), {4, 2}, c.bill);
    ASSERT_FALSE(saved.outcome.ok);
    EXPECT_EQ(saved.outcome.notice->text.toStdString(), c.text);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(counters(), numbers);
    EXPECT_EQ(day_rows(x.vno), x_rows);
    EXPECT_EQ(day_rows(y.vno), y_rows);
  }
}

TEST_F(InvoiceReopenTest, SixWorkstationsReopeningAtOnceOnlyOneHoldsTheBill) {
  log_ons_.take({10, 11, 12, 13, 14, 15});
  const SavedBill s = saved_bill();
  std::atomic<int> opened{0}, told{0};
  std::vector<std::thread> stations;
  for (int i = 0; i < 6; ++i)
    stations.emplace_back([&, i] {
      auto c = file.connect();
      const ReopenedBill r = reopen_sale_invoice(*c, vat(), {10 + i, 1}, s.vno);
      if (r.outcome.ok) ++opened;
      else if (r.outcome.notice->text == document::kHeldElsewhereText) ++told;
    });
  for (auto& t : stations) t.join();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(told, 5);
  EXPECT_EQ(value_of<long>("select count(distinct modify) from bills where vno = $1", s.vno), 1);
}

TEST_F(InvoiceReopenTest, DeleteIsRefusedWhileACreditIsAdjustedAgainstTheBill) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
              "(900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  add({4, 1}, line(1, 10, "10.00", "5"));
  SaleBill b = head();
  {
    pqxx::read_transaction tx(conn());
    b.credits = posting::open_credits(tx, {kCustomer, kBillDate});
  }
  ASSERT_EQ(b.credits.size(), 1u);
  b.credits[0].adjust = true;
  const SavedBill s = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok);

  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  ASSERT_EQ(r.credits.size(), 1u);
  EXPECT_EQ(r.credits[0].bill_no, "CN-1");
  EXPECT_TRUE(r.credits[0].adjust);
  EXPECT_EQ(adjustments_against(conn(), s.vno), 1);
  const auto refused = delete_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.notice->text, posting::kAdjustmentsFoundText);
  EXPECT_EQ(refused.notice->title, "Pelm");
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 1);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", s.vno), 2);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1 or adj_no = $1", s.vno), 2);
  expect_books_agree();
}

TEST_F(InvoiceReopenTest, DeleteChecksAgainInsideItsTransactionAndRemovesTheWholeBill) {
  const SavedBill s = saved_bill();
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno).outcome.ok);
  // The window looked and found nothing; then a receipt settled the bill.
  ASSERT_EQ(adjustments_against(conn(), s.vno), 0);
  const long item = value_of<long>("select code from outstandings where vno = $1", s.vno);
  exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, adj_no, adj_code) "
              "values (950, $3, '2026-05-12', '2026-05-12', 100, $1, 'RT', $2, $4)",
              kCustomer, s.vno, std::to_string(s.bill_no), item);
  EXPECT_EQ(delete_sale_invoice(conn(), vat(), {4, 1}, s.vno).notice->text, posting::kAdjustmentsFoundText);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 2);
  exec("delete from outstandings where vno = 950");

  const std::string numbers = counters();
  const auto done = delete_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(done.ok) << done.notice->text.toStdString() << done.notice->details.toStdString();
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 0);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", s.vno), 0);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1", s.vno), 0);
  EXPECT_EQ(left(1), 1000);
  EXPECT_EQ(left(2), 1000);
  EXPECT_EQ(counters(), numbers);
  expect_books_agree();
  // The next bill takes the next number, never the deleted one.
  add({4, 1}, line(1, 1, "10.00", "5"));
  const SavedBill next = save_sale_invoice(conn(), vat(), {4, 1}, head());
  ASSERT_TRUE(next.outcome.ok);
  EXPECT_EQ(next.bill_no, s.bill_no + 1);
  EXPECT_GT(next.vno, s.vno);
}

TEST_F(InvoiceReopenTest, UnmarkingAReceiptOfTheBillDoesNotMakeItAnOpenItem) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
              "(900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  add({4, 1}, line(1, 100, "10.00", "5"));
  SaleBill b = head();
  {
    pqxx::read_transaction tx(conn());
    b.credits = posting::open_credits(tx, {kCustomer, kBillDate});
  }
  b.credits[0].adjust = true;
  const SavedBill s = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok);
  const long item = value_of<long>("select code from outstandings where vno = $1", s.vno);
  exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, adj_no, adj_code) "
              "values (950, $3, '2026-05-12', '2026-05-12', 100, $1, 'RT', $2, $4)",
              kCustomer, s.vno, std::to_string(s.bill_no), item);
  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  ASSERT_EQ(r.credits.size(), 2u);
  SaleBill again = reopened_head(s);
  again.credits = r.credits;
  for (auto& c : again.credits) c.adjust = false;  // both unmarked in the grid
  // The receipt's row is its voucher's, not the bill's to give back: SAVE
  // refuses naming it, and writes nothing.
  const std::string before = value<std::string>(
      "select string_agg(code || ':' || adj_no || ':' || dr_amt || '/' || cr_amt, ' ' order by code) from outstandings");
  const SavedBill refused = save_sale_invoice(conn(), vat(), {4, 1}, again);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "VOUCHER NO. 950 SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE SETTLEMENT FIRST.");
  EXPECT_EQ(value<std::string>("select string_agg(code || ':' || adj_no || ':' || dr_amt || '/' || cr_amt, ' ' "
                               "order by code) from outstandings"),
            before);
  for (auto& c : again.credits) c.adjust = c.v_type != "CN";  // the receipt ticked again
  ASSERT_TRUE(save_sale_invoice(conn(), vat(), {4, 1}, again).outcome.ok);
  EXPECT_EQ(value<long>("select adj_no from outstandings where vno = 900"), 0) << "the credit note is open again";
  EXPECT_EQ(value<long>("select adj_no from outstandings where vno = 950"), s.vno) << "the receipt still settles the bill";
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1", s.vno), "950.00");
  expect_books_agree();
}

// Credit notes and credit bills are numbered in series of their own. Credit
// note 1 taken by credit bill 1, unmarked on the reopened bill, went on
// settling it while SAVE said it was saved: the note was told from a
// receipt by its number. The note is open again with its full amount and
// the bill owes it again; a receipt entered against the bill, unmarked
// too, stays with its voucher.
TEST_F(InvoiceReopenTest, CreditNoteOneUnmarkedOnBillOneIsOpenAgainAndTheReceiptStays) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
              "(900, 0, '1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  add({4, 1}, line(1, 100, "10.00", "5"));  // 1050.00
  SaleBill b = head();
  {
    pqxx::read_transaction tx(conn());
    b.credits = posting::open_credits(tx, {kCustomer, kBillDate});
  }
  ASSERT_EQ(b.credits.size(), 1u);
  b.credits[0].adjust = true;
  const SavedBill s = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->details.toStdString();
  ASSERT_EQ(s.bill_no, 1);
  const long item = value_of<long>("select code from outstandings where vno = $1 and adj_no = 0", s.vno);
  vouchers::VoucherLine receipt;
  receipt.kind = vouchers::VoucherKind::Receipt;
  receipt.vdate = kBillDate.addDays(2);
  receipt.party = kCustomer;
  receipt.counter = core::ledger::kCash;
  receipt.ref = vouchers::RefKind::AgainstRef;
  receipt.bill_code = item;
  receipt.reference = "1";
  receipt.amount = Money::from_rupees(100);
  const auto added = vouchers::add_line(conn(), receipt);
  ASSERT_TRUE(std::holds_alternative<vouchers::AddedLine>(added)) << std::get<core::Notice>(added).text.toStdString();
  const int receipt_vno = std::get<vouchers::AddedLine>(added).vno;
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where code = $1", item), "920.00");

  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  ASSERT_EQ(r.credits.size(), 2u);
  SaleBill again = reopened_head(s);
  again.credits = r.credits;
  for (auto& c : again.credits) c.adjust = false;  // both unmarked in the grid
  const SavedBill refused = save_sale_invoice(conn(), vat(), {4, 1}, again);
  ASSERT_FALSE(refused.outcome.ok) << "the receipt is its voucher's, not the bill's to give back";
  EXPECT_EQ(refused.outcome.notice->text.toStdString(),
            "RECEIPT NO. " + std::to_string(receipt_vno) +
                " SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE SETTLEMENT FIRST.");
  EXPECT_EQ(value<std::string>("select adj_no || ' ' || cr_amt from outstandings where vno = 900"),
            std::to_string(s.vno) + " 30.00");
  for (auto& c : again.credits) c.adjust = c.v_type != "CN";  // the receipt ticked again
  const SavedBill saved = save_sale_invoice(conn(), vat(), {4, 1}, again);
  ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->details.toStdString();
  EXPECT_EQ(value<std::string>("select adj_no || ' ' || cr_amt from outstandings where vno = 900"), "0 30.00")
      << "the credit note is open again, whole";
  {
    pqxx::read_transaction tx(conn());
    const auto open = posting::open_credits(tx, {kCustomer, kBillDate});
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].bill_no, "1");
  }
  EXPECT_EQ(value_of<long>("select adj_no from outstandings where vno = $1", receipt_vno), s.vno)
      << "the receipt still settles the bill";
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where code = $1", item), "950.00");
  expect_books_agree();
}

TEST_F(InvoiceReopenTest, ALockedMonthOpensForViewingAndSaveWritesItBackUnchanged) {
  log_ons_.take({4});
  const SavedBill s = saved_bill();
  const std::vector<std::string> rows = day_rows(s.vno);
  exec("insert into datalock (month) values (5)");
  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  EXPECT_TRUE(r.month_locked);
  EXPECT_EQ(delete_sale_invoice(conn(), vat(), {4, 1}, s.vno).notice->text, kInvoiceMonthLockedText);
  EXPECT_FALSE(delete_invoice_line(conn(), r.lines[0].code, {4, 1}, s.vno).ok);
  // A new date would not move a locked bill: SAVE refuses it rather than
  // say it saved a bill that kept its date.
  SaleBill b = reopened_head(s);
  b.invoice_date = QDate(2026, 6, 1);
  const SavedBill moved = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_FALSE(moved.outcome.ok);
  EXPECT_EQ(moved.outcome.notice->text, kInvoiceMonthLockedText);
  EXPECT_EQ(day_rows(s.vno), rows);
  const SavedBill back = save_sale_invoice(conn(), vat(), {4, 1}, reopened_head(s));
  ASSERT_TRUE(back.outcome.ok) << back.outcome.notice->text.toStdString();
  EXPECT_EQ(day_rows(s.vno), rows);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify = 0 and unsaved = 0 and "
                           "inv_date = '2026-05-10'",
                           s.vno),
            2);
  // Nor is an open bill moved into a locked month.
  exec("delete from datalock; insert into datalock (month) values (6)");
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno).outcome.ok);
  const SavedBill into = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_FALSE(into.outcome.ok);
  EXPECT_EQ(into.outcome.notice->text, kInvoiceMonthLockedText);
  EXPECT_EQ(day_rows(s.vno), rows);
}

TEST_F(InvoiceReopenTest, ABillReopenedForAnotherCustomerInAMonthLockedMeanwhileIsRefused) {
  // The month locked while the bill was reopened and moved to customer 347:
  // SAVE said it saved, and the bill silently kept customer 345. Moved into
  // the "No Accounts" book, the same: said saved, kept in the accounts.
  exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values (347, 'Hill Pharmacy', 91, 5, 30)");
  const SavedBill s = saved_bill();
  const std::vector<std::string> rows = day_rows(s.vno);
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno).outcome.ok);
  exec("insert into datalock (month) values (5)");
  const auto lines = [&] {
    return value_of<std::string>("select string_agg(cuscode || ':' || modify || ':' || unsaved, ' ' order by code) "
                                 "from bills where vno = $1",
                                 s.vno);
  };
  const std::string held = lines();
  struct Case {
    const char* what;
    bool cash;
    int customer;
    bool no_accounts;
  } const cases[] = {{"another customer", false, 347, false},
                     {"cash, same customer", true, kCustomer, false},
                     {"into \"No Accounts\"", false, kCustomer, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaleBill moved = reopened_head(s, c.cash);
    moved.customer = c.customer;
    moved.no_accounts = c.no_accounts;
    const SavedBill refused = save_sale_invoice(conn(), vat(), {4, 1}, moved);
    ASSERT_FALSE(refused.outcome.ok);
    EXPECT_EQ(refused.outcome.notice->text, kInvoiceMonthLockedText);
    EXPECT_EQ(day_rows(s.vno), rows);
    EXPECT_EQ(lines(), held) << "nothing written; the lines stay the window's";
  }
  // The old customer chosen again, the bill goes back as it was saved.
  ASSERT_TRUE(save_sale_invoice(conn(), vat(), {4, 1}, reopened_head(s)).outcome.ok);
  EXPECT_EQ(day_rows(s.vno), rows);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and cuscode = $2 and modify = 0", s.vno, kCustomer),
            2);
}

TEST_F(InvoiceReopenTest, ABillCutBelowWhatIsReceivedIsRefusedNamingTheReceipt) {
  // A credit bill of 105.00, 100.00 received against it, reopened and cut to
  // 21.00: saved, its open item stood at -79.00, which the lists of open
  // items skip.
  add({4, 1}, line(1, 10, "10.00", "5"));
  const SavedBill s = save_sale_invoice(conn(), vat(), {4, 1}, head());
  ASSERT_TRUE(s.outcome.ok);
  const long item = value_of<long>("select code from outstandings where vno = $1", s.vno);
  vouchers::VoucherLine receipt;
  receipt.kind = vouchers::VoucherKind::Receipt;
  receipt.vdate = kBillDate.addDays(2);
  receipt.party = kCustomer;
  receipt.counter = core::ledger::kCash;
  receipt.ref = vouchers::RefKind::AgainstRef;
  receipt.bill_code = item;
  receipt.reference = QString::number(s.bill_no);
  receipt.amount = Money::from_rupees(100);
  const auto added = vouchers::add_line(conn(), receipt);
  ASSERT_TRUE(std::holds_alternative<vouchers::AddedLine>(added));
  const int receipt_vno = std::get<vouchers::AddedLine>(added).vno;

  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  add({4, 1}, line(1, 2, "10.00", "5"), s.vno);  // 21.00
  ASSERT_TRUE(delete_invoice_line(conn(), r.lines[0].code, {4, 1}, s.vno).ok);
  const std::vector<std::string> rows = day_rows(s.vno);
  const auto open_items = [&] {
    return value<std::string>("select string_agg(code || ':' || adj_no || ':' || ori_dr_amt || ':' || dr_amt, ' ' "
                              "order by code) from outstandings");
  };
  const std::string items = open_items();
  // The receipt, dated after the bill, is listed ADJ but takes nothing off
  // the receivable (21.00): the bill would be left 79.00 below what it
  // received. Unticked, the receipt's row is no credit the bill may give
  // back. Either way the save is refused naming the receipt, nothing written.
  const std::string receipt_no = std::to_string(receipt_vno);
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "the receipt ticked" : "the receipt unticked");
    SaleBill cut = reopened_head(s);
    cut.credits = r.credits;
    ASSERT_EQ(cut.credits.size(), 1u);
    cut.credits[0].adjust = ticked;
    const SavedBill refused = save_sale_invoice(conn(), vat(), {4, 1}, cut);
    ASSERT_FALSE(refused.outcome.ok);
    EXPECT_EQ(refused.outcome.notice->text.toStdString(),
              ticked ? "BILL VALUE 21.00 IS LESS THAN THE 100.00 ALREADY SETTLED BY RECEIPT NO. " + receipt_no +
                           ". DELETE OR REDUCE THE SETTLEMENT FIRST."
                     : "RECEIPT NO. " + receipt_no + " SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE SETTLEMENT FIRST.");
    EXPECT_EQ(day_rows(s.vno), rows);
    EXPECT_EQ(open_items(), items);
  }
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno in (0, $1) and modify = 4", s.vno), 1)
      << "the lines stay the window's";
  expect_books_agree();
  // The cut lines are the bill's rows while the window holds them: the
  // check of the books names the bill until it is saved or put back.
  log_ons_.take({4});
  EXPECT_EQ(posting::books_report(posting::check_books(conn())),
            "LinesOffDayBook: SALE BILL (VNO " + std::to_string(s.vno) + ") posts 100.00 of sales and 105.00 in all, "
            "where its lines of 2 units add up to 20.00 of sales and 21.00 in all.\n");
  books_by_hand_ = true;  // the check is made above
}

TEST_F(InvoiceReopenTest, ViewModeKeepsOtherUsersFromDeleting) {
  const SavedBill s = saved_bill();
  exec("update cust_options set tot_ban = 1");
  ASSERT_EQ(value<long>("select count(*) from cust_options"), 1);
  const ReopenedBill r = reopen_sale_invoice(conn(), vat(), {4, 1}, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  EXPECT_TRUE(r.view_mode);
  EXPECT_FALSE(delete_sale_invoice(conn(), vat(), {4, 1}, s.vno).ok);
  ASSERT_TRUE(save_sale_invoice(conn(), vat(), {4, 1}, reopened_head(s)).outcome.ok);
  const ReopenedBill admin = reopen_sale_invoice(conn(), vat(), {1, 1}, s.vno);
  ASSERT_TRUE(admin.outcome.ok);
  EXPECT_FALSE(admin.view_mode);
  EXPECT_TRUE(delete_sale_invoice(conn(), vat(), {1, 1}, s.vno).ok);
}

TEST_F(InvoiceReopenTest, AReopenedBillLeftUnsavedIsFoundAgainWithItsParts) {
  const SavedBill s = saved_bill();
  ASSERT_TRUE(reopen_sale_invoice(conn(), vat(), {4, 3}, s.vno).outcome.ok);
  add({4, 3}, line(1, 10, "10.00", "5"), s.vno);
  // The window ends here; at the next start its instance finds the bill.
  EXPECT_FALSE(recovered_saved_parts(conn(), vat(), {4, 2}).has_value());
  const auto lines = load_unsaved_bill(conn(), vat(), {4, 3});
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->numbered);
  EXPECT_EQ(lines->lines.size(), 3u);
  const auto parts = recovered_saved_parts(conn(), vat(), {4, 3});
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->head.vno, s.vno);
  EXPECT_EQ(parts->head.bill_no, s.bill_no);
  EXPECT_EQ(parts->head.lr_no, "LR-9");
  EXPECT_EQ(parts->posted.at(SaleHead::SalesLow).code, code_of(s.vno, 2));
  std::vector<LineFigures> figures;
  for (const auto& l : lines->lines) figures.push_back(l.figures);
  EXPECT_EQ(accounted_difference(parts->posted, invoice_totals(figures)), serious_problem_text(true))
      << "the added line is not posted yet: its VAT differs last";
  const SavedBill again = save_sale_invoice(conn(), vat(), {4, 3}, reopened_head(s));
  ASSERT_TRUE(again.outcome.ok);
  EXPECT_EQ(again.bill_no, s.bill_no);
  EXPECT_FALSE(recovered_saved_parts(conn(), vat(), {4, 3}).has_value());
  expect_books_agree();
  // A new bill never saved has no saved parts.
  add({4, 4}, line(1, 1, "10.00", "5"));
  EXPECT_FALSE(recovered_saved_parts(conn(), vat(), {4, 4}).has_value());
}

TEST_F(InvoiceReopenTest, EveryPathAsksTheWindowsRightAndTheDeleteTheModificationRight) {
  const SavedBill s = saved_bill();
  pelm::test::SecondUser clerk_user(conn(), file);
  const int id = clerk_user.id();
  log_ons_.take({id});
  {
    auto clerk = clerk_user.connect();
    const ReopenedBill r = reopen_sale_invoice(*clerk, vat(), {id, 1}, s.vno);
    ASSERT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.notice->text.toStdString(), db::kNotAllowedText);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify = 0", s.vno), 2);
    // Rows marked by another path are still not saved or deleted by the clerk.
    exec_params("update bills set modify = $1, instance = 1, unsaved = 2 where vno = $2", id, s.vno);
    EXPECT_EQ(save_sale_invoice(*clerk, vat(), {id, 1}, reopened_head(s)).outcome.notice->text.toStdString(),
              db::kNotAllowedText);
    EXPECT_EQ(delete_sale_invoice(*clerk, vat(), {id, 1}, s.vno).notice->title, "Pelm : PERMISSION DENIED.");
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 2);
    exec_params("update bills set modify = 0, instance = 0, unsaved = 0 where vno = $1", s.vno);
    // The window's user reopens it; the whole bill goes with the modification right alone.
    clerk_user.allow({"mmpur", "stkoutmm", "mnu_sale"});
    const ReopenedBill allowed = reopen_sale_invoice(*clerk, vat(), {id, 1}, s.vno);
    EXPECT_TRUE(allowed.outcome.ok) << allowed.outcome.notice->text.toStdString()
                                    << allowed.outcome.notice->details.toStdString();
    EXPECT_EQ(delete_sale_invoice(*clerk, vat(), {id, 1}, s.vno).notice->title, "Pelm : PERMISSION DENIED.");
    clerk_user.allow({"mnu_sec_op", "mnu_sale_mod"});
    EXPECT_TRUE(delete_sale_invoice(*clerk, vat(), {id, 1}, s.vno).ok);
  }
}

TEST_F(InvoiceReopenTest, PreviousBillsOfTheKindNewestFirst) {
  const SavedBill first = saved_bill();
  const SavedBill second = saved_bill();
  const SavedBill cash = saved_bill(true);
  // A central-sales-tax bill of the same customer is not this window's.
  const SavedBill cst = saved_bill();
  exec_params("update bills set tax_type = 6 where vno = $1", cst.vno);
  pqxx::read_transaction tx(conn());
  const auto credit = previous_bills(tx, vat(), kCustomer, false);
  ASSERT_EQ(credit.size(), 2u);
  EXPECT_EQ(credit[0].vno, second.vno);
  EXPECT_EQ(credit[1].bill_no, first.bill_no);
  const auto cash_bills = previous_bills(tx, vat(), kCustomer, true);
  ASSERT_EQ(cash_bills.size(), 1u);
  EXPECT_EQ(cash_bills[0].bill_no, cash.bill_no);
  EXPECT_TRUE(previous_bills(tx, vat(), kStopped, false).empty());
}

// Postings are compared with the recomputed figures to the paisa.
TEST(AccountedDifference, ComparesInPaise) {
  InvoiceTotals t;
  t.low.sales = *Money::parse("1000.00");
  t.low.vat = *Money::parse("44.9951");  // posts 45.00
  t.rounding = *Money::parse("-0.29");
  auto posted = [](std::initializer_list<std::pair<SaleHead, const char*>> rows) {
    PostedRows p;
    for (const auto& [h, a] : rows) p[h].amount = *Money::parse(a);
    return p;
  };
  EXPECT_EQ(accounted_difference(posted({{SaleHead::SalesLow, "1000.00"}, {SaleHead::VatLow, "45.00"},
                                         {SaleHead::RoundUp, "0.29"}}),
                                 t),
            "");
  EXPECT_EQ(accounted_difference(posted({{SaleHead::SalesLow, "1000.01"}}), t), kAccountedValueDiffersText);
  EXPECT_EQ(accounted_difference(posted({{SaleHead::SalesLow, "1000.01"}, {SaleHead::VatLow, "44.99"}}), t),
            serious_problem_text(true));
  EXPECT_EQ(accounted_difference(posted({{SaleHead::VatLow, "44.99"}, {SaleHead::RoundUp, "0.30"}}), t),
            kAccountedValueDiffersText)
      << "the last difference decides the text";
  EXPECT_EQ(accounted_difference(posted({}), t), "") << "a row not posted is not compared";
}

}  // namespace
}  // namespace pelm::sale::test
