// ADD, Delete and the recovery of a debit note's lines on the real server,
// with the lots' available quantities checked before and after.
#include <gtest/gtest.h>

#include "debit_fixture.h"
#include "platform/money/money_sql.h"

namespace pelm::debit::test {
namespace {

// Adds, reloads and deletes debit note lines through add_debit_line, load_unsaved_note and
// delete_debit_line, and compares the results with the rows of bills and the quantities left in
// the lots. A line belongs to a trade and to a NoteOwner, the pair of user and window number, and
// both have to match before it is loaded or deleted. The fixture constructor puts the lots in
// place, and the tests measure stock against those starting quantities. The last test works out
// totals from figures alone, with no line added.
const DebitKind& own = debit_kind(Trade::Own);
const DebitKind& agent = debit_kind(Trade::Agent);
constexpr NoteOwner kWindow1{1, 1};

class DebitLinesTest : public DebitFixture {
 protected:
  // Lot 15 is dated 2026-05-11, one day after the note date of 2026-05-10, so it is in stock but
  // comes too late for the note. Lots 13 and 14 belong to the agent trade, the others to the own
  // trade.
  DebitLinesTest() {
    lot(11, 7, "P1", 20, 5, "20.00", "12.5");
    lot(12, 8, "C1", 10, 0, "50.00", "5", 8);               // expired goods, own
    lot(13, 7, "A1", 30, 0, "18.00", "4", 13, 1);           // agent salable
    lot(14, 9, "B1", 10, 0, "5.00", "5", 13, 1);            // agent lot at a rate the agent window has no class for
    lot(15, 7, "LATE", 10, 0, "20.00", "12.5", 1, 0, "2027-12-31", "2026-05-11");
  }
};

TEST_F(DebitLinesTest, AddWritesTheLineAtOnceAndTheServerTakesTheStock) {
  auto added = add_debit_line(conn(), own, kWindow1, line(11, 10, "20.00", 2));
  ASSERT_TRUE(added.outcome.ok) << added.outcome.notice->text.toStdString();
  EXPECT_EQ(added.line.figures.gross, *Money::parse("200.00"));
  EXPECT_EQ(added.line.figures.taxable, *Money::parse("200.00"));
  // 12.5% of the taxable 200.00 is 25.00; the two free units add nothing to the value.
  EXPECT_EQ(added.line.figures.vat, *Money::parse("25.00"));
  // Sale and free quantities are separate stocks: 20 - 10 leaves 10, and 5 - 2 leaves 3 free.
  EXPECT_EQ(left(11), 10);
  EXPECT_EQ(left_free(11), 3);
  pqxx::work tx(conn());
  auto r = tx.exec_params1(
      "select unsaved, modify, instance, ca_sale, op, cuscode, vat12_amt, dn_date, inv_date, batch from bills "
      "where code = $1",
      added.line.code);
  // An open line carries unsaved = 4, the user in modify and the window number in instance, which
  // together tie it to its window. op is still 0 here and becomes 4 at SAVE.
  EXPECT_EQ(r[0].as<int>(), 4);
  EXPECT_EQ(r[1].as<int>(), 1);
  EXPECT_EQ(r[2].as<int>(), 1);
  EXPECT_EQ(r[3].as<int>(), 0);
  EXPECT_EQ(r[4].as<int>(), 0);
  EXPECT_EQ(r[5].as<int>(), kSupplier);
  EXPECT_EQ(r[6].as<std::string>(), "25.00");
  // The line carries the note's date, so a recovery shows it.
  EXPECT_EQ(r[7].as<std::string>(), "2026-05-10");
  EXPECT_EQ(r[8].as<std::string>(), "2026-05-10");
  EXPECT_EQ(r[9].as<std::string>(), "P1");
}

TEST_F(DebitLinesTest, RefusedLinesWriteNothing) {
  struct Case {
    const char* what;
    NewDebitLine line;
    const DebitKind* kind;
    // Name of the control that the refusal's notice must point to.
    const char* focus;
  };
  // The fifth argument is the party, and 0 means that none is chosen.
  auto no_party = line(11, 1, "20.00", 0, 0);
  auto no_type = line(11, 1, "20.00");
  no_type.tax_type = 0;
  auto no_lot = line(0, 1, "20.00");
  auto no_qty = line(11, 0, "20.00");
  auto out_of_year = line(11, 1, "20.00");
  out_of_year.note_date = QDate(2027, 4, 1);
  // Lot 11 has 20 units, so 21 is refused even though 5 free units lie beside them: free stock
  // does not make up a short sale quantity.
  const Case cases[] = {
      {"no party", no_party, &own, "combo_accounts"},
      {"no sale type", no_type, &own, "combo_inv_type"},
      {"no batch", no_lot, &own, "txt_product"},
      {"no quantity", no_qty, &own, "txt_sqty"},
      {"date outside the year", out_of_year, &own, "tex"},
      {"more than the lot has", line(11, 21, "20.00"), &own, "txt_product"},
      {"an agent lot in the own window", line(13, 1, "18.00"), &own, "txt_product"},
      {"an own lot in the agent window", line(11, 1, "20.00"), &agent, "txt_product"},
      {"a lot received after the note's date", line(15, 1, "20.00"), &own, "txt_product"},
      {"a rate the agent window has no class for", line(14, 1, "5.00"), &agent, "txt_product"},
  };
  for (const auto& c : cases) {
    auto added = add_debit_line(conn(), *c.kind, kWindow1, c.line);
    EXPECT_FALSE(added.outcome.ok) << c.what;
    // The next line reads through the notice, so a missing one has to stop the test here.
    ASSERT_TRUE(added.outcome.notice) << c.what;
    EXPECT_EQ(added.outcome.notice->focus.toStdString(), c.focus) << c.what;
  }
  // Checked once after the whole loop: a single refused line that still wrote a row or took stock
  // would show up here.
  EXPECT_EQ(count("select count(*) from bills"), 0);
  EXPECT_EQ(left(11), 20);
  EXPECT_EQ(left(13), 30);
}

TEST_F(DebitLinesTest, TheAgentWindowClassesFourTwelveAndAHalfAndZeroOnly) {
  auto added = add_debit_line(conn(), agent, kWindow1, line(13, 10, "18.00"));
  ASSERT_TRUE(added.outcome.ok);
  // 10 x 18.00 is 180.00, and 4% of it is 7.20 in the Low class. Lot 14, at 5%, is refused by the
  // same window.
  EXPECT_EQ(added.line.figures.vat_class, sale::VatClass::Low);
  EXPECT_EQ(added.line.figures.vat, *Money::parse("7.20"));
  EXPECT_EQ(value_of<int>("select ca_sale from bills where code = $1", added.line.code), 1);
  EXPECT_EQ(left(13), 20);
}

TEST_F(DebitLinesTest, OwnAndAgentLinesOfOneInstanceNumberComeBackIntoTheirOwnWindows) {
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(11, 2, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, kWindow1, line(12, 1, "50.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), agent, kWindow1, line(13, 3, "18.00")).outcome.ok);
  // Same user and same trade, but window 2: this line must stay out of the note loaded for window
  // 1.
  ASSERT_TRUE(add_debit_line(conn(), own, {1, 2}, line(11, 1, "20.00")).outcome.ok);
  // The program stopped: a new connection finds the lines again.
  auto again = file.connect();
  pqxx::read_transaction tx(*again);
  auto own_note = load_unsaved_note(tx, own, kWindow1);
  auto agent_note = load_unsaved_note(tx, agent, kWindow1);
  ASSERT_TRUE(own_note && agent_note);
  // Three own lines exist, but one belongs to window 2. The two loaded ones come in the order they
  // were added.
  ASSERT_EQ(own_note->lines.size(), 2u);
  EXPECT_EQ(own_note->lines[0].batch.toStdString(), "P1");
  EXPECT_EQ(own_note->lines[1].batch.toStdString(), "C1");
  EXPECT_EQ(own_note->note_date, kNoteDate);
  EXPECT_EQ(own_note->party, kSupplier);
  ASSERT_EQ(agent_note->lines.size(), 1u);
  EXPECT_EQ(agent_note->lines[0].batch.toStdString(), "A1");
  // The value of a line is the same after the reload as at ADD.
  EXPECT_EQ(own_note->lines[0].figures.gross, *Money::parse("40.00"));
  // Window 2 holds an own line but no agent line, and user 2 holds nothing, so both loads come
  // back empty.
  EXPECT_FALSE(load_unsaved_note(tx, agent, {1, 2}));
  EXPECT_FALSE(load_unsaved_note(tx, own, {2, 1}));
}

TEST_F(DebitLinesTest, DeletingALineGivesTheStockBack) {
  auto added = add_debit_line(conn(), own, kWindow1, line(11, 10, "20.00"));
  ASSERT_TRUE(added.outcome.ok);
  EXPECT_FALSE(delete_debit_line(conn(), own, {1, 2}, added.line.code).ok);  // another window's line
  // The owner is right here but the trade is not, and that alone refuses the delete.
  EXPECT_FALSE(delete_debit_line(conn(), agent, kWindow1, added.line.code).ok);
  EXPECT_EQ(left(11), 10);
  EXPECT_TRUE(delete_debit_line(conn(), own, kWindow1, added.line.code).ok);
  EXPECT_EQ(left(11), 20);
  EXPECT_EQ(count("select count(*) from bills"), 0);
}

TEST_F(DebitLinesTest, ClassTotalsRoundToTheWholeRupee) {
  std::vector<DebitLine> lines(2);
  // 10 x 10.04 at 0% gives exempt sales of 100.40, and 1 x 10.00 at 14% gives 1.40 of tax in the
  // high class.
  lines[0].figures = debit_line_figures(own, {*Money::parse("10.04"), 10, 0, {}, {}, {}}, 1, Percent::whole(0));
  lines[1].figures = debit_line_figures(own, {*Money::parse("10.00"), 1, 0, {}, {}, {}}, 1, *Percent::parse("14"));
  const auto t = note_totals(lines);
  EXPECT_EQ(t.exempt.sales, *Money::parse("100.40"));
  EXPECT_EQ(t.high.vat, *Money::parse("1.40"));
  // 100.40 + 10.00 + 1.40 is 111.80. The nearest whole rupee is 112.00, so the rounding is +0.20.
  EXPECT_EQ(t.bill_value, *Money::parse("111.80"));
  EXPECT_EQ(t.rounding, *Money::parse("0.20"));
  EXPECT_EQ(t.inv_value, *Money::parse("112.00"));
}

}  // namespace
}  // namespace pelm::debit::test
