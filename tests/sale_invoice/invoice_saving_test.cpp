// SAVE of a sale invoice on the real server: a table of invoices with their
// exact day-book rows and open item, each balancing to the paisa; the
// numbers; the "No Accounts" variant; credits adjusted; a refused save
// that moves nothing; concurrent saves numbered without gap or duplicate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "posting/books_whole.h"
#include "posting/open_items.h"
#include "posting/voucher_rows.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_saving.h"
#include "support/held_lock.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }

class InvoiceSavingTest : public SaleFixture {
 protected:
  // Whatever a test saved through the operations leaves the books whole;
  // a test that writes documents' rows by hand says so.
  void TearDown() override {
    if (!books_by_hand_) pelm::test::expect_books_whole(conn());
  }
  bool books_by_hand_ = false;

  InvoiceSavingTest() {
    lot(1, 7, "L5", "2027-06-30", 1000, 100, "10.00", "5", "14");
    lot(2, 8, "H14", "2027-06-30", 1000, 0, "20.00", "14");
    lot(3, 9, "E0", "2027-06-30", 1000, 0, "3.33", "0");
    lot(4, 7, "L4", "2027-06-30", 1000, 0, "10.00", "4", "14");
    lot(5, 8, "H135", "2027-06-30", 1000, 0, "20.00", "13.5");
  }

  SaleBill bill(bool cash) {
    SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    b.foot_note = "  BY ROAD ";
    return b;
  }

  void add(int user, int instance, const NewLine& l) {
    const AddResult r = add_invoice_line(conn(), vat(), {user, instance}, l);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString() << " | " << r.outcome.notice->details.toStdString();
  }

  // The voucher's rows as "recact>payact amount", in code order.
  std::vector<std::string> rows(int vno) { return pelm::test::voucher_rows(conn(), vno); }
  // Debits less credits of `account` in the voucher, in paise.
  long net(int vno, int account) { return pelm::test::voucher_net(conn(), vno, account); }
};

struct InvoiceCase {
  const char* what;
  bool cash;
  std::vector<NewLine> lines;
  const char* other_debit;
  const char* other_credit;
  std::vector<std::string> expected;  // "recact>payact amount" in the map's order
  const char* owed;                   // the open item (credit bill) / the debtor's net debit
};

TEST_F(InvoiceSavingTest, TableOfInvoicesWithTheirDayBookRows) {
  const int c = kCustomer;
  auto C = [&](int a, int b, const char* amt) { return std::to_string(a) + ">" + std::to_string(b) + " " + amt; };
  const std::vector<InvoiceCase> cases = {
      {"credit, low class with trade discount, no rounding", false, {line(1, 100, "10.00", "5", 0, "10")}, "0", "0",
       {C(c, 2, "1000.00"), C(7, c, "100.00"), C(c, 12, "45.00")}, "945.00"},
      {"cash, every class, rounding down", true,
       {line(1, 10, "10.00", "5"), line(2, 3, "20.00", "14", 0, "5"), line(3, 7, "3.33", "0")}, "0", "0",
       {C(1, 2, "100.00"), C(1, 3, "60.00"), C(1, 4, "23.31"), C(8, 1, "3.00"), C(1, 12, "5.00"), C(1, 13, "7.98"),
        C(24, 1, "0.29")},
       "193.00"},
      {"credit, 4 and 5 in one low class, 13.5 high, MRP tax type, rounding up", false,
       {line(1, 10, "10.00", "5", 2, "0", "0", 3, "14"), line(4, 5, "10.00", "4", 0, "0", "0", 3, "14"),
        line(5, 1, "20.00", "13.5", 0, "2.5")},
       "0", "0",
       {C(c, 2, "150.00"), C(c, 3, "20.00"), C(8, c, "0.50"), C(c, 12, "9.80"), C(c, 13, "2.63"), C(c, 24, "0.07")},
       "182.00"},
      {"credit, other debit and other credit", false, {line(3, 30, "3.33", "0")}, "50.00", "20.00",
       {C(c, 4, "99.90"), C(c, kFreight, "50.00"), C(kAllowance, c, "20.00"), C(c, 24, "0.10")}, "130.00"},
      {"cash, scheme discount on the exempt class", true, {line(3, 10, "3.33", "0", 0, "0", "10")}, "0", "0",
       {C(1, 4, "33.30"), C(9, 1, "3.33"), C(1, 24, "0.03")}, "30.00"},
  };
  int instance = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ++instance;
    for (const auto& l : k.lines) add(4, instance, l);
    SaleBill b = bill(k.cash);
    b.other_debit = *Money::parse(k.other_debit);
    b.debit_account = b.other_debit > Money{} ? kFreight : 0;
    b.other_credit = *Money::parse(k.other_credit);
    b.credit_account = b.other_credit > Money{} ? kAllowance : 0;
    const SavedBill s = save_sale_invoice(conn(), vat(), {4, instance}, b);
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    EXPECT_EQ(rows(s.vno), k.expected);
    const int debtor = k.cash ? 1 : kCustomer;
    const long owed_paise = (s.totals.inv_value + b.other_debit - b.other_credit).raw() / 100;
    EXPECT_EQ(net(s.vno, debtor), owed_paise);
    EXPECT_EQ(owed_paise, Money::parse(k.owed)->raw() / 100);
    // Every row carries the bill's heads.
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and (amount <= 0 or v_type <> 'SR' "
                             "or narration <> 'BY ROAD' or bill_no <> $2::text)",
                             s.vno, s.bill_no),
              0);
    EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1 and adj_no = 0", s.vno),
              k.cash ? 0 : 1);
    if (!k.cash)
      EXPECT_EQ(value_of<long>("select (ori_dr_amt * 100)::bigint from outstandings where vno = $1", s.vno), owed_paise);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and unsaved = 0 and modify = 0 and op = $2",
                             s.vno, k.cash ? kCashBill : kCreditBill),
              static_cast<long>(k.lines.size()));
  }
  // Trial balance of everything posted: debits equal credits to the paisa.
  EXPECT_EQ(value<std::string>("select sum(clos_bal) from ledger_acts"), "0.00");
}

TEST_F(InvoiceSavingTest, NumbersAndStampedLines) {
  add(4, 1, line(1, 10, "10.00", "5"));
  SaleBill b = bill(true);
  b.srep = 0;
  b.lr_no = "LR-7";
  b.lr_date = kBillDate;
  const SavedBill cash = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_TRUE(cash.outcome.ok);
  EXPECT_EQ(cash.bill_no, 1);
  EXPECT_EQ(cash.vno, 1);
  EXPECT_EQ(value<long>("select cash_bill_no * 1000 + credit_bill_no * 100 + vno from sequences"), 2000 + 100 + 2);
  auto line_row = exec_params("select inv_no_cash, inv_no_credit, tag, lr_no, lr_dt, transporter, dn_date, cuscode "
                              "from bills where vno = 1")[0];
  EXPECT_EQ(line_row[0].as<int>(), 1);
  EXPECT_EQ(line_row[1].as<int>(), 0);
  EXPECT_EQ(line_row[2].as<std::string>(), "BY ROAD");
  EXPECT_EQ(line_row[3].as<std::string>(), "LR-7");
  EXPECT_EQ(line_row[4].as<std::string>(), "2026-05-10");
  EXPECT_EQ(line_row[5].as<std::string>(), "-");
  EXPECT_EQ(value<std::string>("select p_act || '/' || c_act from daybok where vno = 1 limit 1"),
            std::to_string(kCustomer) + "/0");
  EXPECT_FALSE(load_unsaved_bill(conn(), vat(), {4, 1}).has_value());
}

TEST_F(InvoiceSavingTest, NoAccountsBillKeepsItsTypedNumber) {
  add(4, 1, line(1, 10, "10.00", "5"));
  SaleBill b = bill(false);
  b.no_accounts = true;
  auto refused = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->focus, "txt_bill_no");
  b.typed_bill_no = 77;
  auto s = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok);
  EXPECT_EQ(s.bill_no, 77);
  EXPECT_EQ(value<long>("select credit_bill_no from sequences"), 1);
  EXPECT_EQ(value<long>("select vno from sequences"), 2);
  EXPECT_EQ(value<long>("select count(*) from daybok where unact <> 1"), 0);
  EXPECT_EQ(value<long>("select unact from outstandings"), 1);
  EXPECT_EQ(value<long>("select min(un_acc) from bills"), 1);
}

// Refused saves leave counters, lines, day book and open items untouched.
TEST_F(InvoiceSavingTest, RefusedSaveMovesNothing) {
  EXPECT_EQ(save_sale_invoice(conn(), vat(), {4, 1}, bill(false)).outcome.notice->text, "NOTHING TO SAVE.");
  add(4, 1, line(1, 10, "10.00", "5"));
  SaleBill b = bill(false);
  b.customer = kStopped;
  EXPECT_EQ(save_sale_invoice(conn(), vat(), {4, 1}, b).outcome.notice->text, "CREDIT BILLING STOPPED.");
  b = bill(false);
  b.other_debit = Money::from_rupees(5);
  EXPECT_EQ(save_sale_invoice(conn(), vat(), {4, 1}, b).outcome.notice->focus, "combo_debit");
  b = bill(false);
  b.customer = kFreight;  // an account, but no customer's
  EXPECT_EQ(save_sale_invoice(conn(), vat(), {4, 1}, b).outcome.notice->text, "ERROR READING ACCOUNT DETAILS.");
  b = bill(false);
  b.invoice_date = QDate(2027, 4, 1);  // the day after the file's year
  EXPECT_EQ(save_sale_invoice(conn(), vat(), {4, 1}, b).outcome.notice->text, "INVALID DATE");
  b = bill(false);
  b.customer = 0;
  EXPECT_EQ(save_sale_invoice(conn(), vat(), {4, 1}, b).outcome.notice->text, "SELECT ACCOUNT.");
  EXPECT_EQ(value<long>("select vno * 100 + credit_bill_no * 10 + cash_bill_no from sequences"), 111);
  EXPECT_EQ(value<long>("select count(*) from daybok") + value<long>("select count(*) from outstandings"), 0);
  EXPECT_EQ(value<long>("select count(*) from bills where unsaved = 2 and modify = 4"), 1);
}

TEST_F(InvoiceSavingTest, CreditsAdjustedAgainstTheBill) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
              "(900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, $1, 'CN'), "
              "(901, 0, 'CN-2', '2026-05-20', '2026-05-20', 40, $1, 'CN')",
              kCustomer);
  add(4, 1, line(1, 10, "10.00", "5"));  // 105.00
  pqxx::read_transaction rtx(conn());
  SaleBill b = bill(false);
  b.credits = posting::open_credits(rtx, {kCustomer, kBillDate});
  rtx.commit();
  ASSERT_EQ(b.credits.size(), 1u);  // CN-2 falls due after the bill
  b.credits[0].adjust = true;
  auto s = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->details.toStdString();
  EXPECT_EQ(value_of<std::string>("select dr_amt from outstandings where vno = $1 and adj_no = 0", s.vno), "75.00");
  // The same credit cannot be set against a second bill.
  add(4, 1, line(1, 10, "10.00", "5"));
  auto again = save_sale_invoice(conn(), vat(), {4, 1}, b);
  ASSERT_FALSE(again.outcome.ok);
  EXPECT_EQ(value<long>("select count(*) from bills where unsaved = 2"), 1);
}

// A credit is taken whole, for what is left of it: a credit note of 30 of
// which a payment refunded 10 is listed at 20.00. Shown at 30.00 before the
// refund, the save refuses it: the window took off more than is left. And a
// credit two bills take at once goes to one of them: the second waits for
// the first and is refused.
TEST_F(InvoiceSavingTest, ACreditIsTakenWholeAndByOneBillOnly) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  const auto credit_note = [&](int vno, const char* no) {
    return value_of<std::int64_t>(
        "insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
        "($1, 0, $2, '2026-05-01', '2026-05-01', 30, $3, 'CN') returning code",
        vno, std::string(no), kCustomer);
  };
  const auto partly = credit_note(900, "CN-1");
  const auto whole = credit_note(901, "CN-2");
  add(4, 1, line(1, 10, "10.00", "5"));  // 105.00
  SaleBill b = bill(false);
  OpenCredit before_refund;
  {
    pqxx::read_transaction rtx(conn());
    const auto listed = posting::open_credits(rtx, {kCustomer, kBillDate});
    ASSERT_EQ(listed.size(), 2u);
    before_refund = listed[0].code == partly ? listed[0] : listed[1];
    b.credits = {listed[0].code == whole ? listed[0] : listed[1]};
  }
  {
    pqxx::work tx(conn());
    pelm::posting::settle(tx, {.item_code = partly, .vno = 950, .v_type = "PY", .party_act = kCustomer,
                         .amount = *Money::parse("10.00"), .bill_dt = kBillDate, .due_dt = kBillDate});
    tx.commit();
  }
  {
    pqxx::read_transaction rtx(conn());
    const auto listed = posting::open_credits(rtx, {kCustomer, kBillDate});
    ASSERT_EQ(listed.size(), 2u) << "the credit note partly refunded is listed";
    EXPECT_EQ((listed[0].code == partly ? listed[0] : listed[1]).amount.to_string(2), "20.00");
  }

  // Shown before the refund, at all it held then.
  before_refund.adjust = true;
  SaleBill refused = b;
  refused.credits = {before_refund};
  auto s = save_sale_invoice(conn(), vat(), {4, 1}, refused);
  ASSERT_FALSE(s.outcome.ok);
  EXPECT_EQ(s.outcome.notice->text, "CREDIT CN-1 IS NO LONGER OPEN. LIST THE CREDITS AGAIN.");
  EXPECT_EQ(value<long>("select count(*) from daybok"), 0);
  EXPECT_EQ(value_of<std::string>("select cr_amt from outstandings where code = $1", partly), "20.00");
  EXPECT_EQ(value_of<long>("select adj_no from outstandings where code = $1", partly), 0);

  // Another workstation takes CN-2 while this bill is being saved.
  b.credits[0].adjust = true;
  auto other = file.connect();
  pqxx::work held(*other);
  held.exec_params0("update outstandings set adj_no = 777, credit_taken = 1 where code = $1", whole);
  SavedBill second;
  std::thread saving([&] {
    auto c = file.connect();
    second = save_sale_invoice(*c, vat(), {4, 1}, b);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  held.commit();
  saving.join();
  ASSERT_FALSE(second.outcome.ok);
  EXPECT_EQ(second.outcome.notice->text, "CREDIT CN-2 IS NO LONGER OPEN. LIST THE CREDITS AGAIN.");
  EXPECT_EQ(value_of<long>("select adj_no from outstandings where code = $1", whole), 777);
  EXPECT_EQ(value<long>("select count(*) from daybok"), 0);
}

// A row, a lock or a series another session holds (an open transaction at
// another desk, a save that stopped) is waited for no longer than the
// save's bound: the SAVE is refused with the lock's text and writes
// nothing, and saves once the holder lets go.
TEST_F(InvoiceSavingTest, ASaveBesideAHeldLockRefusesAfterItsBoundAndWritesNothing) {
  const pelm::test::ShortLockWait short_wait;
  pelm::test::SecondUser clerk_user(conn(), file);
  // The clerk at another desk bills too: his window writes the bills.
  clerk_user.allow({"mnu_sale"});
  const pelm::test::LockHolder holders[] = {
      {"the series' queue, an idle session", false, false,
       "select pg_advisory_lock(hashtext('pelm.counter_series'), hashtext('credit_bill_no'))"},
      {"the bill's lines, a clerk's open transaction", true, true, "select * from bills for update"},
      {"the accounts, a locked table", false, true, "lock table ledger_acts"},
  };
  for (const auto& h : holders) {
    SCOPED_TRACE(h.what);
    add(4, 1, line(1, 10, "10.00", "5"));
    // The series' queue is taken only by a save, through the file's own
    // function: SYSTEM holds it here as a save that stopped would.
    auto holder = h.clerk ? clerk_user.connect() : file.connect_system();
    auto held = pelm::test::hold(*holder, h.sql, h.in_transaction);
    const long rows = value<long>("select count(*) from daybok");
    const long next_bill = value<long>("select credit_bill_no from sequences");
    const auto started = std::chrono::steady_clock::now();
    const SavedBill refused = save_sale_invoice(conn(), vat(), {4, 1}, bill(false));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_FALSE(refused.outcome.ok);
    EXPECT_EQ(refused.outcome.notice->text.toStdString(), db::kLockHeldText);
    EXPECT_EQ(value<long>("select count(*) from daybok"), rows) << "nothing written";
    EXPECT_EQ(value<long>("select credit_bill_no from sequences"), next_bill) << "no number taken";
    EXPECT_EQ(value<long>("select count(*) from bills where unsaved <> 0 and modify = 4"), 1) << "the line unsaved";
    held.reset();
    holder.reset();
    const SavedBill saved = save_sale_invoice(conn(), vat(), {4, 1}, bill(false));
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->details.toStdString();
    EXPECT_EQ(saved.bill_no, next_bill);
  }
  // A clerk whose windows write no bill cannot hold the bills at all.
  clerk_user.forbid_all();
  auto without_right = clerk_user.connect();
  EXPECT_EQ(refusal(*without_right, "select * from bills for update"), "42501");
}

// Six workstations save at once: consecutive bill numbers and VNOs, no gap,
// no duplicate, every voucher balanced.
TEST_F(InvoiceSavingTest, ConcurrentSavesAreNumberedWithoutGaps) {
  constexpr int kStations = 6, kBills = 5;
  std::vector<std::thread> stations;
  std::atomic<int> failures{0};
  // Made here: the fixture's connection is not shared with the stations.
  const NewLine lines[] = {line(1, 1, "10.00", "5"), line(2, 1, "20.00", "14"), line(3, 1, "3.33", "0")};
  for (int s = 0; s < kStations; ++s)
    stations.emplace_back([&, s] {
      auto c = file.connect();
      for (int i = 0; i < kBills; ++i) {
        if (!add_invoice_line(*c, vat(), {10 + s, 1}, lines[i % 3]).outcome.ok) ++failures;
        if (!save_sale_invoice(*c, vat(), {10 + s, 1}, bill(s % 2 == 0)).outcome.ok) ++failures;
      }
    });
  for (auto& t : stations) t.join();
  EXPECT_EQ(failures, 0);
  const long n = kStations * kBills;
  EXPECT_EQ(value<long>("select count(distinct vno) from bills"), n);
  EXPECT_EQ(value<long>("select max(vno) - min(vno) + 1 from bills"), n);
  for (const char* col : {"inv_no_cash", "inv_no_credit"})
    EXPECT_EQ(value<long>(std::string("select count(distinct ") + col + ") - (max(" + col + ") - min(" + col +
                          ") + 1) from bills where " + col + " > 0"),
              0);
  EXPECT_EQ(value<std::string>("select sum(clos_bal) from ledger_acts"), "0.00");
}

}  // namespace
}  // namespace pelm::sale::test
