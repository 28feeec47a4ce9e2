// The credit-note windows through their controls: a note entered and saved
// as a user would (customer, product pick from the third letter, the line,
// ADD into stock, totals, SAVE posting the note); MODIFY changing the line
// recalled with Enter, not the last one; a VAT class outside the regime
// refused; the agent window's stock types; closing refused while lines are
// held, a reopened note's included, unless its month was locked while it
// was open; a note taken up by an invoice reopening read-only.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "credit_notes/credit_note_give_back.h"
#include "credit_notes/credit_note_window.h"
#include "credit_note_window_fixture.h"

namespace pelm::credit_notes {
namespace {

// Does nothing unless PELM_SCREENSHOTS names a directory, so an ordinary run writes no files. The
// result of the save is not checked, so a picture that cannot be written fails no test.
void snapshot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w.resize(1024, 768);
  // Lets the resize and any pending layout and paint events run first, so the picture shows the
  // window at its new size.
  QApplication::processEvents();
  w.grab().save(QDir(dir).filePath(name + ".png"));
}

class CreditNoteWindowTest : public CreditNoteWindowFixture {};

TEST_F(CreditNoteWindowTest, ANoteEnteredAndSavedAsAUserWould) {
  // Fixes the next voucher and credit note numbers, so the checks after SAVE can look for exactly
  // 12 and 5.
  exec("update sequences set vno = 12, credit_note_no = 5");
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  EXPECT_EQ(at<QLabel>(w, "Label20")->text(), "CREDIT NOTE ENTRY");
  EXPECT_EQ(at<QTableWidget>(w, "g1")->columnCount(), 35);
  choose_customer(w);
  // Two letters must not open the product list g yet; fill_line below then picks with three.
  type(w, "txt_product", "PA");
  EXPECT_FALSE(at<QTableWidget>(w, "g")->isVisible());
  fill_line(w, "PAR", "10", "20", "4");
  at<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  // The lot's code is read from the grid row, which ties the line on screen to the inventory row
  // that ADD wrote.
  const long lot = at<QTableWidget>(w, "g1")->item(0, kInvCode)->text().toLong();
  // Two columns are checked in one number: 10 units x 10 + unsaved 3 = 103. The lot is in stock at
  // once, but marked as belonging to a note not yet saved.
  EXPECT_EQ(value_of<long>("select p_sqty * 10 + unsaved from inventory where code = $1 and op = 3 and rak_id = 4", lot), 103);
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "200");  // the returns box shows a plain number
  // 10 x 20 = 200, and 4 % of that is 8.00, which gives the total of 208.00 checked next.
  EXPECT_EQ(at<QLineEdit>(w, "txt_vat_4")->text(), "8.00");
  EXPECT_EQ(at<QLineEdit>(w, "txt_tot")->text(), "208.00");
  // ADD clears the entry boxes, so the next line can be typed straight away.
  EXPECT_TRUE(at<QLineEdit>(w, "txt_product")->text().isEmpty());

  fill_line(w, "ZIN", "3", "10", "12.5");
  at<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 2);
  snapshot(w, "credit_note");

  {
    // The recorder lives only in this block: it catches the refusal raised by close, and is gone
    // before SAVE runs.
    core::MessageRecorder messages;
    w.close();
    ASSERT_NE(messages.last(), nullptr);
    EXPECT_EQ(messages.last()->text, "SAVE BEFORE CLOSING.");
  }

  at<QPushButton>(w, "cmd_save")->click();
  // An emptied grid is the sign that SAVE went through. If it did not, the window's own message
  // label is printed with the failure.
  EXPECT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(w.last_saved_vno(), 12);
  EXPECT_EQ(value("select count(*) from daybok where vno = 12 and v_type = 'CN' and cn_act = 501"), 5);
  // The lines come to 200 + 8.00 + 30 + 3.75 = 241.75, and the party is credited 242.00, so the
  // note is rounded to the whole rupee. Multiplying by 100 lets the amount be compared as an
  // integer.
  EXPECT_EQ(value("select (ori_cr_amt * 100)::bigint from outstandings where vno = 12"), 24200);
  // Both lots must now carry the voucher and note numbers, with unsaved gone from 3 back to 0.
  EXPECT_EQ(value("select count(*) from inventory where vno = 12 and cr_note_no = 5 and unsaved = 0"), 2);
}

TEST_F(CreditNoteWindowTest, ModifyChangesTheRecalledLineNotTheLast) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  fill_line(w, "PAR", "10", "20", "4");
  at<QPushButton>(w, "cmd_add")->click();
  fill_line(w, "ZIN", "3", "10", "12.5");
  at<QPushButton>(w, "cmd_add")->click();
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 2);
  // Both codes are kept now, because the last check needs the second lot's code after its grid row
  // is gone.
  const long first = g1->item(0, kInvCode)->text().toLong();
  const long last = g1->item(1, kInvCode)->text().toLong();
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  // Enter on a grid row recalls that line into the entry boxes; three letters were typed, and the
  // full product name comes back.
  QTest::keyClick(g1, Qt::Key_Return);
  EXPECT_EQ(at<QLineEdit>(w, "txt_product")->text(), "PARACIP");
  g1->setCurrentCell(1, 0);  // the grid moves on; the recalled line stays
  type(w, "txt_p_qty", "7");
  at<QPushButton>(w, "cmd_modify")->click();
  // Checking both lots matters: had MODIFY followed the grid's current row or the last line added,
  // the 7 would have landed on the lot that must still hold 3.
  EXPECT_EQ(value_of<long>("select p_sqty from inventory where code = $1", first), 7);
  EXPECT_EQ(value_of<long>("select p_sqty from inventory where code = $1", last), 3);
  EXPECT_EQ(g1->item(0, kQty)->text(), "7");
  // The returns box is figured again from the changed quantity: 7 x 20 = 140.
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "140");
  // DELETE ROW takes the row the grid stands on.
  g1->setCurrentCell(1, 0);
  at<QPushButton>(w, "cmd_delete_row")->click();
  EXPECT_EQ(g1->rowCount(), 1);
  // The stock row itself is deleted with the line, not merely taken off the grid.
  EXPECT_EQ(value_of<long>("select count(*) from inventory where code = $1", last), 0);
}

TEST_F(CreditNoteWindowTest, AVatClassOutsideTheRegimeIsRefusedAtAdd) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  // Everything but the VAT rate of 7 is the same as in the lines accepted elsewhere, so the
  // refusal can only come from the rate.
  fill_line(w, "PAR", "10", "20", "7");
  at<QPushButton>(w, "cmd_add")->click();
  EXPECT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 0);
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID TAX RATE");
  // A refused line must leave no lot behind. Counting the whole table works because this test puts
  // no other lot in stock.
  EXPECT_EQ(value("select count(*) from inventory"), 0);
}

TEST_F(CreditNoteWindowTest, TheAgentWindowTakesOnlyItsOwnStockTypes) {
  CreditNoteWindow w(conn(), Trade::Agent);
  show(w);
  EXPECT_EQ(w.objectName(), "credit_note_CA");
  EXPECT_EQ(at<QComboBox>(w, "combo_stock_type")->count(), 14);
  choose_customer(w);
  // The stock type is left as the window opened with it, and the ADD that follows must add no row.
  fill_line(w, "PAR", "10", "20", "4");
  at<QPushButton>(w, "cmd_add")->click();
  EXPECT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 0);
  // Only the stock type changes before the second ADD, so the refused line must still be standing
  // in the entry boxes. Index 12 counts from zero and is stored as stk_status 13.
  at<QComboBox>(w, "combo_stock_type")->setCurrentIndex(12);
  at<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1);
  // ca_sale 1 x 100 + stk_status 13 = 113, so one number proves both the agent trade and the stock
  // type.
  EXPECT_EQ(value("select ca_sale * 100 + stk_status from inventory"), 113);
}

TEST_F(CreditNoteWindowTest, AReopenedNoteLeavesTheWindowOnlyThroughSave) {
  // A reopened note left unchanged closed without SAVE: the window gave its
  // lines back as if it had never been opened.
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  // Flattens the credit notes' day book rows into one string, ordered by code so that two readings
  // can be compared. The codes are part of it, so saving again must keep the same rows as well as
  // the same accounts and amounts.
  const auto book = [this] {
    return value<std::string>("select string_agg(code || ':' || recact || '>' || payact || '=' || amount, ' ' "
                              "order by code) from daybok where v_type = 'CN'");
  };
  const int vno = save_and_reopen_note(w);
  const std::string rows = book();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1);
  {
    core::MessageRecorder messages;
    // QWidget::close returns false when the window turns the close event down.
    EXPECT_FALSE(w.close());
    ASSERT_NE(messages.last(), nullptr);
    EXPECT_EQ(messages.last()->text, "SAVE BEFORE CLOSING.");
  }
  // The refused close must not have given the note back: its lot still carries the marks of a note
  // open for change.
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 3 and modify = 1", vno), 1);
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  // Saving a reopened note keeps its voucher number instead of drawing a new one.
  EXPECT_EQ(w.last_saved_vno(), vno);
  EXPECT_EQ(book(), rows);
  core::MessageRecorder messages;
  EXPECT_TRUE(w.close());
  // With the note saved and the grid empty, closing asks nothing.
  EXPECT_TRUE(messages.seen.empty());
}

TEST_F(CreditNoteWindowTest, ANoteLockedWhileReopenedIsGivenBackWhenTheWindowCloses) {
  // A reopened note whose month was locked from another workstation took a
  // MODIFY, refused SAVE, and its window refused to close: only ending the
  // program got out.
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  const int vno = save_and_reopen_note(w);
  const long lot = value_of<long>("select code from inventory where vno = $1", vno);
  // The lock has to come after the reopening, because the case is a note already held by the
  // window when its month is locked.
  exec("insert into datalock (month) values (extract(month from current_date))");
  auto* g1 = at<QTableWidget>(w, "g1");
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Return);
  type(w, "txt_p_qty", "7");
  at<QPushButton>(w, "cmd_modify")->click();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "THE MONTH OF THIS CREDIT NOTE IS LOCKED. IT CAN NOT BE CHANGED.");
  // The refused MODIFY must leave both the stored lot and the grid row at 10, though 7 was typed.
  EXPECT_EQ(value_of<long>("select p_sqty from inventory where code = $1", lot), 10);
  EXPECT_EQ(g1->item(0, kQty)->text(), "10");
  snapshot(w, "credit_note_locked_while_reopened");
  {
    // Answering No keeps the window open and the note still held, as the count after this block
    // shows.
    core::MessageRecorder messages(core::Answer::No);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, "THE MONTH OF THIS CREDIT NOTE IS LOCKED. IT CAN NOT BE CHANGED.\n"
                                     "GIVE THE CREDIT NOTE BACK AS IT WAS SAVED AND CLOSE?");
    EXPECT_EQ(messages.seen[0].buttons, core::Buttons::YesNo);
  }
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 3", vno), 1);
  {
    // Answering Yes gives the note back: the marks are cleared, the quantity is the saved 10, and
    // no second message follows.
    core::MessageRecorder messages(core::Answer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(messages.seen.size(), 1u);
  }
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0 "
                           "and p_sqty = 10",
                           vno),
            1);
  EXPECT_EQ(g1->rowCount(), 0);
}

TEST_F(CreditNoteWindowTest, ANoteRaisedAndSoldFromThenLockedStillLetsTheWindowClose) {
  // A reopened note raised from 10 to 15, 12 sold from its lot, then its
  // month locked: closing with "give back" failed with "TRY AGAIN." every
  // time, and the window could not be closed.
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  const int vno = save_and_reopen_note(w);
  const long lot = value_of<long>("select code from inventory where vno = $1", vno);
  auto* g1 = at<QTableWidget>(w, "g1");
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Return);
  type(w, "txt_p_qty", "15");
  // This MODIFY runs before the month is locked, so it is accepted and the lot really stands at 15
  // when the lock arrives.
  at<QPushButton>(w, "cmd_modify")->click();
  ASSERT_EQ(value_of<long>("select p_sqty from inventory where code = $1", lot), 15);
  // Twelve sold lies between the saved 10 and the raised 15. The lot can cover it now, with 3
  // left, but going back to 10 would leave it at -2, so the note cannot be given back as it was
  // saved.
  exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, tax_rate, dn_date) "
              "values (1, $1, 7, 12, 0, 0, 0, current_date)",
              lot);
  exec("insert into datalock (month) values (extract(month from current_date))");
  {
    core::MessageRecorder messages(core::Answer::Yes);
    EXPECT_TRUE(w.close());
    // The first message is the question answered Yes; the second tells the user that the note
    // stays held, and the window closes all the same.
    ASSERT_EQ(messages.seen.size(), 2u);
    EXPECT_EQ(messages.seen[1].text.toStdString(),
              "THE MONTH OF THIS CREDIT NOTE IS LOCKED. IT CAN NOT BE CHANGED.\n" + std::string(kHeldBackText) +
                  "12 OF PARACIP BATCH B1 LEFT THE STOCK, THE NOTE AS SAVED RETURNED 10. IT STAYS WITH YOU AS "
                  "CHANGED, OFFERED TO NO BILL. SAVE IT WHEN IT MAY CHANGE AGAIN (IT COMES BACK TO THIS WINDOW THEN), "
                  "OR RETURN TO ITS LOTS WHAT LEFT THEM BEYOND WHAT THE NOTE AS SAVED RETURNED, AND CLOSE IT AGAIN.");
  }
  EXPECT_EQ(g1->rowCount(), 0);
  // Nothing written: the lot agrees with what left it, the note stays the user's.
  EXPECT_EQ(value_of<std::string>("select t_sqty || ' ' || a_sqty || ' ' || unsaved || ' ' || modify from inventory "
                                  "where code = $1",
                                  lot),
            "15 3 3 1");
}

TEST_F(CreditNoteWindowTest, ANoteTakenUpByAnInvoiceReopensReadOnlyAndLeavesAsItCame) {
  {
    // The first window is destroyed at the end of this block, so the note is reopened from the
    // database by a fresh window.
    CreditNoteWindow w(conn(), Trade::Own);
    show(w);
    choose_customer(w);
    fill_line(w, "PAR", "10", "20", "4");
    at<QPushButton>(w, "cmd_add")->click();
    at<QPushButton>(w, "cmd_save")->click();
    ASSERT_GT(w.last_saved_vno(), 0);
  }
  const long vno = value("select max(vno) from outstandings where v_type = 'CN'");
  // Bill 90 is entered by hand, and adj_no on the note's outstanding then points at it, which is
  // what marks the note as taken up.
  exec("insert into outstandings (vno, v_type, bill_no, party_act, ori_dr_amt) values (90, 'SB', 'C-55', 501, 500)");
  exec_params("update outstandings set adj_no = 90 where vno = $1 and v_type = 'CN'", vno);
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  choose_customer(w);
  // Lists the customer's earlier notes in Combo_bills; Enter on the only entry then opens it.
  at<QPushButton>(w, "pre_bills")->click();
  auto* bills = at<QComboBox>(w, "Combo_bills");
  ASSERT_EQ(bills->count(), 1);
  QTest::keyClick(bills, Qt::Key_Return);
  EXPECT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1);
  // The label shows the bill number C-55, found through adj_no 90, rather than the voucher number.
  EXPECT_EQ(at<QLabel>(w, "lbl_adj")->text(), "READ ONLY. ADJ BILL NO C-55");
  EXPECT_FALSE(at<QPushButton>(w, "cmd_add")->isEnabled());
  // Unlike a note reopened for change, whose lot goes to unsaved 3, a read-only one leaves its lot
  // untouched.
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 0", vno), 1);
  core::MessageRecorder messages;
  // The grid holds a line, yet closing asks nothing, because the window has nothing of its own to
  // save or give back.
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(messages.seen.empty());
}

}  // namespace
}  // namespace pelm::credit_notes
