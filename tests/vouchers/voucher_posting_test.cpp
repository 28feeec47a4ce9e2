// Voucher lines as they reach the books: each kind's day-book row and its
// open-item effect, the number taken by the first line only, line numbers
// that stay unique after a delete, AUTO ADJUST with money left over, two
// advances of one voucher settled apart, a locked month refused by the
// operation itself, a clerk's line posted by his voucher window's right
// alone. The trial-balance identity holds after every case.
#include <gtest/gtest.h>

#include <map>

#include "account_reports/ledgers/ledger_lines.h"
#include "support/second_user.h"
#include "vouchers/ledger_panel.h"
#include "vouchers/voucher_editing.h"
#include "voucher_fixture.h"

namespace pelm::vouchers::test {
namespace {

class VoucherPostingTest : public VoucherBook {};

TEST_F(VoucherPostingTest, EachKindPostsItsRowAndItsOpenItem) {
  struct Case {
    const char* name;
    VoucherLine l;
    const char* row;          // what the day book holds for it
    const char* item_amount;  // its outstandings row: "dr/cr", or "" for none
  };
  const std::vector<Case> cases = {
      {"receipt against a bill", line(VoucherKind::Receipt, kCustomer, kBank, RefKind::AgainstRef, "250", bill600),
       "201>501 250.00", "0.00/250.00"},
      {"receipt advance", line(VoucherKind::Receipt, kCustomer, kCash, RefKind::Advance, "100"), "1>501 100.00",
       "0.00/100.00"},
      {"receipt on account", line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "75.50"),
       "1>501 75.50", ""},
      {"payment against a purchase", line(VoucherKind::Payment, kSupplier, kBank, RefKind::AgainstRef, "400", purchase),
       "601>201 400.00", "400.00/0.00"},
      {"payment advance", line(VoucherKind::Payment, kSupplier, kCash, RefKind::Advance, "50"), "601>1 50.00",
       "50.00/0.00"},
      {"contra cash to bank", line(VoucherKind::Contra, kCash, kBank, RefKind::OnAccount, "1000"), "201>1 1000.00",
       ""},
      {"credit note against a bill", line(VoucherKind::CreditNote, kCustomer, kExpense, RefKind::AgainstRef, "20",
                                          bill700),
       "301>501 20.00", "0.00/20.00"},
      {"debit note advance", line(VoucherKind::DebitNote, kSupplier, kExpense, RefKind::Advance, "30"),
       "601>301 30.00", "30.00/0.00"},
  };
  for (const auto& c : cases) {
    const auto a = add(c.l);
    const std::string v_type = rules_of(c.l.kind).v_type;
    EXPECT_EQ(rows(a.vno, v_type.c_str()).substr(0, std::string(c.row).size()), c.row) << c.name;
    if (*c.item_amount) {
      ASSERT_GT(a.item_code, 0) << c.name;
      EXPECT_EQ(value_of<std::string>("select dr_amt || '/' || cr_amt from outstandings where code = $1", a.item_code),
                c.item_amount)
          << c.name;
    } else {
      EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1", a.vno), 0) << c.name;
    }
    EXPECT_TRUE(pelm::test::ledger_identity_faults(conn()).empty()) << c.name;
  }
  EXPECT_EQ(open_of(bill600), "350.00");
  EXPECT_EQ(open_of(bill700), "680.00");
  EXPECT_EQ(open_of(purchase), "500.00");
  EXPECT_EQ(value<std::string>("select dn_act::text from outstandings where v_type = 'DN'"), "601");
  EXPECT_EQ(value<std::string>("select clos_bal::text from ledger_acts where code = 501"), "-445.50");
}

// A receipt that settled bill 7 showed "0" as its B/R No in the ledger: a
// receipt without a receipt number of its own is known by the bill it
// settled; one with a number keeps it.
TEST_F(VoucherPostingTest, TheLedgerNamesTheBillAReceiptSettled) {
  auto settling = line(VoucherKind::Receipt, kCustomer, kBank, RefKind::AgainstRef, "250", bill600);
  settling.reference = "7";
  const int settled = add(settling).vno;
  auto numbered = line(VoucherKind::Receipt, kCustomer, kBank, RefKind::AgainstRef, "100", bill700);
  numbered.reference = "8";
  numbered.rec_no = "15";
  const int with_number = add(numbered).vno;
  const int on_account = add(line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "75")).vno;

  pqxx::work tx(conn());
  const ledgers::Ledger l = ledgers::build_ledger(tx, {.account = kCustomer, .period = {year.first, year.last}});
  std::map<int, std::string> refs;
  for (const auto& shown : l.lines) refs[shown.vno] = shown.reference().toStdString();
  EXPECT_EQ(refs[settled], "7");
  EXPECT_EQ(refs[with_number], "15");
  EXPECT_EQ(refs[on_account], "ON ACCOUNT");
  // The receipt window's ledger panel shows them alike under "B. No".
  std::map<int, std::string> panel;
  for (const auto& row : ledger_panel(tx, kCustomer, LedgerBook::Accounted, year.first).rows)
    panel[row.vno] = row.bill_no.toStdString();
  EXPECT_EQ(panel, refs);
}

TEST_F(VoucherPostingTest, OnlyTheFirstLineTakesTheNumberAndLineNumbersStayUnique) {
  const long next = value("select vno from sequences");
  auto l = line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "10");
  const auto first = add(l);
  EXPECT_EQ(first.vno, next);
  EXPECT_EQ(value("select vno from sequences"), next + 1);
  l.vno = first.vno;
  add(l);
  add(l);
  EXPECT_EQ(value("select vno from sequences"), next + 1) << "later lines leave the counter alone";
  // Fault mended: after line 2 is deleted a new line must not reuse a live number.
  ASSERT_TRUE(std::holds_alternative<DeletedLine>(delete_line(conn(), VoucherKind::Receipt, first.vno, 2)));
  const auto fourth = add(l);
  EXPECT_EQ(fourth.sl_no, 4);
  EXPECT_EQ(value_of<long>("select count(distinct sl_no) from daybok where vno = $1", first.vno), 3);
}

TEST_F(VoucherPostingTest, AutoAdjustSettlesOldestFirstAndKeepsWhatIsLeft) {
  auto base = line(VoucherKind::Receipt, kCustomer, kBank, RefKind::AgainstRef, "0");
  base.chq_no = "C-77";
  base.chq_dt = QDate(2026, 6, 9);
  pqxx::work tx(conn());
  auto bills = open_bills(tx, VoucherKind::Receipt, kCustomer, base.vdate, false);
  tx.commit();
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].code, bill600) << "oldest bill first";

  // Fault mended: 1500 over 600 + 700 left 200 posted nowhere and told no one.
  auto r = auto_adjust(conn(), base, bills, rs("1500"));
  EXPECT_FALSE(r.notice);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.amounts[0], rs("600"));
  EXPECT_EQ(r.amounts[1], rs("700"));
  EXPECT_EQ(r.left, rs("200"));
  EXPECT_EQ(r.lines[0].vno, r.lines[1].vno);
  EXPECT_EQ(rows(r.lines[0].vno, "RV"), "201>501 600.00 #1 7; 201>501 700.00 #2 8; ");
  EXPECT_EQ(value_of<std::string>("select string_agg(chqno, ',') from daybok where vno = $1", r.lines[0].vno),
            "C-77,C-77");
  EXPECT_EQ(open_of(bill600), "0.00");
  EXPECT_EQ(open_of(bill700), "0.00");
}

TEST_F(VoucherPostingTest, AutoAdjustStopsInsideABill) {
  pqxx::work tx(conn());
  auto bills = open_bills(tx, VoucherKind::Receipt, kCustomer, QDate(2026, 6, 10), false);
  tx.commit();
  auto r = auto_adjust(conn(), line(VoucherKind::Receipt, kCustomer, kCash, RefKind::AgainstRef, "0"), bills,
                       rs("1000"));
  EXPECT_EQ(r.left, Money());
  ASSERT_EQ(r.amounts.size(), 2u);
  EXPECT_EQ(r.amounts[1], rs("400"));
  EXPECT_EQ(open_of(bill700), "300.00");
}

TEST_F(VoucherPostingTest, TwoAdvancesOfOneVoucherThenOneSettlement) {
  // Fault mended: settling by voucher number lowered both advances.
  auto adv = line(VoucherKind::Payment, kSupplier, kCash, RefKind::Advance, "500");
  const auto first = add(adv);
  adv.vno = first.vno;
  adv.amount = rs("300");
  const auto second = add(adv);
  // Advances paid to a supplier are what he owes (receivables): a credit note settles one.
  auto cn = line(VoucherKind::CreditNote, kSupplier, kExpense, RefKind::AgainstRef, "300", second.item_code);
  cn.vdate = QDate(2026, 8, 1);
  add(cn);
  EXPECT_EQ(open_of(first.item_code), "500.00");
  EXPECT_EQ(open_of(second.item_code), "0.00");
}

TEST_F(VoucherPostingTest, ALineMayNotSettleMoreThanIsOpenEvenWhenTheWindowLetItThrough) {
  add(line(VoucherKind::Receipt, kCustomer, kCash, RefKind::AgainstRef, "500", bill600));
  const long before = value("select count(*) from daybok");
  const long counter = value("select vno from sequences");
  auto r = add_line(conn(), line(VoucherKind::Receipt, kCustomer, kCash, RefKind::AgainstRef, "200", bill600));
  ASSERT_TRUE(std::holds_alternative<core::Notice>(r));
  EXPECT_EQ(std::get<core::Notice>(r).focus, "txt_rec_amt");
  EXPECT_EQ(value("select count(*) from daybok"), before) << "nothing of the refused line is left";
  // VNO comes from a sequence: the refused line may have used one up, but
  // no row carries it.
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno >= $1", counter), 0);
  EXPECT_EQ(open_of(bill600), "100.00");
}

TEST_F(VoucherPostingTest, ALockedMonthIsRefusedByTheOperation) {
  exec("insert into datalock (month) values (6)");
  const long counter = value("select vno from sequences");
  auto r = add_line(conn(), line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "10"));
  ASSERT_TRUE(std::holds_alternative<core::Notice>(r));
  EXPECT_EQ(std::get<core::Notice>(r).text, kMonthLockedText);
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  EXPECT_EQ(value("select vno from sequences"), counter);
}

// A clerk's line is posted by the right of the voucher's own window (or the
// modification right, on a saved voucher) and by no other: one who holds
// Sale Invoice alone posts no receipt or payment, told in the program's
// words, and leaves nothing behind; one who holds the window's right posts
// it, and in a locked month meets the month lock as the administrator does.
TEST_F(VoucherPostingTest, AClerksLineIsPostedByItsVoucherWindowsRightAlone) {
  struct Case {
    VoucherKind kind;
    const char* right;
    std::int32_t party, counter;
  };
  const Case cases[] = {{VoucherKind::Receipt, "mmul_rv", kCustomer, kCash},
                        {VoucherKind::Payment, "mmul_pv", kSupplier, kBank},
                        {VoucherKind::Contra, "mmul_ce", kCash, kBank},
                        {VoucherKind::CreditNote, "mmul_cn", kCustomer, kExpense},
                        {VoucherKind::DebitNote, "mmul_dn", kSupplier, kExpense}};
  pelm::test::SecondUser clerk_user(conn(), file);
  auto clerk = clerk_user.connect();
  for (const Case& c : cases) {
    const std::string v_type = rules_of(c.kind).v_type;
    SCOPED_TRACE(v_type);
    const auto l = line(c.kind, c.party, c.counter, RefKind::Advance, "10");
    const long rows_before = value("select count(*) from daybok");
    const long items_before = value("select count(*) from outstandings");

    clerk_user.forbid_all();
    clerk_user.allow({"stkoutmm", "mnu_sale"});
    auto refused = add_line(*clerk, l);
    ASSERT_TRUE(std::holds_alternative<core::Notice>(refused));
    EXPECT_EQ(std::get<core::Notice>(refused).title, core::kNotAllowedTitle);
    EXPECT_EQ(std::get<core::Notice>(refused).text, db::kNotAllowedText);
    EXPECT_EQ(value("select count(*) from daybok"), rows_before);
    EXPECT_EQ(value("select count(*) from outstandings"), items_before);

    clerk_user.allow({"mdaybok", c.right});
    auto posted = add_line(*clerk, l);
    ASSERT_TRUE(std::holds_alternative<AddedLine>(posted)) << std::get<core::Notice>(posted).details.toStdString();
    const auto first = std::get<AddedLine>(posted);
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", first.vno), 1);
    EXPECT_GT(first.item_code, 0);

    // A second line of his voucher, by the same right.
    auto second = l;
    second.vno = first.vno;
    ASSERT_TRUE(std::holds_alternative<AddedLine>(add_line(*clerk, second)));
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", first.vno), 2);

    // The month locked: the administrator's own words.
    exec("insert into datalock (month) values (6)");
    auto locked = add_line(*clerk, l);
    exec("delete from datalock");
    ASSERT_TRUE(std::holds_alternative<core::Notice>(locked));
    EXPECT_EQ(std::get<core::Notice>(locked).text, kMonthLockedText);
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", first.vno), 2);
  }
}

}  // namespace
}  // namespace pelm::vouchers::test
