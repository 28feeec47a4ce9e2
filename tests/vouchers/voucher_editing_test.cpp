// Saved vouchers: reopening, deleting a line and re-dating, each checked by
// the operation itself for the right "Voucher Modification" and the month
// lock; a delete gives back what the line settled and refuses an advance
// that another voucher settles; stock credit notes stay out of the account
// credit-note window.
#include <gtest/gtest.h>

#include "support/second_user.h"
#include "vouchers/voucher_editing.h"
#include "voucher_fixture.h"

namespace pelm::vouchers::test {
namespace {

// Exercises three operations on vouchers posted through the fixture, looking at both the returned
// value and the tables. open_voucher and delete_line return a variant holding either the result or
// a core::Notice; redate_voucher returns an optional notice, and an empty one means the move was
// made. Several tests start from receipt(), whose first line takes 250 off a bill of 600 and
// leaves 350 open.
class VoucherEditingTest : public VoucherBook {
 protected:
  // A receipt of two lines: 250 against bill 7, then 100 on account.
  std::int32_t receipt() {
    auto l = line(VoucherKind::Receipt, kCustomer, kBank, RefKind::AgainstRef, "250", bill600);
    const auto a = add(l);
    auto second = line(VoucherKind::Receipt, kCustomer, kBank, RefKind::OnAccount, "100");
    // Passing on the first line's number puts both lines under one voucher, as serial numbers 1
    // and 2.
    second.vno = a.vno;
    add(second);
    return a.vno;
  }
};

TEST_F(VoucherEditingTest, ReopenShowsTheLinesWithTheirParty) {
  const auto vno = receipt();
  auto r = open_voucher(conn(), VoucherKind::Receipt, vno);
  ASSERT_TRUE(std::holds_alternative<SavedVoucher>(r));
  const auto& v = std::get<SavedVoucher>(r);
  ASSERT_EQ(v.lines.size(), 2u);
  EXPECT_EQ(v.party(), kCustomer);
  EXPECT_EQ(v.lines[0].counter(VoucherKind::Receipt), kBank);
  EXPECT_EQ(v.lines[0].payact_name, "MEDICO STORES");
  // item_code ties a line to an outstandings row: the line against the bill has one, the
  // on-account line has none and reads 0.
  EXPECT_GT(v.lines[0].item_code, 0);
  EXPECT_EQ(v.lines[1].item_code, 0);
  EXPECT_EQ(v.total(), rs("350"));
  EXPECT_EQ(v.vdate, QDate(2026, 6, 10));
  auto other = open_voucher(conn(), VoucherKind::Payment, vno);
  ASSERT_TRUE(std::holds_alternative<core::Notice>(other));
  EXPECT_EQ(std::get<core::Notice>(other).text, kNoVoucherText) << "a number of another kind is no voucher here";
}

TEST_F(VoucherEditingTest, DeletingALineGivesBackWhatItSettled) {
  const auto vno = receipt();
  EXPECT_EQ(open_of(bill600), "350.00");
  auto r = delete_line(conn(), VoucherKind::Receipt, vno, 1);
  ASSERT_TRUE(std::holds_alternative<DeletedLine>(r));
  EXPECT_EQ(std::get<DeletedLine>(r).lines_left, 1);
  EXPECT_EQ(std::get<DeletedLine>(r).line.amount, rs("250"));
  EXPECT_EQ(open_of(bill600), "600.00");
  EXPECT_EQ(rows(vno, "RV"), "201>501 100.00 #2 ON ACCOUNT; ");
  r = delete_line(conn(), VoucherKind::Receipt, vno, 2);
  EXPECT_EQ(std::get<DeletedLine>(r).lines_left, 0);
}

TEST_F(VoucherEditingTest, AnAdvanceSettledElsewhereIsNotDeleted) {
  const auto adv = add(line(VoucherKind::Receipt, kCustomer, kCash, RefKind::Advance, "100"));
  // Only 40 of the 100 is settled, yet that is enough to refuse the whole delete.
  add(line(VoucherKind::DebitNote, kCustomer, kExpense, RefKind::AgainstRef, "40", adv.item_code));
  auto r = delete_line(conn(), VoucherKind::Receipt, adv.vno, adv.sl_no);
  ASSERT_TRUE(std::holds_alternative<core::Notice>(r));
  EXPECT_EQ(std::get<core::Notice>(r).text, "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.");
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", adv.vno), 1) << "nothing went";
}

TEST_F(VoucherEditingTest, RedatingMovesEveryRowOnlyToADateInsideTheYear) {
  const auto vno = receipt();
  EXPECT_EQ(redate_voucher(conn(), VoucherKind::Receipt, vno, QDate(2027, 4, 1), year)->text, "INVALID DATE");
  EXPECT_FALSE(redate_voucher(conn(), VoucherKind::Receipt, vno, QDate(2026, 6, 12), year));
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and vdate = '2026-06-12'", vno), 2);
  // One row, not two: only the line against the bill has an outstandings entry, and its bill_dt
  // moves with the voucher.
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1 and bill_dt = '2026-06-12'", vno), 1);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vdate = '2026-06-12'"), 2) << "other vouchers stay";
}

TEST_F(VoucherEditingTest, LockedMonthRefusesReopenDeleteAndRedate) {
  const auto vno = receipt();
  exec("insert into datalock (month) values (6)");
  EXPECT_EQ(std::get<core::Notice>(open_voucher(conn(), VoucherKind::Receipt, vno)).text, kMonthLockedText);
  EXPECT_EQ(std::get<core::Notice>(delete_line(conn(), VoucherKind::Receipt, vno, 1)).text, kMonthLockedText);
  // The target month July is open here; the refusal comes from June, where the voucher stands. The
  // lock is then switched to July with June free, so each end of the move is tested alone.
  EXPECT_EQ(redate_voucher(conn(), VoucherKind::Receipt, vno, QDate(2026, 7, 1), year)->text, kMonthLockedText);
  exec("delete from datalock; insert into datalock (month) values (7)");
  EXPECT_EQ(redate_voucher(conn(), VoucherKind::Receipt, vno, QDate(2026, 7, 1), year)->text, kMonthLockedText)
      << "nor into a locked month";
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and vdate = '2026-06-10'", vno), 2);
  EXPECT_EQ(open_of(bill600), "350.00");
}

TEST_F(VoucherEditingTest, AClerkWithoutVoucherModificationChangesNothing) {
  const auto vno = receipt();
  pelm::test::SecondUser clerk_user(conn(), file);
  {
    auto clerk = clerk_user.connect();
    EXPECT_EQ(std::get<core::Notice>(open_voucher(*clerk, VoucherKind::Receipt, vno)).title,
              "Pelm : PERMISSION DENIED.");
    EXPECT_TRUE(std::holds_alternative<core::Notice>(delete_line(*clerk, VoucherKind::Receipt, vno, 1)));
    EXPECT_TRUE(redate_voucher(*clerk, VoucherKind::Receipt, vno, QDate(2026, 6, 11), year).has_value());
    EXPECT_EQ(open_of(bill600), "350.00");
    // The right is granted while the clerk's connection stays open, and that same connection then
    // succeeds, so the right is looked up when the operation is called, not once at connect.
    clerk_user.allow({"mnu_sec_op", kVoucherModificationItem});
    auto allowed = open_voucher(*clerk, VoucherKind::Receipt, vno);
    // GoogleTest evaluates the streamed text only when the expectation fails, so
    // std::get<core::Notice> is not reached, and does not throw, while the variant holds a
    // SavedVoucher.
    EXPECT_TRUE(std::holds_alternative<SavedVoucher>(allowed))
        << std::get<core::Notice>(allowed).text.toStdString() << std::get<core::Notice>(allowed).details.toStdString();
  }
}

TEST_F(VoucherEditingTest, StockCreditNotesStayOutOfTheAccountNoteWindow) {
  // A stock credit note's rows name the customer in cn_act.
  exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, cn_act) "
              "values (90, '2026-06-01', 2, $1, 500, 'CN', $1)",
              kCustomer);
  // The row has the v_type 'CN' and the number asked for, so neither tells it from an account
  // credit note; the filled cn_act does, for reopening and deleting alike.
  auto r = open_voucher(conn(), VoucherKind::CreditNote, 90);
  ASSERT_TRUE(std::holds_alternative<core::Notice>(r));
  EXPECT_EQ(std::get<core::Notice>(r).text, kStockCreditNoteText);
  EXPECT_TRUE(std::holds_alternative<core::Notice>(delete_line(conn(), VoucherKind::CreditNote, 90, 0)));
  EXPECT_EQ(value("select count(*) from daybok where vno = 90"), 1);
}

}  // namespace
}  // namespace pelm::vouchers::test
