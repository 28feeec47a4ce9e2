// SAVE of a delivery note on the real server: the note's numbers under the
// counter row, exactly the window's lines stamped, nothing posted; the
// refusals that write nothing; another user's and another window's lines
// left alone; the unsaved lines of two windows found again after a kill.
#include <gtest/gtest.h>

#include "core/mainwindow/unsaved_recovery.h"
#include "note_fixture.h"

namespace pelm::delivery::test {
namespace {

class NoteSavingTest : public NoteFixture {};

TEST_F(NoteSavingTest, ANewNoteTakesItsNumberAndVnoAndPostsNothing) {
  exec("update sequences set del_note_no = 57, vno = 1203");
  exec("insert into salesman (code, name) values (3, 'RAVI') on conflict do nothing");
  const int a = add({4, 1}, line(1, 10, "10.00", "5", 2, "10"));
  const int b = add({4, 1}, line(3, 7, "3.33", "0"));
  EXPECT_EQ(left(1), 990);
  EXPECT_EQ(left_free(1), 98);
  // A fresh line: VNO 0 and no kind until SAVE.
  EXPECT_EQ(value_of<long>("select count(*) from bills where code in ($1, $2) and vno = 0 and op = 0 and "
                           "unsaved = 1 and modify = 4 and instance = 1",
                           a, b),
            2);
  exec_params("update bills set mrep = 9 where code = $1", a);
  NoteHead h = head({a, b});
  h.srep = 3;
  h.del_boy = 0;
  h.not_to_convert = true;
  const SavedNote s = save_delivery_note(conn(), {4, 1}, h);
  ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString();
  EXPECT_EQ(s.dn_no, 57);
  EXPECT_EQ(s.vno, 1203);
  EXPECT_EQ(value_of<long>("select del_note_no from sequences"), 58);
  EXPECT_EQ(value_of<long>("select vno from sequences"), 1204);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = 1203 and dn_no = 57 and op = 1 and unsaved = 0 "
                           "and modify = 0 and un_acc = 1 and srep = 3 and del_boy = 0 and cuscode = $1 "
                           "and dn_date = '2026-05-10'",
                           kCustomer),
            2);
  // The representative was not chosen: each line keeps its own.
  EXPECT_EQ(value_of<int>("select mrep from bills where code = $1", a), 9);
  EXPECT_EQ(value_of<long>("select count(*) from daybok"), 0);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings"), 0);
  // The totals: 100.00 - 10.00 + 4.50 VAT + 23.31 = 117.81, rounded to 118.00.
  EXPECT_EQ(s.totals.inv_value.to_string(2), "118.00");
  EXPECT_EQ(s.totals.rounding.to_string(2), "0.19");
  EXPECT_EQ(left(1), 990);  // saving moves no stock
}

TEST_F(NoteSavingTest, RefusalsWriteNothing) {
  const int a = add({4, 1}, line(1, 5, "10.00", "5"));
  struct Case {
    const char* what;
    NoteHead head;
    const char* text;
    const char* focus;
  };
  NoteHead no_boy = head({a});
  no_boy.del_boy = kNotChosen;
  NoteHead no_customer = head({a}, 0);
  NoteHead stopped = head({a}, kStopped);
  NoteHead other_lines = head({a, a + 1000});
  NoteHead outside_year = head({a}, kCustomer, QDate(2031, 1, 1));
  const std::vector<Case> cases = {
      {"nothing to save", head({}), "NOTHING TO SAVE.", "txt_product"},
      {"no customer", no_customer, "SELECT ACCOUNT.", "combo_accounts"},
      {"no delivery boy", no_boy, "SELECT DELIVERY BOY.", "combo_del_boy"},
      {"stopped party", stopped, "DELIVERY NOTE STOPPED", "combo_accounts"},
      {"not the window's lines", other_lines, "THE LINES OF THIS DELIVERY NOTE CHANGED ELSEWHERE. CLOSE AND REOPEN IT.",
       "g1"},
      {"outside the year", outside_year, "INVALID DATE", "tex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SavedNote s = save_delivery_note(conn(), {4, 1}, c.head);
    ASSERT_FALSE(s.outcome.ok);
    EXPECT_EQ(s.outcome.notice->text.toStdString(), c.text);
    EXPECT_EQ(s.outcome.notice->focus.toStdString(), c.focus);
    EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = 4 and op = 0"), 1);
    EXPECT_EQ(value_of<long>("select vno from sequences"), 1);
  }
}

TEST_F(NoteSavingTest, OnlyTheWindowsLinesAreSavedAndTwoWindowsComeBackAfterAKill) {
  const int mine = add({4, 2}, line(1, 5, "10.00", "5"));
  add({4, 5}, line(2, 2, "20.00", "14"));
  add({4, 5}, line(3, 1, "3.33", "0"));
  add({7, 2}, line(4, 3, "10.00", "4"));  // another user's window 2
  // What the main window reopens for user 4 after the program was killed.
  const auto targets = core::windows_to_reopen(conn(), 4);
  const std::vector<core::ReopenTarget> expected = {{"delivery", 2}, {"delivery", 5}};
  EXPECT_EQ(targets, expected);
  const auto five = sale::load_unsaved_bill(conn(), delivery_kind(), {4, 5});
  ASSERT_TRUE(five.has_value());
  EXPECT_EQ(five->lines.size(), 2u);
  EXPECT_EQ(five->vno, 0);
  // Recovery keeps the owner: the rows still say user 4, window 5.
  EXPECT_EQ(value_of<long>("select count(*) from bills where modify = 4 and instance = 5 and unsaved = 1"), 2);

  ASSERT_TRUE(save_delivery_note(conn(), {4, 2}, head({mine})).outcome.ok);
  EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = 4 and instance = 5"), 2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = 7 and instance = 2"), 1);
  EXPECT_FALSE(sale::load_unsaved_bill(conn(), delivery_kind(), {4, 2}).has_value());
  EXPECT_TRUE(sale::load_unsaved_bill(conn(), delivery_kind(), {7, 2}).has_value());
}

TEST_F(NoteSavingTest, ANoteLineTakesStockAtOnceAndALotWithoutStockIsRefused) {
  lot(6, 9, "TINY", "2027-06-30", 3, 0, "3.33", "0");
  add({4, 1}, line(6, 3, "3.33", "0"));
  EXPECT_EQ(left(6), 0);
  const sale::AddResult r = sale::add_invoice_line(conn(), delivery_kind(), {4, 1}, line(6, 1, "3.33", "0"));
  ASSERT_FALSE(r.outcome.ok);
  EXPECT_TRUE(r.outcome.notice->text.startsWith("DATA CAN NOT BE UPDATED BECAUSE OF SOME PROBLEMS. RESELECT PRODUCT"));
  // A rate of no VAT class is refused at ADD.
  lot(7, 9, "ODD", "2027-06-30", 10, 0, "3.33", "7");
  const sale::AddResult odd = sale::add_invoice_line(conn(), delivery_kind(), {4, 1}, line(7, 1, "3.33", "7"));
  EXPECT_FALSE(odd.outcome.ok);
  EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1"), 1);
}

}  // namespace
}  // namespace pelm::delivery::test
