// Purchase-return notes with VAT break-up against the real server: each
// box its own day-book row, rewritten in place on a recalled note, the open
// item always equal to the rows, negatives refused but in the rounding,
// deletion only with the right.
#include <gtest/gtest.h>

#include "support/second_user.h"
#include "vouchers/journal/voucher_book.h"
#include "vouchers/purchase_return/purchase_return_ops.h"

namespace pelm::vouchers::purchase_return {
namespace {

// Runs notes through save, recall, change and delete on a real data file and reads the tables back
// after each step. A test fills boxes with note() and set(), save() passes the book's financial
// year along, and recall() brings the stored note back with its row codes, so that saving it again
// updates the same rows. The outstandings item is held equal to the net of the daybok rows after
// each successful save that is checked. The refusal cases share one data file and count its rows
// once at the end.
class PurchaseReturnTest : public test::VoucherBook {
 protected:
  // Every box starts at "0", so a test sets just the boxes it wants rows for. The due date, 30
  // June, differs from the note's date, 12 June, so a test can tell which of them was stored. The
  // narration has outer spaces so that trimming shows.
  ReturnNote note(RefKind kind = RefKind::OnAccount) const {
    ReturnNote n;
    n.date = day(12, 6);
    n.supplier = kSupplier;
    n.kind = kind;
    n.reference = kind == RefKind::Advance ? "ADVANCE" : "ON ACCOUNT";
    n.due = day(30, 6);
    for (auto& a : n.amounts) a = "0";
    n.note_no = "DN/7";
    n.narration = "  damaged strips ";
    return n;
  }
  void set(ReturnNote& n, Box b, const QString& amount) { n.amounts[index_of(b)] = amount; }
  SaveOutcome save(const ReturnNote& n) { return save_purchase_return(conn(), n, fy_start(), fy_end()); }
  // The transaction is never committed, since it only reads. A failed recall is reported but does
  // not stop the test: it goes on with a blank note.
  ReturnNote recall(int vno) {
    pqxx::work tx(conn());
    auto n = recall_purchase_return(tx, vno);
    EXPECT_TRUE(n);
    return n ? *n : ReturnNote{};
  }
  // The condition is joined into the SQL text and only vno is bound, so pass fixed text that picks
  // one row of the note.
  int code_of(int vno, const char* where) {
    return static_cast<int>(value_of("select code from daybok where vno = $1 and " + std::string(where), vno));
  }
  // The note's rows, netted on the supplier, equal its open item.
  void expect_open_item_equals_rows(int vno, Money total) {
    // dn_act holds the supplier: a row that debits him adds and a row that credits him subtracts.
    // Rows of 100 and 4 debiting him and one of 10 crediting him net to 94. With no rows the sum
    // is 0 instead of null.
    const Money net = money_of(
        "select coalesce(sum(case when recact = dn_act then amount else -amount end), 0) from daybok where vno = $1",
        vno);
    EXPECT_EQ(net, total);
    EXPECT_EQ(money_of("select ori_dr_amt from outstandings where vno = $1", vno), total);
    expect_trial_balance();
  }
};

TEST_F(PurchaseReturnTest, TotalIsTheBoxesLessDeductionsPlusAdditions) {
  ReturnNote n = note();
  set(n, Box::PurLow, "100");
  set(n, Box::VatLow, "4");
  set(n, Box::Round, "0.50");
  set(n, Box::Deductions, "10");
  set(n, Box::Additions, "2");
  // 100 + 4 + 0.50 - 10 + 2 = 96.50. With the rounding at -0.50 it falls by a whole rupee, to
  // 95.50.
  EXPECT_EQ(note_total(n.amounts), Money::from_paise(9650));
  set(n, Box::Round, "-0.50");
  EXPECT_EQ(note_total(n.amounts), Money::from_paise(9550));
  set(n, Box::Cst, "abc");
  // One unreadable box leaves note_total without a value, while shown_total passes over it and
  // still gives 95.50.
  EXPECT_FALSE(note_total(n.amounts));
  EXPECT_EQ(shown_total(n.amounts), Money::from_paise(9550));
}

TEST_F(PurchaseReturnTest, SavedRecalledChangedAndDeletedWithTheOpenItemEqualToItsRows) {
  const auto bill = open_item(700, kSupplier, "P-44", "5000", false, day(1, 6));
  ReturnNote n = note(RefKind::AgstRef);
  n.reference = "P-44";
  n.settled_vno = 700;
  n.settled_code = bill;
  set(n, Box::PurLow, "1000");
  set(n, Box::VatLow, "40");
  set(n, Box::PurHigh, "200");
  set(n, Box::Round, "0.30");
  set(n, Box::Deductions, "30");
  set(n, Box::Additions, "50");
  // The MRP figure is information on a row and no part of the total: 1500 appears nowhere in the
  // 1260.30 below.
  n.mrp_low = "1500";
  n.deduction_account = kIncome;
  n.addition_account = kExpense;
  // Read before the save, because the note takes the counter's current value as its number.
  const long number = value("select vno from sequences");
  auto saved = save(n);
  ASSERT_TRUE(saved.outcome.ok);
  const int vno = saved.vno;
  EXPECT_EQ(vno, number);
  // Six boxes were filled, so six rows; a box left at "0" writes none.
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1 and v_type = 'DN' and vat_dn = 1 and dn_act = $2",
                     vno, kSupplier),
            6);
  // Against a bill, the rows' due date is the note's own date, not the 30 June that note() put in.
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1 and pur_bill_no = 'DN/7' "
                     "and narration = 'damaged strips' and vdate = due_dt",
                     vno),
            6);
  EXPECT_EQ(money_of("select mrp_tot_4 from daybok where vno = $1 and payact = 16", vno), Money::from_rupees(1500));
  EXPECT_EQ(value_of("select recact from daybok where vno = $1 and payact = 23", vno), kSupplier);
  // A deduction turns the sides round: the supplier is credited and the chosen account debited. An
  // addition, like the purchase boxes, debits him.
  EXPECT_EQ(value_of("select recact from daybok where vno = $1 and payact = $2", vno, kSupplier), kIncome);
  EXPECT_EQ(value_of("select recact from daybok where vno = $1 and payact = $2", vno, kExpense), kSupplier);
  // 1000 + 40 + 200 + 0.30 - 30 + 50 settles the supplier's bill.
  const Money total = Money::from_paise(126030);
  expect_open_item_equals_rows(vno, total);
  EXPECT_EQ(value_of("select adj_no from outstandings where vno = $1", vno), 700);
  // The bill's open amount drops to 5000 - 1260.30 = 3739.70.
  EXPECT_EQ(money("select cr_amt from outstandings where vno = 700 and adj_no = 0"),
            Money::from_rupees(5000) - total);

  // Recall: the boxes, their rows, the narration and the reference come back.
  ReturnNote back = recall(vno);
  EXPECT_EQ(back.supplier, kSupplier);
  EXPECT_EQ(back.date, day(12, 6));
  EXPECT_EQ(back.narration, "damaged strips");
  EXPECT_EQ(back.kind, RefKind::AgstRef);
  EXPECT_EQ(back.reference, "P-44");
  EXPECT_EQ(back.settled_vno, 700);
  EXPECT_EQ(back.settled_code, bill);
  // Amounts come back with two decimals, so "1000" typed returns as "1000.00".
  EXPECT_EQ(back.amounts[index_of(Box::PurLow)], "1000.00");
  EXPECT_EQ(back.amounts[index_of(Box::Round)], "0.30");
  EXPECT_EQ(back.amounts[index_of(Box::Deductions)], "30.00");
  EXPECT_EQ(back.deduction_account, kIncome);
  EXPECT_EQ(back.addition_account, kExpense);
  EXPECT_EQ(back.mrp_low, "1500.00");
  EXPECT_EQ(back.note_no, "DN/7");
  EXPECT_EQ(note_total(back.amounts), total);

  // Saved again at once: nothing changes.
  const int round_code = code_of(vno, "payact = 23");
  // Row codes are kept from before the next saves: an equal code afterwards shows that the row was
  // updated, not deleted and inserted anew.
  const int pur_code = code_of(vno, "payact = 16");
  ASSERT_TRUE(save(back).outcome.ok);
  expect_open_item_equals_rows(vno, total);
  EXPECT_EQ(code_of(vno, "payact = 16"), pur_code);

  // Changed: the input VAT goes, the rounding turns negative in its own row.
  set(back, Box::VatLow, "0");
  set(back, Box::Round, "-0.20");
  ASSERT_TRUE(save(back).outcome.ok);
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1 and payact = 20", vno), 0);
  // When the rounding changes sign, account 23 moves from payact to recact in the same row. The
  // amount is stored as 0.20, without the sign, because the book allows no row of zero or less.
  EXPECT_EQ(code_of(vno, "recact = 23"), round_code);
  EXPECT_EQ(money_of("select amount from daybok where code = $1", round_code), Money::from_paise(20));
  EXPECT_EQ(code_of(vno, "payact = 16"), pur_code);
  // 1000 + 200 - 0.20 - 30 + 50 = 1219.80.
  expect_open_item_equals_rows(vno, Money::from_paise(121980));
  EXPECT_EQ(value_of("select count(*) from outstandings where vno = $1", vno), 1);
  ReturnNote again = recall(vno);
  // The sign is not in the stored amount; recall has to restore it from the side on which account
  // 23 stands.
  EXPECT_EQ(again.amounts[index_of(Box::Round)], "-0.20");
  EXPECT_EQ(again.codes[index_of(Box::Round)], round_code);

  ASSERT_TRUE(delete_purchase_return(conn(), vno).ok);
  EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 0);
  EXPECT_EQ(value_of("select count(*) from outstandings where vno = $1", vno), 0);
  // Deleting the note gives the bill back its full 5000.
  EXPECT_EQ(money("select cr_amt from outstandings where vno = 700"), Money::from_rupees(5000));
  expect_trial_balance();
}

TEST_F(PurchaseReturnTest, NegativesAreRefusedInEveryBoxButTheRoundingAndNothingIsWritten) {
  const long number = value("select vno from sequences");
  for (int i = 0; i < kBoxCount; ++i) {
    if (takes_negative(static_cast<Box>(i))) continue;
    ReturnNote n = note();
    set(n, Box::PurLow, "100");
    // For boxes other than PurLow the 100 keeps the total above zero, so the negative box itself
    // has to cause the refusal. kBoxNames must stay in the order of Box, as the focus is looked up
    // by the same index.
    n.amounts[i] = "-1";
    auto done = save(n);
    EXPECT_FALSE(done.outcome.ok) << kBoxNames[i];
    EXPECT_EQ(done.outcome.notice->focus, kBoxNames[i]);
  }
  // Additions go with combo_rtn_debit and deductions with combo_rtn_credit; an amount without its
  // account sends the focus to that list.
  ReturnNote n = note();
  set(n, Box::Additions, "5");
  EXPECT_EQ(save(n).outcome.notice->focus, "combo_rtn_debit");
  n = note();
  set(n, Box::Deductions, "5");
  EXPECT_EQ(save(n).outcome.notice->focus, "combo_rtn_credit");
  n = note();
  n.date = fy_end().addDays(1);
  EXPECT_EQ(save(n).outcome.notice->text, "INVALID DATE");
  // A note against a reference with no bill picked is refused at the bill list.
  n = note(RefKind::AgstRef);
  EXPECT_EQ(save(n).outcome.notice->focus, "combo_bills");
  n = note(RefKind::Advance);
  n.due = n.date.addDays(-1);
  EXPECT_EQ(save(n).outcome.notice->focus, "tex1");
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  // An unchanged counter shows that no refused save used up a number.
  EXPECT_EQ(value("select vno from sequences"), number);
}

TEST_F(PurchaseReturnTest, AdvanceSavedTwiceKeepsOneOpenItemAndTheSupplierIsFoundWhateverTheFirstRow) {
  ReturnNote n = note(RefKind::Advance);
  set(n, Box::Round, "-0.40");  // the only row credits the supplier
  set(n, Box::Exempt, "10");
  // 10 - 0.40 = 9.60 is what the item must show after all three saves.
  const int vno = save(n).vno;
  ASSERT_NE(vno, 0);
  ReturnNote back = recall(vno);
  EXPECT_EQ(back.supplier, kSupplier);
  EXPECT_EQ(back.kind, RefKind::Advance);
  // Unlike a note against a bill, an advance keeps its own due date.
  EXPECT_EQ(back.due, day(30, 6));
  ASSERT_TRUE(save(back).outcome.ok);
  ASSERT_TRUE(save(recall(vno)).outcome.ok);
  EXPECT_EQ(value_of("select count(*) from outstandings where vno = $1 and adj_no = 0 and bill_no = 'ADVANCE'", vno),
            1);
  expect_open_item_equals_rows(vno, Money::from_paise(960));
}

TEST_F(PurchaseReturnTest, DeleteNeedsTheRightAndANoteOfItsOwnKind) {
  const int vno = save([&] {
                    ReturnNote n = note();
                    set(n, Box::NonVat, "25");
                    return n;
                  }())
                      .vno;
  // This row has type DN but none of the VAT note's marks (vat_dn, dn_act), so the type alone must
  // not be enough to delete it.
  exec_params("insert into daybok (vno, v_type, recact, payact, amount) values (9999, 'DN', 101, 103, 5)");
  auto other = delete_purchase_return(conn(), 9999);
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.notice->text, "NO VOUCHER FOUND");
  EXPECT_EQ(value("select count(*) from daybok where vno = 9999"), 1);

  pelm::test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mdaybok", "mnu_dr_vat"});
  {
    auto clerk = clerk_user.connect();
    auto refused = delete_purchase_return(*clerk, vno);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.notice->text, "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.");
    EXPECT_EQ(value_of("select count(*) from daybok where vno = $1", vno), 1);
    // The new rights must count at the next delete on the connection that is already open.
    clerk_user.allow({"mnu_sec_op", "mnu_vouc_mod"});
    EXPECT_TRUE(delete_purchase_return(*clerk, vno).ok);
  }
}

}  // namespace
}  // namespace pelm::vouchers::purchase_return
