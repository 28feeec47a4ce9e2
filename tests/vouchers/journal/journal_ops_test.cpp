// Journal vouchers against the real server: lines on both sides, settling
// open items and leaving advances, the voucher's reload, line deletion,
// the refusals that write nothing, and the listing's selection.
#include <gtest/gtest.h>

#include "core/shared/text_helpers.h"
#include "platform/report/report_job.h"
#include "vouchers/journal/journal_listing.h"
#include "vouchers/bill_lists.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/journal/voucher_book.h"
#include "vouchers/voucher_print.h"

namespace pelm::vouchers::journal {
namespace {


// Posts journal lines through add_journal_line and checks them both in the outcome handed back and
// in the daybok and outstandings rows read by plain SQL. A test that settles a bill first calls
// open_item, because the code it returns goes into the line that settling() builds. The first
// add() of a voucher passes number 0 and hands back the number given, which later adds, deletions,
// reloads and prints of that voucher then use. Several tests also call expect_trial_balance()
// after a change, so a posting that reached only one of its two accounts would show.
class JournalTest : public test::VoucherBook {
 protected:
  FinancialYear fy() const { return {fy_start(), fy_end()}; }

  // The dates are ordered on purpose: the voucher is of 10 May and the due date 30 June, since an
  // advance due before its voucher date is refused. For RefKind::AgstRef the reference stays empty
  // and no bill is named, so lines that settle are built by settling() on top of this. The amount
  // is kept as text, which lets a test pass "12x" or "10.005".
  JournalLine line(Side side, int party, int counter, RefKind kind, const QString& amount) const {
    JournalLine l;
    l.vdate = day(10, 5);
    l.side = side;
    l.party = party;
    l.counter = counter;
    l.counter_name = "COUNTER";
    l.kind = kind;
    l.reference = kind == RefKind::Advance ? "ADVANCE" : kind == RefKind::OnAccount ? "ON ACCOUNT" : "";
    l.due = day(30, 6);
    l.amount = amount;
    return l;
  }
  JournalLine settling(Side side, int party, int counter, std::int64_t bill_code, const QString& bill_no,
                       const QString& amount) const {
    JournalLine l = line(side, party, counter, RefKind::AgstRef, amount);
    l.bill_code = bill_code;
    // The same number goes in for every bill, also for the supplier's item opened as 901, so it is
    // not what tells the two bills apart in these tests.
    l.bill_vno = 900;
    l.reference = bill_no;
    return l;
  }
  // Number 0 starts a new voucher and the outcome carries its number; the number of an existing
  // voucher adds the line to that one and takes no new number.
  AddOutcome add(int vno, const JournalLine& l) { return add_journal_line(conn(), vno, l, fy()); }
};

TEST_F(JournalTest, LinesOnBothSidesSettleAndAdvanceAndReloadByTheFirstRowsSide) {
  // The fifth argument picks the side the item is open on: true puts the amount in dr_amt, as for
  // this customer's bill, and false in cr_amt, as for the supplier's.
  const auto bill = open_item(900, kCustomer, "17", "1000", true, day(1, 5));
  const auto supplier_bill = open_item(901, kSupplier, "A-5", "500", false, day(2, 5));
  // Kept in the "No Accounts" book, as the line ticked so that settles it.
  exec_params("update outstandings set unact = 1 where code = $1", supplier_bill);
  // The table holds the next number to be given, so the first voucher must get exactly this value
  // and leave it one higher, however many lines are added to it.
  const long first_number = value("select vno from sequences");

  auto a = add(0, settling(Side::Credit, kCustomer, kIncome, bill, "17", "300"));
  ASSERT_TRUE(a.outcome.ok);
  EXPECT_EQ(a.vno, first_number);
  EXPECT_EQ(a.row.sl_no, 1);
  const int vno = a.vno;
  // This line differs from the first in side, party and book at once. Its no_accounts tick has to
  // match the unact = 1 set on the supplier's bill above.
  JournalLine paid = settling(Side::Debit, kSupplier, kExpense, supplier_bill, "A-5", "200");
  paid.no_accounts = true;
  paid.post_date = true;
  ASSERT_TRUE(add(vno, paid).outcome.ok);
  ASSERT_TRUE(add(vno, line(Side::Credit, kCustomer, kIncome, RefKind::Advance, "50")).outcome.ok);
  auto last = add(vno, line(Side::Debit, kSupplier, kExpense, RefKind::Advance, "40.01"));
  ASSERT_TRUE(last.outcome.ok);
  EXPECT_EQ(last.row.sl_no, 4);
  EXPECT_EQ(last.row.amount, Money::from_paise(4001));
  EXPECT_EQ(value("select vno from sequences"), first_number + 1);  // one number for the voucher

  // Sides: the credited journal account is payact with jv_cr 1, the debited one recact with jv_cr 0.
  auto row = [&](int sl) {
    // Columns by index in the checks below: 0 payact, 1 recact, 2 jv_act, 3 jv_cr, 4 pur_bill_no,
    // 5 due_dt, 6 unact, 7 post.
    return exec_params("select payact, recact, jv_act, jv_cr, pur_bill_no, due_dt, unact, post from daybok "
                       "where vno = $1 and sl_no = $2",
                       vno, sl)[0];
  };
  EXPECT_EQ(row(1)[0].as<int>(), kCustomer);
  EXPECT_EQ(row(1)[1].as<int>(), kIncome);
  EXPECT_EQ(row(1)[2].as<int>(), kCustomer);
  EXPECT_EQ(row(1)[3].as<int>(), 1);
  EXPECT_EQ(row(1)[4].as<std::string>(), "17");
  // A settling line is stored with the voucher's date as its due date, although line() filled in
  // 30 June; the advance in row 3 keeps the 30 June it was given.
  EXPECT_EQ(core::date_of(row(1)[5]), day(10, 5));
  EXPECT_EQ(row(2)[0].as<int>(), kExpense);
  EXPECT_EQ(row(2)[1].as<int>(), kSupplier);
  EXPECT_EQ(row(2)[3].as<int>(), 0);
  EXPECT_EQ(row(2)[6].as<int>(), 1);
  EXPECT_EQ(row(2)[7].as<int>(), 1);
  EXPECT_EQ(core::date_of(row(3)[5]), day(30, 6));

  // Open items: the bills fell by what settled them; the advances are new items on the line's side.
  EXPECT_EQ(money("select dr_amt from outstandings where vno = 900 and adj_no = 0"), Money::from_rupees(700));
  // The item itself is the row with adj_no = 0, and its amount is what is still open: 500 less the
  // 200 paid leaves 300, as 1000 less 300 left 700 on the customer's bill.
  EXPECT_EQ(money("select cr_amt from outstandings where vno = 901 and adj_no = 0"), Money::from_rupees(300));
  EXPECT_EQ(money_of("select cr_amt from outstandings where vno = $1 and sl_no = 3 and adj_no = 0 "
                     "and bill_no = 'ADVANCE' and party_act = 101",
                     vno),
            Money::from_rupees(50));
  EXPECT_EQ(money_of("select dr_amt from outstandings where vno = $1 and sl_no = 4 and adj_no = 0", vno),
            Money::from_paise(4001));
  // The settling line has an outstandings row of its own under the voucher's number, and it
  // carries the same book as the line.
  EXPECT_EQ(value_of("select unact from outstandings where vno = $1 and sl_no = 2", vno), 1);
  expect_trial_balance();

  // A connection carries one pqxx transaction at a time, so this one is opened only when the adds
  // on the same connection are done. It only reads and is never committed.
  pqxx::work tx(conn());
  auto v = load_journal_voucher(tx, vno);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->side, Side::Credit);
  EXPECT_EQ(v->party, kCustomer);
  EXPECT_EQ(v->vdate, day(10, 5));
  ASSERT_EQ(v->lines.size(), 4u);
  // Every line is shown by the first row's side: its recact.
  EXPECT_EQ(v->lines[0].account, kIncome);
  EXPECT_EQ(v->lines[0].account_name, "DISCOUNT RECEIVED");
  EXPECT_EQ(v->lines[1].account, kSupplier);  // a debit line shows its journal account
  EXPECT_TRUE(v->lines[1].no_accounts);
  EXPECT_TRUE(v->lines[1].post_date);
  EXPECT_EQ(v->lines[3].sl_no, 4);
  EXPECT_NE(v->lines[0].ref_code, 0);
  EXPECT_FALSE(load_journal_voucher(tx, vno + 100));
}

TEST_F(JournalTest, RefusedLinesWriteNothing) {
  const auto bill = open_item(900, kCustomer, "17", "1000", true, day(1, 5));
  open_item(902, kCustomer, "18", "100", true, day(11, 5));  // due after the voucher date
  // Each case spoils a line that would otherwise be accepted, so the refusal comes from that
  // change. The focus is the name of the control the notice points the user to, which the window's
  // own tests find under the same names.
  struct Case {
    const char* what;
    std::function<void(JournalLine&)> change;
    const char* focus;
  } cases[] = {
      {"date before the year", [&](JournalLine& l) { l.vdate = fy_start().addDays(-1); }, "tex"},
      {"no date", [](JournalLine& l) { l.vdate = QDate(); }, "tex"},
      {"no party", [](JournalLine& l) { l.party = 0; }, "combo_accounts"},
      {"no kind", [](JournalLine& l) { l.kind = RefKind::None; }, "lis_cat"},
      {"same account both sides", [](JournalLine& l) { l.counter = l.party; }, "combo_cash"},
      {"AGST REF without a bill", [](JournalLine& l) { l.bill_code = 0; }, "combo_bills"},
      {"bill of the other side", [](JournalLine& l) { l.side = Side::Debit; }, "combo_bills"},
      {"bill of another party", [](JournalLine& l) { l.party = kExpense; l.counter = kIncome; }, "combo_bills"},
      {"above the balance", [](JournalLine& l) { l.amount = "1000.01"; }, "txt_rec_amt"},
      {"negative amount", [](JournalLine& l) { l.amount = "-5"; }, "txt_rec_amt"},
      {"unreadable amount", [](JournalLine& l) { l.amount = "12x"; }, "txt_rec_amt"},
      {"no amount", [](JournalLine& l) { l.amount = ""; }, "txt_rec_amt"},
      {"zero amount", [](JournalLine& l) { l.amount = "0"; }, "txt_rec_amt"},
      {"more than paise", [](JournalLine& l) { l.amount = "10.005"; }, "txt_rec_amt"},
      {"advance due before the date",
       [&](JournalLine& l) {
         // The starting line settles a bill, so it must become an advance before its own due date
         // counts; 9 May is one day before the voucher's 10 May.
         l.kind = RefKind::Advance;
         l.reference = "ADVANCE";
         l.due = day(9, 5);
       },
       "tex1"},
  };
  // Read before the refusals and compared after them: a line refused by these checks must not use
  // up a voucher number.
  const long number = value("select vno from sequences");
  for (const auto& c : cases) {
    // Built afresh for each case, so no change carries over to the next. The amount equals the
    // bill's whole balance, which makes 1000.01 in the cases above too much by a single paisa.
    JournalLine l = settling(Side::Credit, kCustomer, kIncome, bill, "17", "1000");
    c.change(l);
    auto done = add(0, l);
    EXPECT_FALSE(done.outcome.ok) << c.what;
    // Stops the test here when there is no notice, because the next line reads through it.
    ASSERT_TRUE(done.outcome.notice) << c.what;
    EXPECT_EQ(done.outcome.notice->focus, c.focus) << c.what;
  }
  auto invalid = add(0, [&] {
    JournalLine l = settling(Side::Credit, kCustomer, kIncome, bill, "17", "1");
    l.vdate = fy_end().addDays(1);
    return l;
  }());
  EXPECT_EQ(invalid.outcome.notice->text, "INVALID DATE");
  EXPECT_EQ(invalid.outcome.notice->title, "Pelm INVALID DATA");
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  EXPECT_EQ(value("select count(*) from outstandings where adj_no <> 0"), 0);
  EXPECT_EQ(value("select vno from sequences"), number);
  // Equal to the balance is posted; the amount is all of it.
  EXPECT_TRUE(add(0, settling(Side::Credit, kCustomer, kIncome, bill, "17", "1000")).outcome.ok);
  // A bill settled in full keeps its row with adj_no = 0, now at zero; it is not removed.
  EXPECT_EQ(money("select dr_amt from outstandings where vno = 900 and adj_no = 0"), Money());
  expect_trial_balance();
}

TEST_F(JournalTest, DeletingLinesGivesBalancesBackAndKeepsSerialsUnique) {
  const auto bill = open_item(900, kCustomer, "17", "1000", true, day(1, 5));
  const int vno = add(0, settling(Side::Credit, kCustomer, kIncome, bill, "17", "300")).vno;
  ASSERT_TRUE(add(vno, line(Side::Credit, kExpense, kBank, RefKind::OnAccount, "70")).outcome.ok);
  ASSERT_TRUE(add(vno, line(Side::Debit, kCustomer, kIncome, RefKind::Advance, "20")).outcome.ok);
  EXPECT_EQ(value_of("select count(*) from outstandings where vno = $1", vno), 2);  // on account writes none

  // Deleting the settling line adds its 300 back to the 700 still open, so the bill stands at 1000
  // again.
  ASSERT_TRUE(delete_journal_line(conn(), vno, 1).ok);
  EXPECT_EQ(money("select dr_amt from outstandings where vno = 900 and adj_no = 0"), Money::from_rupees(1000));
  // Serials 2 and 3 are left at this point. Counting the rows would give 3 and clash with the
  // advance, so the new line must get 4.
  auto next = add(vno, line(Side::Credit, kExpense, kBank, RefKind::OnAccount, "5"));
  EXPECT_EQ(next.row.sl_no, 4);
  ASSERT_TRUE(delete_journal_line(conn(), vno, 3).ok);
  EXPECT_EQ(value_of("select count(*) from outstandings where vno = $1", vno), 0);
  expect_trial_balance();
  ASSERT_TRUE(delete_journal_line(conn(), vno, 2).ok);
  ASSERT_TRUE(delete_journal_line(conn(), vno, 4).ok);
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 0);
  expect_trial_balance();
}

TEST_F(JournalTest, ALockedMonthRefusesNewLinesReopeningAndDeleting) {
  const int vno = add(0, line(Side::Credit, kExpense, kBank, RefKind::OnAccount, "70")).vno;
  // Opened once before the lock, so that the refusals further down can only come from the locked
  // month.
  auto opened = open_journal_voucher(conn(), vno);
  ASSERT_TRUE(std::holds_alternative<JournalVoucher>(opened));
  EXPECT_EQ(std::get<JournalVoucher>(opened).lines.size(), 1u);
  EXPECT_EQ(std::get<core::Notice>(open_journal_voucher(conn(), vno + 1)).text, "NO VOUCHER FOUND");

  // Month 5 covers the 10 May date that line() gives, and so both the saved line and the new one.
  exec("insert into datalock (month) values (5)");
  auto added = add(vno, line(Side::Credit, kExpense, kBank, RefKind::OnAccount, "5"));
  EXPECT_FALSE(added.outcome.ok);
  EXPECT_EQ(added.outcome.notice->text, "MONTH LOCKED. DATA CAN NOT BE CHANGED.");
  EXPECT_EQ(std::get<core::Notice>(open_journal_voucher(conn(), vno)).text, "MONTH LOCKED. DATA CAN NOT BE CHANGED.");
  EXPECT_FALSE(delete_journal_line(conn(), vno, 1).ok);
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 1);
  expect_trial_balance();
}

TEST_F(JournalTest, EachSideListsTheOpenItemsItSettles) {
  const auto bill = open_item(900, kCustomer, "17", "1000", true, day(1, 5));
  open_item(902, kCustomer, "9", "100", true, day(11, 5));  // due the day after
  const auto credit = open_item(903, kCustomer, "C1", "40", false, day(1, 5));
  pqxx::work tx(conn());
  // A credit line brings down what the party owes, so bills_of(Side::Credit) lists debit items.
  // Bill 902 falls due on 11 May and is left out as of 10 May, which leaves one.
  auto debit_items = open_bills(tx, bills_of(Side::Credit), kCustomer, day(10, 5), false);
  ASSERT_EQ(debit_items.size(), 1u);
  EXPECT_EQ(debit_items[0].code, bill);
  auto credit_items = open_bills(tx, bills_of(Side::Debit), kCustomer, day(10, 5), false);
  ASSERT_EQ(credit_items.size(), 1u);
  EXPECT_EQ(credit_items[0].code, credit);
  EXPECT_EQ(credit_items[0].open, Money::from_rupees(40));
}

TEST_F(JournalTest, ListingSelectsTheRangeWithItsLastDayAndOneAccount) {
  const int vno = add(0, line(Side::Credit, kExpense, kBank, RefKind::OnAccount, "70")).vno;
  JournalLine late = line(Side::Credit, kIncome, kBank, RefKind::OnAccount, "30");
  late.vdate = day(20, 5);
  add(0, late);
  ASSERT_NE(vno, 0);
  // Account 0 means all accounts. The upper bound is the day after "To" with a plain less-than, so
  // 10 May becomes <date(...,5,11) and the whole of the last day is in.
  EXPECT_EQ(jv_listing_selection({0, day(1, 5), day(10, 5)}),
            "{daybok.v_type}='JV' and {daybok.vdate}>=date(" + std::to_string(day(1, 5).year()) +
                ",5,1) and {daybok.vdate}<date(" + std::to_string(day(1, 5).year()) + ",5,11)");
  EXPECT_EQ(jv_listing_title("01/05/26", "10/05/26"), "Journal Voucher Lisitng From 01/05/26 to 10/05/26");
  auto rows_of = [&](const JvListing& l) {
    // The two date texts only make up the heading, while the rows are chosen by the dates in the
    // listing. The apostrophe checks that such text reaches the heading unchanged.
    auto job = jv_listing_job(l, "01/05/26", "it's", "FIRM", PELM_REPORTS_DIR);
    pqxx::work tx(conn());
    auto data = job.fetch(tx);
    EXPECT_EQ(data.formulas.at("hd").text, "Journal Voucher Lisitng From 01/05/26 to it's");
    return data.rows.size();
  };
  EXPECT_EQ(rows_of({0, day(1, 5), day(10, 5)}), 1u);   // the "To" day is listed
  EXPECT_EQ(rows_of({0, day(1, 5), day(20, 5)}), 2u);
  // Only the line of 20 May touches this account, so one of the two rows is left.
  EXPECT_EQ(rows_of({kIncome, day(1, 5), day(20, 5)}), 1u);
  EXPECT_EQ(rows_of({0, day(20, 5), day(1, 5)}), 0u);   // From after To: empty
}

TEST_F(JournalTest, PrintShowsTheVoucherAloneOnTheContraLayout) {
  const int vno = add(0, line(Side::Credit, kExpense, kBank, RefKind::OnAccount, "70")).vno;
  ASSERT_TRUE(add(vno, line(Side::Debit, kIncome, kBank, RefKind::OnAccount, "30")).outcome.ok);
  // A second voucher that must stay off the print: the day book holds three lines, and the job may
  // fetch only the two of the voucher asked for.
  ASSERT_TRUE(add(0, line(Side::Credit, kIncome, kBank, RefKind::OnAccount, "5")).outcome.ok);
  pqxx::work tx(conn());
  const auto data = journal_print_job(vno, PELM_REPORTS_DIR).fetch(tx);
  EXPECT_EQ(data.definition.name, voucher_print_job(VoucherKind::Contra, vno, false, PELM_REPORTS_DIR).definition().name);
  EXPECT_EQ(data.rows.size(), 2u);
  // The listing's heading and firm formulas belong to the listing, not to a voucher.
  EXPECT_EQ(data.definition.formula("hd"), nullptr);
  EXPECT_EQ(data.definition.formula("co_name"), nullptr);
}

TEST_F(JournalTest, AnAccountThatNoLongerExistsIsRefusedNamingItAtItsBox) {
  // The fault: a line posted to an account deleted at another workstation
  // (or never made), and the trial balance was off by its amount.
  auto to_counter = add(0, line(Side::Credit, kCustomer, 99999, RefKind::OnAccount, "25"));
  ASSERT_FALSE(to_counter.outcome.ok);
  EXPECT_NE(to_counter.outcome.notice->text.indexOf("ACCOUNT CODE 99999 DOES NOT EXIST"), -1)
      << to_counter.outcome.notice->text.toStdString();
  EXPECT_EQ(to_counter.outcome.notice->focus, "combo_cash");
  auto to_party = add(0, line(Side::Debit, 99998, kIncome, RefKind::OnAccount, "25"));
  ASSERT_FALSE(to_party.outcome.ok);
  EXPECT_NE(to_party.outcome.notice->text.indexOf("99998"), -1);
  EXPECT_EQ(to_party.outcome.notice->focus, "combo_accounts");
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  // VNO comes from a sequence: the refused lines may have used numbers up,
  // but nothing carries them.
  EXPECT_EQ(value("select count(*) from outstandings"), 0);
}

}  // namespace
}  // namespace pelm::vouchers::journal
