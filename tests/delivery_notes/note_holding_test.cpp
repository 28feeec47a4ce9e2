// One delivery-note window holds one note, on the server: a note is not
// opened in a window that still holds another note's lines it does not
// show (an answer lost, a grid not restored), and SAVE stamps only the
// lines of the note it saves. Two notes each keep their lines, customer
// and number.
#include <gtest/gtest.h>

#include "delivery_notes/note_reopen.h"
#include "note_fixture.h"

namespace pelm::delivery::test {
namespace {

const sale::LineOwner kWindow{4, 3};

class NoteHoldingTest : public NoteFixture {
 protected:
  // Each row of the two notes as code, vno, dn_no, customer, kind and holder.
  std::string rows_of(int x, int y) {
    std::string out;
    for (const auto& r : exec_params("select code, vno, dn_no, cuscode, op, unsaved, modify, instance from bills "
                                     "where vno in ($1, $2) order by code",
                                     x, y)) {
      for (const auto& f : r) out += std::string(f.c_str()) + " ";
      out += "\n";
    }
    return out;
  }
  std::vector<int> codes_of(int vno) {
    std::vector<int> out;
    for (const auto& r : exec_params("select code from bills where vno = $1 order by code", vno))
      out.push_back(r[0].as<int>());
    return out;
  }
  // The head of a reopened note as its window saves it.
  NoteHead reopened_head(const SavedNote& s, int customer, std::vector<int> codes) {
    NoteHead h = head(std::move(codes), customer);
    h.saved_vno = s.vno;
    h.saved_dn_no = s.dn_no;
    return h;
  }
};

TEST_F(NoteHoldingTest, AWindowThatLostAReopensAnswerTakesNoSecondNoteAndEachKeepsItsOwn) {
  // A second note reopened in a window still holding the first was claimed
  // too; SAVE then stamped both with one number and one customer.
  const SavedNote x = note({line(1, 2, "10.00", "5"), line(3, 1, "3.33", "0")}, kCustomer);
  const SavedNote y = note({line(2, 4, "20.00", "14")}, kSecondCustomer);
  ASSERT_TRUE(reopen_note(conn(), kWindow, x.vno).outcome.ok);  // its answer never reached the window
  const std::string before = rows_of(x.vno, y.vno);

  for (const bool view : {false, true}) {
    SCOPED_TRACE(view ? "viewed" : "reopened");
    const ReopenedNote second = reopen_note(conn(), kWindow, y.vno, view);
    ASSERT_FALSE(second.outcome.ok);
    EXPECT_EQ(second.outcome.notice->text.toStdString(), kCompleteExistingText);
    EXPECT_TRUE(second.holds_other_lines);
    EXPECT_EQ(rows_of(x.vno, y.vno), before);
  }
  // The same note again is no other note: the answer can be asked for again.
  ASSERT_TRUE(reopen_note(conn(), kWindow, x.vno).outcome.ok);

  // The window gets back what it holds, and saves it.
  const auto held = sale::load_unsaved_bill(conn(), delivery_kind(), kWindow);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->vno, x.vno);
  std::vector<int> shown;
  for (const auto& l : held->lines) shown.push_back(l.code);
  EXPECT_EQ(shown, codes_of(x.vno));
  ASSERT_TRUE(save_delivery_note(conn(), kWindow, reopened_head(x, kCustomer, shown)).outcome.ok);

  // Now the second note opens there, takes a line and is saved.
  ASSERT_TRUE(reopen_note(conn(), kWindow, y.vno).outcome.ok);
  auto extra = line(5, 1, "20.00", "13.5");
  extra.vno = y.vno;
  std::vector<int> y_codes = codes_of(y.vno);
  y_codes.push_back(add(kWindow, extra, kSecondCustomer));
  ASSERT_TRUE(save_delivery_note(conn(), kWindow, reopened_head(y, kSecondCustomer, y_codes)).outcome.ok);

  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and dn_no = $2 and cuscode = $3 and op = 1 "
                           "and unsaved = 0 and modify = 0",
                           x.vno, x.dn_no, kCustomer),
            2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and dn_no = $2 and cuscode = $3 and op = 1 "
                           "and unsaved = 0 and modify = 0",
                           y.vno, y.dn_no, kSecondCustomer),
            2);
  EXPECT_EQ(value_of<long>("select count(*) from bills"), 4);
}

TEST_F(NoteHoldingTest, ASaveNeverStampsTheLinesOfAnotherNote) {
  // A window left holding two notes' lines saved them all under the one
  // number and customer it showed.
  const SavedNote x = note({line(1, 2, "10.00", "5")}, kCustomer);
  const SavedNote y = note({line(2, 4, "20.00", "14"), line(3, 1, "3.33", "0")}, kSecondCustomer);
  // Both held by one window, as the claim used to leave them.
  exec_params("update bills set unsaved = $1, modify = $2, instance = $3 where vno in ($4, $5)", kUnsavedNote,
              kWindow.user_id, kWindow.instance, x.vno, y.vno);
  std::vector<int> both = codes_of(x.vno);
  for (int c : codes_of(y.vno)) both.push_back(c);
  const std::string before = rows_of(x.vno, y.vno);
  const long next_vno = value_of<long>("select vno from sequences");

  struct Case {
    const char* what;
    NoteHead head;
  };
  const std::vector<Case> cases = {
      {"as the first note", reopened_head(x, kCustomer, both)},
      {"as the second note", reopened_head(y, kSecondCustomer, both)},
      {"as a new note", head(both, kThirdCustomer)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SavedNote s = save_delivery_note(conn(), kWindow, c.head);
    ASSERT_FALSE(s.outcome.ok);
    EXPECT_EQ(s.outcome.notice->text.toStdString(), kOtherNoteLinesText);
    EXPECT_EQ(rows_of(x.vno, y.vno), before);
    EXPECT_EQ(value_of<long>("select vno from sequences"), next_vno);
  }
}

}  // namespace
}  // namespace pelm::delivery::test
