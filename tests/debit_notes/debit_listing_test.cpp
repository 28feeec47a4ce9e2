// The debit note listing's selections and the note's print, read from the
// report files on the real server: a period, one supplier or all, saved
// debit notes only.
#include <gtest/gtest.h>

#include <algorithm>

#include "debit_fixture.h"
#include "debit_notes/debit_listing.h"
#include "debit_notes/debit_print.h"
#include "debit_notes/debit_saving.h"
#include "platform/report/report_job.h"

namespace pelm::debit::test {
namespace {

// Saves three notes through the same calls the windows use, then reads them back through the
// report layouts and checks which ones a choice of dates and party selects. The constructor fixes
// the note numbers, so the tests can name the expected notes as 1, 2 and 3. The second test checks
// how the options and the trade decide a print's layout, paper and copies, and that the chosen
// layout finds the note's row.
constexpr int kOtherSupplier = 402;

class DebitListingTest : public DebitFixture {
 protected:
  // The counter is set to 1 before the first save, and each save takes the next number. The order
  // of the three note() calls therefore decides which note is 1, 2 or 3.
  DebitListingTest() {
    exec_params("insert into ledger_acts (code, name, type, city) values ($1, 'Zen Traders', 92, 5)", kOtherSupplier);
    lot(11, 7, "P1", 50, 0, "20.00", "12.5");
    lot(13, 7, "A1", 30, 0, "18.00", "4", 13, 1);
    exec("update sequences set debit_note_no = 1");
    note(debit_kind(Trade::Own), 11, kSupplier, QDate(2026, 5, 10));       // 1
    note(debit_kind(Trade::Agent), 13, kSupplier, QDate(2026, 5, 11));     // 2
    note(debit_kind(Trade::Own), 11, kOtherSupplier, QDate(2026, 5, 12));  // 3
    // An unsaved line of the period never appears.
    EXPECT_TRUE(add_debit_line(conn(), debit_kind(Trade::Own), {1, 4}, line(11, 1, "20.00")).outcome.ok);
  }

  // Adds one line of 2 units and saves it at once, which leaves window 1 empty for the next call.
  // The date goes into both the line and the head. The result is the note's VNO, not its note
  // number.
  int note(const DebitKind& kind, int lot_code, int party, const QDate& date) {
    auto l = line(lot_code, 2, "10.00", 0, party);
    l.note_date = date;
    EXPECT_TRUE(add_debit_line(conn(), kind, {1, 1}, l).outcome.ok);
    NoteHead h;
    h.party = party;
    h.note_date = date;
    h.del_boy = 0;
    auto saved = save_debit_note(conn(), kind, {1, 1}, h);
    EXPECT_TRUE(saved.outcome.ok);
    return saved.vno;
  }

  // The note numbers the listing shows for `choice`.
  std::vector<int> listed(const ListingChoice& choice) {
    // The layout and the selection both come from the same choice, and the selection has to be set
    // before the rows are fetched.
    auto job = report::ReportJob::open("sal_rpts", listing_layout(choice), false, PELM_REPORTS_DIR);
    job.set_selection(listing_selection(choice));
    pqxx::read_transaction tx(conn());
    const auto data = job.fetch(tx);
    std::vector<int> out;
    for (const auto& row : data.rows) out.push_back(std::stoi(std::string(*row[0])));
    // std::unique drops only neighbouring repeats, so the numbers are sorted first. A note that
    // fills several rows then counts once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
};

TEST_F(DebitListingTest, TheSelectionsListSavedNotesOfThePeriodAndParty) {
  const QDate may10(2026, 5, 10), may12(2026, 5, 12);
  // Both ends of the period are included: notes 1 and 3 lie exactly on 10 and 12 May. Party 0
  // selects every supplier.
  EXPECT_EQ(listed({may10, may12, 0, false}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(listed({may10, may12, 0, true}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(listed({may10, may10, 0, false}), (std::vector<int>{1}));  // one day: that day's notes
  // Own note 1 and agent note 2 are listed together, as the choice has no trade.
  EXPECT_EQ(listed({may10, may12, kSupplier, false}), (std::vector<int>{1, 2}));
  EXPECT_EQ(listed({may10, may12, kOtherSupplier, true}), (std::vector<int>{3}));
  EXPECT_EQ(listing_layout({may10, may12, 0, true}), "db_list_no_det");
  EXPECT_EQ(listing_heading({may10, may12, 0, false}),
            "List Of Debit Notes ( Without Product Details ) Ordered By Debit Note No.");
}

TEST_F(DebitListingTest, ThePrintReadsTheNoteInTheOptionsLayoutAndTheAgentsFixedOne) {
  core::CustOptions options;
  options.db_format = 3;
  options.db_paper = "twelve_by_four";
  options.db_no_copies = 2;
  const auto own = choose_debit_print(debit_kind(Trade::Own), options);
  EXPECT_EQ(own.layout, "debit_note3");
  EXPECT_EQ(own.paper, "");  // not a note paper: the layout's own
  EXPECT_EQ(own.copies, 2);
  // The agent trade ignores db_format = 3 and the chosen paper, and keeps its own layout and
  // paper.
  const auto agent = choose_debit_print(debit_kind(Trade::Agent), options);
  EXPECT_EQ(agent.layout, "debit_note");
  EXPECT_EQ(agent.paper, "eight_by_six");
  // The print is looked up by VNO, so it is first read for note 3, an own note.
  const int vno = value_of<int>("select vno from bills where inv_no_debit = 3");
  pqxx::read_transaction tx(conn());
  for (int format = 1; format <= 4; ++format) {
    options.db_format = format;
    const auto data = prepare_debit_note_print(tx, choose_debit_print(debit_kind(Trade::Own), options), vno,
                                               PELM_REPORTS_DIR);
    // The note has one line, so each of the four layouts must give exactly one row.
    EXPECT_EQ(data.rows.size(), 1u) << format;
  }
}

}  // namespace
}  // namespace pelm::debit::test
