// SAVE, reopening and deleting debit notes, FILL and DIS %, on the real
// server: numbers, stamps, the lots' quantities, and nothing posted.
#include <gtest/gtest.h>

#include "debit_fixture.h"
#include "debit_notes/debit_fill.h"
#include "debit_notes/debit_saving.h"
#include "debit_notes/debit_stock.h"
#include "platform/money/money_sql.h"

namespace pelm::debit::test {
namespace {

// Takes debit notes through their whole life: lines are added, saved under a number, reopened by a
// window, saved again or deleted, and also filled from non-salable stock or discounted. After the
// steps the tests read bills, sequences and the lots directly, since a refusal must leave them as
// they were. A note is either saved, with unsaved and modify at 0, or held by one user's window,
// and that window alone may change it. Stock moves when lines are added or deleted, not when they
// are saved.
const DebitKind& own = debit_kind(Trade::Own);
const DebitKind& agent = debit_kind(Trade::Agent);
constexpr NoteOwner kWindow1{1, 1};
// Same user as kWindow1 but another window number, which is enough to make it a different owner.
constexpr NoteOwner kWindow3{1, 3};

class DebitSavingTest : public DebitFixture {
 protected:
  // The lots differ in trade, status and maker, so that each filter of FILL and of the product
  // search has something to leave out.
  DebitSavingTest() {
    lot(11, 7, "P1", 20, 5, "20.00", "12.5");
    lot(12, 8, "EXP1", 10, 2, "50.00", "5", 8);            // expired, own, maker 1
    lot(16, 7, "BRK1", 4, 0, "20.00", "12.5", 7);          // broken, own, maker 1
    lot(13, 7, "A1", 30, 0, "18.00", "4", 13, 1);          // agent salable
    lot(17, 8, "ANS1", 6, 1, "40.00", "12.5", 14, 1);      // agent non-salable, maker 1
    lot(18, 9, "Z1", 9, 0, "5.00", "5", 8);                // maker 2
  }

  // A head that passes the checks of SAVE; tests spoil one field at a time to get a refusal.
  NoteHead head(int party = kSupplier) {
    NoteHead h;
    h.party = party;
    h.note_date = kNoteDate;
    h.del_boy = 3;
    return h;
  }

  // Leaves the window empty when the save succeeds, so it can be called again and again for the
  // same owner.
  SavedNote add_and_save(const DebitKind& kind, const NoteOwner& owner, int lot, long qty, const char* rate) {
    EXPECT_TRUE(add_debit_line(conn(), kind, owner, line(lot, qty, rate)).outcome.ok);
    return save_debit_note(conn(), kind, owner, head());
  }
};

TEST_F(DebitSavingTest, SaveNumbersTheNoteStampsItsLinesAndPostsNothing) {
  // The note number and the VNO come from two counters. Different values here show that neither is
  // taken for the other.
  exec("update sequences set debit_note_no = 57, vno = 9012");
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(11, 5, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(12, 2, "50.00", 1)).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(16, 4, "20.00")).outcome.ok);
  auto h = head();
  h.mrep = -1;  // no representative chosen: the lines keep theirs
  auto saved = save_debit_note(conn(), own, kWindow1, h);
  ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  EXPECT_EQ(saved.note_no, 57);
  EXPECT_EQ(saved.vno, 9012);
  // Both counters go up by one for the note, not by one for each of its three lines.
  EXPECT_EQ(value_of<int>("select debit_note_no from sequences"), 58);
  EXPECT_EQ(value_of<int>("select vno from sequences"), 9013);
  // All three lines must carry the same numbers, party, date and delivery boy, and none may still
  // be marked as held.
  EXPECT_EQ(count("select count(*) from bills where inv_no_debit = 57 and vno = 9012 and op = 4 and unsaved = 0 "
                  "and modify = 0 and del_boy = 3 and inv_date = '2026-05-10' and dn_date = '2026-05-10' "
                  "and cuscode = 401"),
            3);
  EXPECT_EQ(count("select count(*) from daybok"), 0);
  EXPECT_EQ(count("select count(*) from outstandings"), 0);
  // 20 - 5 is 15: SAVE does not take the quantity a second time.
  EXPECT_EQ(left(11), 15);  // the stock stays taken
  pqxx::read_transaction tx(conn());
  // After SAVE the window holds nothing, so it is free for the next note.
  EXPECT_FALSE(load_unsaved_note(tx, own, kWindow1));
}

TEST_F(DebitSavingTest, SaveChecksWriteNothing) {
  exec("update sequences set debit_note_no = 5");
  // Nothing was added yet, so the refusal comes from the missing lines, although the head itself
  // is good.
  auto empty = save_debit_note(conn(), own, kWindow1, head());
  EXPECT_EQ(empty.outcome.notice->text.toStdString(), "NOTHING TO SAVE.");
  ASSERT_TRUE(add_debit_line(conn(), agent, kWindow1, line(13, 1, "18.00")).outcome.ok);
  auto no_boy = head();
  no_boy.del_boy = -1;
  EXPECT_EQ(save_debit_note(conn(), agent, kWindow1, no_boy).outcome.notice->text.toStdString(),
            "SELECT DELIVERY BOY.");
  // A customer is no party of the agent window.
  EXPECT_EQ(save_debit_note(conn(), agent, kWindow1, head(kCustomer)).outcome.notice->text.toStdString(),
            "SELECT ACCOUNT.");
  // Three refusals took no number, and the line of the agent window is still open.
  EXPECT_EQ(value_of<int>("select debit_note_no from sequences"), 5);
  EXPECT_EQ(count("select count(*) from bills where unsaved = 4"), 1);
}

// The numbers run 10, 11, 12 across both trades and two windows, so a number alone identifies a
// note within the series.
TEST_F(DebitSavingTest, OwnAndAgentNotesShareOneSeries) {
  exec("update sequences set debit_note_no = 10");
  EXPECT_EQ(add_and_save(own, kWindow1, 11, 1, "20.00").note_no, 10);
  EXPECT_EQ(add_and_save(agent, kWindow1, 13, 1, "18.00").note_no, 11);
  EXPECT_EQ(add_and_save(own, kWindow3, 11, 1, "20.00").note_no, 12);
}

TEST_F(DebitSavingTest, APartyListsOnlyTheWindowsTradeNewestFirst) {
  exec("update sequences set debit_note_no = 7");
  add_and_save(own, kWindow1, 11, 1, "20.00");    // 7
  add_and_save(agent, kWindow1, 13, 1, "18.00");  // 8
  // The counter is moved to 30 and then back to 12, so the order of saving differs from the order
  // of the numbers. Only a sort by note number gives 30, 12, 7; the rising VNOs would put 12
  // first.
  exec("update sequences set debit_note_no = 30");
  add_and_save(own, kWindow1, 11, 1, "20.00");    // 30
  exec("update sequences set debit_note_no = 12");
  add_and_save(own, kWindow1, 11, 1, "20.00");    // 12
  pqxx::read_transaction tx(conn());
  std::vector<int> numbers;
  for (const auto& n : party_debit_notes(tx, own, kSupplier)) numbers.push_back(n.note_no);
  EXPECT_EQ(numbers, (std::vector<int>{30, 12, 7}));
  ASSERT_EQ(party_debit_notes(tx, agent, kSupplier).size(), 1u);
  EXPECT_TRUE(party_debit_notes(tx, own, kCustomer).empty());
}

TEST_F(DebitSavingTest, AReopenedNoteComesBackIntoTheReopeningWindowAfterAStopAndKeepsItsNumbers) {
  exec("update sequences set debit_note_no = 40");
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(11, 3, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(16, 2, "20.00")).outcome.ok);
  const auto saved = save_debit_note(conn(), own, kWindow1, head());
  ASSERT_TRUE(saved.outcome.ok);
  // Read after the first save, so any later change means that the second SAVE took a new VNO.
  const int seq_vno = value_of<int>("select vno from sequences");

  // Saved from window 1 but reopened from window 3: the note moves to whichever window claims it.
  auto reopened = reopen_debit_note(conn(), own, kWindow3, saved.vno);
  ASSERT_TRUE(reopened.outcome.ok) << reopened.outcome.notice->text.toStdString();
  EXPECT_EQ(reopened.note_no, 40);
  EXPECT_EQ(reopened.lines.size(), 2u);
  EXPECT_EQ(reopened.del_boy, 3);
  // Nobody else is offered it, and a second claim is refused.
  {
    // The block ends this transaction before the next calls, as a pqxx connection runs one
    // transaction at a time.
    pqxx::read_transaction tx(conn());
    EXPECT_TRUE(party_debit_notes(tx, own, kSupplier).empty());
  }
  // The note is already held by window 3, so another user is refused, and so is the agent trade
  // under the same owner.
  EXPECT_FALSE(reopen_debit_note(conn(), own, {2, 1}, saved.vno).outcome.ok);
  EXPECT_FALSE(reopen_debit_note(conn(), agent, kWindow3, saved.vno).outcome.ok);

  // The program stops; the lines come back in window 3, not window 1.
  auto again = file.connect();
  {
    pqxx::read_transaction tx(*again);
    EXPECT_FALSE(load_unsaved_note(tx, own, kWindow1));
    auto note = load_unsaved_note(tx, own, kWindow3);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->vno, saved.vno);
    EXPECT_EQ(note->note_no, 40);
    EXPECT_EQ(note->lines.size(), 2u);
  }
  // A line added to it carries its VNO; SAVE keeps the numbers and takes none.
  auto extra = line(12, 1, "50.00");
  extra.vno = saved.vno;
  ASSERT_TRUE(add_debit_line(*again, own, kWindow3, extra).outcome.ok);
  auto h = head();
  // A head with saved numbers makes SAVE keep them instead of drawing from the counters. The note
  // then has its 2 lines plus the extra one.
  h.saved_vno = saved.vno;
  h.saved_no = 40;
  auto resaved = save_debit_note(*again, own, kWindow3, h);
  ASSERT_TRUE(resaved.outcome.ok);
  EXPECT_EQ(resaved.note_no, 40);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and inv_no_debit = 40 and op = 4 and unsaved = 0",
                           saved.vno),
            3);
  EXPECT_EQ(value_of<int>("select vno from sequences"), seq_vno);
  // 41 comes from the first save, which took 40; the second one left it alone.
  EXPECT_EQ(value_of<int>("select debit_note_no from sequences"), 41);
}

TEST_F(DebitSavingTest, AWindowHoldsOneNoteAndSaveStampsOnlyItsLines) {
  // A window that still held one note (its reopening answer lost) took a
  // second one too, and SAVE stamped both with the numbers it showed.
  const auto x = add_and_save(own, kWindow1, 11, 2, "20.00");
  const auto y = add_and_save(own, kWindow1, 16, 1, "20.00");
  const auto z = add_and_save(agent, kWindow1, 13, 1, "18.00");
  // Turns the columns that tie a line to its note, party and window into one text. Equal texts
  // before and after a refused call prove that none of them changed, and the order by code keeps
  // the rows comparable.
  const auto rows = [&] {
    std::string out;
    for (const auto& r : exec("select code, vno, inv_no_debit, cuscode, op, unsaved, modify, instance from bills "
                              "order by code"))
      for (const auto& f : r) out += std::string(f.c_str()) + (f.num() + 1 == r.size() ? "\n" : " ");
    return out;
  };
  ASSERT_TRUE(reopen_debit_note(conn(), own, kWindow3, x.vno).outcome.ok);
  std::string before = rows();
  // Window 3 still holds x, so it may not take y as well.
  const auto second = reopen_debit_note(conn(), own, kWindow3, y.vno);
  ASSERT_FALSE(second.outcome.ok);
  EXPECT_EQ(second.outcome.notice->text.toStdString(), kCompleteExistingText);
  EXPECT_EQ(rows(), before);
  // The agent window of the same number is another window.
  ASSERT_TRUE(reopen_debit_note(conn(), agent, kWindow3, z.vno).outcome.ok);

  // Both own notes held by window 3, as the claim used to leave them: no
  // SAVE stamps them under one note.
  exec_params("update bills set unsaved = $1, modify = $2, instance = $3 where vno = $4", kDebitUnsaved,
              kWindow3.user_id, kWindow3.instance, y.vno);
  // Taken again, because the update above has just changed the rows of y.
  before = rows();
  // Tried as note x, as note y and as a new note with VNO 0. Each time at least one held line
  // belongs to another note, so each SAVE must be refused.
  for (const int vno : {x.vno, y.vno, 0}) {
    SCOPED_TRACE(vno);
    auto h = head();
    h.saved_vno = vno;
    // Pairs each VNO with its own note number, and 0 with 0, so the refusal cannot come from
    // numbers that do not match.
    h.saved_no = vno == x.vno ? x.note_no : vno == y.vno ? y.note_no : 0;
    const auto saved = save_debit_note(conn(), own, kWindow3, h);
    ASSERT_FALSE(saved.outcome.ok);
    EXPECT_EQ(saved.outcome.notice->text.toStdString(), kOtherNoteLinesText);
    EXPECT_EQ(rows(), before);
  }
}

TEST_F(DebitSavingTest, DeletingASavedNoteGivesItsStockBackInOneTransaction) {
  const auto saved = add_and_save(own, kWindow1, 11, 6, "20.00");
  ASSERT_TRUE(saved.outcome.ok);
  EXPECT_EQ(left(11), 14);
  // The note's last line goes only with the note.
  ASSERT_TRUE(reopen_debit_note(conn(), own, kWindow1, saved.vno).outcome.ok);
  // The note has one line, so this query gives a single row.
  const int code = value_of<int>("select code from bills where vno = $1", saved.vno);
  EXPECT_FALSE(delete_debit_line(conn(), own, kWindow1, code).ok);
  // Held by window 1: another window may not delete it.
  EXPECT_FALSE(delete_debit_note(conn(), own, kWindow3, saved.vno).outcome.ok);
  // 20 - 6 is 14, and neither refused delete gave anything back.
  EXPECT_EQ(left(11), 14);
  auto deleted = delete_debit_note(conn(), own, kWindow1, saved.vno);
  ASSERT_TRUE(deleted.outcome.ok);
  // The result counts the lines that went with the note; their 6 units bring the lot back to 20.
  EXPECT_EQ(deleted.lines, 1);
  EXPECT_EQ(left(11), 20);
  EXPECT_EQ(count("select count(*) from bills"), 0);
}

TEST_F(DebitSavingTest, ALockedMonthRefusesReopenAndDelete) {
  const auto saved = add_and_save(own, kWindow1, 11, 6, "20.00");
  // Month 5 is the May of the note's date. It is locked after the save, so the note itself could
  // still be made.
  exec("insert into datalock (month) values (5)");
  auto reopened = reopen_debit_note(conn(), own, kWindow1, saved.vno);
  ASSERT_FALSE(reopened.outcome.ok);
  EXPECT_EQ(reopened.outcome.notice->text.toStdString(), kMonthLockedText);
  EXPECT_FALSE(delete_debit_note(conn(), own, kWindow1, saved.vno).outcome.ok);
  // The refused reopening left the note saved and unclaimed.
  EXPECT_EQ(count("select count(*) from bills where unsaved = 0 and modify = 0"), 1);
  EXPECT_EQ(left(11), 14);
}

TEST_F(DebitSavingTest, FillTakesTheWholeNonSalableStockOfTheWindowsTrade) {
  // Three units of the broken lot were already added by hand: the rest is filled.
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(16, 3, "20.00")).outcome.ok);
  // The first field is the maker: 1 takes in lots 12 and 16 and leaves out lot 18 of maker 2.
  FillRequest rq{1, kSupplier, 0, kNoteDate, 1};
  auto filled = fill_non_salable(conn(), own, kWindow1, rq);
  ASSERT_TRUE(filled.outcome.ok) << filled.outcome.notice->text.toStdString();
  std::vector<std::string> batches;
  for (const auto& l : filled.lines) batches.push_back(l.batch.toStdString());
  EXPECT_EQ(batches, (std::vector<std::string>{"EXP1", "BRK1"}));  // by product name
  // The whole lot is taken, free units included: 10 and 2. Of the broken lot, 4 - 3 leaves 1.
  EXPECT_EQ(filled.lines[0].input.sqty, 10);
  EXPECT_EQ(filled.lines[0].input.fqty, 2);
  EXPECT_EQ(filled.lines[1].input.sqty, 1);
  // The quantities are not below zero, so a sum of 0 means that each of the three is used up.
  EXPECT_EQ(left(12) + left_free(12) + left(16), 0);
  EXPECT_EQ(left(17), 6);  // agent stock stays
  EXPECT_EQ(left(18), 9);  // the other maker's stays
  // One line was added by hand and two came from FILL, so lot 16 has two separate rows instead of
  // one enlarged row.
  EXPECT_EQ(count("select count(*) from bills where unsaved = 4 and instance = 1 and ca_sale = 0"), 3);
  // A second fill finds nothing left.
  auto again = fill_non_salable(conn(), own, kWindow1, rq);
  ASSERT_FALSE(again.outcome.ok);
  EXPECT_EQ(again.outcome.notice->text.toStdString(), "NO PRODUCTS FOUND.");

  // The same request in the other trade still finds stock, because the trade comes from the kind
  // and not from the request.
  auto agent_fill = fill_non_salable(conn(), agent, kWindow1, rq);
  ASSERT_TRUE(agent_fill.outcome.ok);
  ASSERT_EQ(agent_fill.lines.size(), 1u);
  EXPECT_EQ(agent_fill.lines[0].batch.toStdString(), "ANS1");
  EXPECT_EQ(left(13), 30);  // agent salable stays
  EXPECT_EQ(count("select count(*) from bills where ca_sale = 1 and unsaved = 4 and invt_ref = 17"), 1);
  // FILL needs a real maker.
  EXPECT_EQ(fill_non_salable(conn(), own, kWindow1, {0, kSupplier, 0, kNoteDate, 1}).outcome.notice->focus.toStdString(),
            "combo_man");
}

TEST_F(DebitSavingTest, DiscountRewritesEveryLineInOneGo) {
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(11, 10, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(12, 2, "50.00")).outcome.ok);
  auto d = apply_note_discount(conn(), own, kWindow1, *Percent::parse("10"), 1);
  ASSERT_TRUE(d.outcome.ok);
  ASSERT_EQ(d.lines.size(), 2u);
  // 10 x 20.00 is 200.00; 10% off leaves 180.00, and the tax of 22.50 is worked out on that
  // reduced value.
  EXPECT_EQ(d.lines[0].figures.net, *Money::parse("180.00"));
  EXPECT_EQ(d.lines[0].figures.vat, *Money::parse("22.50"));
  // The discount is stored in the column of the line's tax class: 20.00 for the 12.5% line, and
  // 10.00 in disc_4 for the 5% line.
  EXPECT_EQ(value_of<std::string>("select disc_12::text from bills where code = $1", d.lines[0].code), "20.00");
  EXPECT_EQ(value_of<std::string>("select disc_4::text from bills where code = $1", d.lines[1].code), "10.00");
  // The reloaded lines carry the same figures.
  pqxx::read_transaction tx(conn());
  auto note = load_unsaved_note(tx, own, kWindow1);
  ASSERT_TRUE(note);
  // Compares the figures worked out by the discount with those rebuilt from the stored rows, so a
  // value that was shown but not written would be found.
  EXPECT_EQ(note_totals(note->lines).inv_value, note_totals(d.lines).inv_value);
}

TEST_F(DebitSavingTest, ThePickCountsTheWindowsTradeAndOffersBatchesOfAnyStatus) {
  pqxx::read_transaction tx(conn());
  auto own_products = search_products(tx, own, "par", kNoteDate, 0);
  ASSERT_EQ(own_products.size(), 1u);
  // Lot 11 gives the 20 salable units; the 4 units of lot 16 are counted apart in eqty.
  EXPECT_EQ(own_products[0].sqty, 20);
  EXPECT_EQ(own_products[0].eqty, 4);  // the broken lot; the agent lot is not counted
  // Capital letters find the same product, so the search ignores case.
  auto agent_products = search_products(tx, agent, "PAR", kNoteDate, 0);
  ASSERT_EQ(agent_products.size(), 1u);
  EXPECT_EQ(agent_products[0].sqty, 30);
  EXPECT_EQ(agent_products[0].eqty, 0);
  // Two letters are too few and give an empty list. The second search asks for maker 2, while this
  // product is maker 1's; 0 means every maker.
  EXPECT_TRUE(search_products(tx, own, "pa", kNoteDate, 0).empty());
  EXPECT_TRUE(search_products(tx, own, "par", kNoteDate, 2).empty());
  auto batches = product_batches(tx, own, 7, kNoteDate, false);
  // P1 and BRK1, the salable and the broken lot of product 7; A1 belongs to the agent trade.
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(product_batches(tx, agent, 7, kNoteDate, true).size(), 1u);
}

}  // namespace
}  // namespace pelm::debit::test
