// Changing, reopening, deleting and printing delivery notes, the check
// list, the continuous print and the lot conversion, on the real server:
// the keys change quantities and the stored amounts together, so a
// conversion posts the changed note; a reopening and a conversion of the
// same note never both win; a note no longer held is never deleted; in
// view mode only user 1 may add to or delete a reopened note; every
// layout prints its lines and value; a range with a gap prints what is
// there and a failing job stops the run; the server refuses a lot below 0.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "core/settings/cust_options.h"
#include "delivery_notes/continuous_print.h"
#include "delivery_notes/dn_check.h"
#include "delivery_notes/dn_list.h"
#include "delivery_notes/note_changes.h"
#include "delivery_notes/note_conversion.h"
#include "delivery_notes/note_print.h"
#include "delivery_notes/note_reopen.h"
#include "delivery_notes/qty_convert.h"
#include "note_fixture.h"
#include "platform/db/connection.h"
#include "platform/money/money_sql.h"
#include "platform/report/pdf_output.h"
#include "platform/report/text_output.h"
#include "report_window/report_run.h"
#include "support/second_user.h"

namespace pelm::delivery::test {
namespace {

const sale::LineOwner kOwner{4, 6};
// Differs from kOwner in both user and window, so a call made with it stands for another
// workstation.
const sale::LineOwner kOther{5, 2};

// The "-" sends the text to standard output, and -layout keeps the columns as they stand on the
// page. If pdftotext cannot be started the result is an empty string, so the tests that look for a
// text in it fail.
std::string pdf_text(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished();
  return p.readAllStandardOutput().toStdString();
}

class NoteChangesTest : public NoteFixture {
 protected:
  // Runs f in a transaction of its own and hands back its result by value, after the commit. f
  // must return something, and it has to do its queries through tx, because libpqxx allows one
  // open transaction at a time on a connection. An exception from f skips the commit and the
  // transaction is rolled back.
  template <typename F>
  auto work(F f) {
    pqxx::work tx(conn());
    auto r = f(tx);
    tx.commit();
    return r;
  }
  // A note of one line for each of three parties, converted: credit bills 1 to 3.
  void three_credit_bills() {
    // Each note is one unit at 10.00 with 5 % VAT, 10.50 in all, which the printed bills show
    // rounded as 11.00.
    for (int party : {kCustomer, kSecondCustomer, kThirdCustomer}) note({line(1, 1, "10.00", "5")}, party);
    BulkRequest req;
    req.parties = {kCustomer, kSecondCustomer, kThirdCustomer};
    req.from = QDate(2026, 4, 1);
    req.to = kBillDate;
    req.invoice_date = QDate(2026, 5, 20);
    // A failed ASSERT leaves this helper but not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE, which stops them before they work on bills that were
    // not made.
    ASSERT_EQ(convert_pending_notes(conn(), req).size(), 3u);
  }
  // What the stored amounts say of the owner's lines, against the line routine.
  void expect_stored_equals_figures(int code) {
    // The inputs are read from the stored row itself, quantities included, so this proves that
    // amounts and quantities agree with each other, not that the quantities are the right ones;
    // tests check those separately. Discount and VAT are spread over several columns by tax rate,
    // and adding the columns makes the check independent of which one was used.
    const auto r = exec_params(
        "select rate, sqty, fqty, disc1, disc2, mrp, tax_rate, tax_type, disc_4 + disc_12 + disc_0, "
        "vat4_amt + vat12_amt, tax_col_on from bills where code = $1",
        code);
    ASSERT_EQ(r.size(), 1u);
    core::LineInput in;
    in.rate = r[0][0].as<Money>();
    in.sqty = r[0][1].as<long>();
    in.fqty = r[0][2].as<long>();
    in.disc1 = r[0][3].as<Percent>();
    in.disc2 = r[0][4].as<Percent>();
    in.mrp = r[0][5].as<Money>();
    // The tax type is passed before the tax rate, the reverse of their order in the select, hence
    // index 7 ahead of index 6.
    const auto f = sale::line_figures(in, r[0][7].as<int>(), r[0][6].as<Percent>());
    EXPECT_EQ(r[0][8].as<Money>(), f.discount) << code;
    EXPECT_EQ(r[0][9].as<Money>(), f.vat) << code;
    EXPECT_EQ(r[0][10].as<Money>(), f.taxable) << code;
  }
};

TEST_F(NoteChangesTest, KeysChangeQuantitiesAndAmountsAndTheConversionPostsTheChangedNote) {
  const int code = add(kOwner, line(1, 10, "10.00", "5", 0, "10"));
  const int exempt = add(kOwner, line(3, 4, "3.33", "0"));
  struct Case {
    QuantityKey key;
    long sqty, fqty;
    bool changed;
  };
  // The cases work on one line in sequence, so each expects what the one before it left: 10+0,
  // 11+0, 11+0, 11+1, 11+2, 11+1, 12+1. Taking a free unit when there is none is a successful
  // outcome with changed false, not a refusal. Reordering the cases changes the expected numbers.
  for (const Case& c : {Case{QuantityKey::AddSale, 11, 0, true}, Case{QuantityKey::TakeFree, 11, 0, false},
                        Case{QuantityKey::AddFree, 11, 1, true}, Case{QuantityKey::AddFree, 11, 2, true},
                        Case{QuantityKey::TakeFree, 11, 1, true}, Case{QuantityKey::AddSale, 12, 1, true}}) {
    const LineChange ch = change_quantity(conn(), kOwner, code, c.key);
    ASSERT_TRUE(ch.outcome.ok);
    EXPECT_EQ(ch.changed, c.changed);
    EXPECT_EQ(value_of<long>("select sqty from bills where code = $1", code), c.sqty);
    EXPECT_EQ(value_of<long>("select fqty from bills where code = $1", code), c.fqty);
    expect_stored_equals_figures(code);
  }
  // Lot 1 starts with 1000 sale and 100 free units. The line ended at 12 and 1 after its free
  // units had gone up to 2 and back to 1, so the keys both take stock and give it back.
  EXPECT_EQ(left(1), 1000 - 12);
  EXPECT_EQ(left_free(1), 100 - 1);
  // A free-only line keeps at least one unit.
  const int free_only = add(kOwner, line(1, 0, "10.00", "5", 1));
  EXPECT_FALSE(change_quantity(conn(), kOwner, free_only, QuantityKey::TakeFree).changed);
  // Another user's line is not this window's to change.
  EXPECT_FALSE(change_quantity(conn(), kOther, code, QuantityKey::AddSale).outcome.ok);

  // All three lines go into one note, so the conversion below makes a single invoice from a taxed,
  // an exempt and a free-only line.
  const SavedNote saved = save_delivery_note(conn(), kOwner, head({code, exempt, free_only}));
  ASSERT_TRUE(saved.outcome.ok);
  BulkRequest b;
  b.parties = {kCustomer};
  b.from = QDate(2026, 4, 1);
  b.to = kBillDate;
  b.invoice_date = QDate(2026, 5, 20);
  const auto run = convert_pending_notes(conn(), b);
  ASSERT_EQ(run.size(), 1u);
  ASSERT_TRUE(run[0].invoice.has_value());
  // 12 x 10.00 less 10 % = 108.00, VAT 5 % 5.40 (free units taxed by type 1 as the line routine says), exempt 13.32.
  core::LineInput in;
  // The expected figures are worked out anew from the quantities the keys ended on, 12 and 1. An
  // invoice posted from the quantities first entered, 10 and 0, would not match them.
  in.rate = *Money::parse("10.00");
  in.sqty = 12;
  in.fqty = 1;
  in.disc1 = *Percent::parse("10");
  const auto f = sale::line_figures(in, 1, *Percent::parse("5"));
  // The posting under payact 2 must equal the gross of the 5 % line alone, so the exempt line's 4
  // x 3.33 = 13.32 must not be part of it.
  EXPECT_EQ(value_of<Money>("select amount from daybok where vno = $1 and payact = 2", run[0].invoice->invoice_vno),
            f.gross);
  EXPECT_EQ(run[0].invoice->totals.low.vat, f.vat + *Money::parse("0.00"));
  EXPECT_EQ(value_of<Money>("select sum(vat4_amt) from bills where vno = $1", run[0].invoice->invoice_vno), f.vat);
}

TEST_F(NoteChangesTest, AKeyBeyondTheLotsStockChangesNothing) {
  // The lot holds two sale units and the line takes both, so one more has nothing to draw on. The
  // refusal must leave the line at 2 and the lot at 0, not at 3 and -1.
  lot(9, 7, "SMALL", "2027-06-30", 2, 0, "10.00", "5");
  const int code = add(kOwner, line(9, 2, "10.00", "5"));
  const LineChange ch = change_quantity(conn(), kOwner, code, QuantityKey::AddSale);
  EXPECT_FALSE(ch.outcome.ok);
  EXPECT_EQ(ch.outcome.notice->text, kNoStockText);
  EXPECT_EQ(value_of<long>("select sqty from bills where code = $1", code), 2);
  EXPECT_EQ(left(9), 0);
}

TEST_F(NoteChangesTest, DisPercentAndDeletionKeepTheSavedLinesToTheRight) {
  const SavedNote s = note({line(1, 10, "10.00", "5"), line(2, 5, "20.00", "14")});
  ReopenedNote r = reopen_note(conn(), kOwner, s.vno);
  ASSERT_TRUE(r.outcome.ok);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_FALSE(r.read_only);
  // The line is given the note's vno before it is added, so it counts as part of the reopened
  // note. That makes three lines, and the two deletions below bring the note down to the one that
  // may not be deleted singly.
  const int added = add(kOwner, [&] {
    auto l = line(3, 3, "3.33", "0");
    l.vno = s.vno;
    return l;
  }());
  // Both the lines claimed by the reopening and the one just added go through a single call, so
  // the new discount has to reach old and new lines alike and their stored amounts have to follow
  // it.
  std::vector<int> codes{r.lines[0].code, r.lines[1].code, added};
  const Rediscounted d = rediscount_note(conn(), kOwner, codes, *Percent::parse("5"));
  ASSERT_TRUE(d.outcome.ok);
  for (int c : codes) expect_stored_equals_figures(c);
  // The superuser connection holds every right: old lines were changed too.
  EXPECT_EQ(value_of<std::string>("select disc1::text from bills where code = $1", codes[0]), "5.000");
  // The last line of a reopened note goes only with the note.
  EXPECT_TRUE(delete_note_line(conn(), kOwner, added, true).ok);
  EXPECT_TRUE(delete_note_line(conn(), kOwner, codes[1], true).ok);
  const core::Outcome last = delete_note_line(conn(), kOwner, codes[0], true);
  EXPECT_FALSE(last.ok);
  EXPECT_EQ(last.notice->text, kLastRowText);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 1);
}

// The threads start without a barrier, so either side may win a round, and the checks are written
// to hold for both results.
TEST_F(NoteChangesTest, AReopeningRacingAConversionOfTheSameNoteLetsExactlyOneWin) {
  for (int round = 0; round < 6; ++round) {
    const SavedNote s = note({line(1, 1, "10.00", "5"), line(3, 1, "3.33", "0")});
    bool reopened = false;
    int invoices = 0;
    // Each thread opens its own connection because a libpqxx connection cannot be used by two
    // threads at once. The results need no lock: reopened is written by this thread alone and
    // invoices by the other alone, and both are read after the joins.
    std::thread a([&] {
      auto c = file.connect();
      reopened = reopen_note(*c, kOwner, s.vno).outcome.ok;
    });
    std::thread b([&] {
      auto c = file.connect();
      BulkRequest req;
      req.parties = {kCustomer};
      req.from = QDate(2026, 4, 1);
      req.to = kBillDate;
      req.invoice_date = QDate(2026, 5, 20);
      for (const auto& p : convert_pending_notes(*c, req))
        if (p.invoice) ++invoices;
    });
    a.join();
    b.join();
    // True when exactly one side won: reopened with no invoice, or one invoice and no reopening.
    // Both winning and neither winning fail alike.
    EXPECT_NE(reopened, invoices == 1) << "round " << round;
    // The note has two lines, and each must be either held by user 4 with op 1 or billed with op
    // 3. The sum of 2 shows that no line was lost, and the check after it that the note was not
    // split, one line held and the other billed.
    const long held = value_of<long>("select count(*) from bills where vno = $1 and op = 1 and modify = 4", s.vno);
    const long billed = value_of<long>("select count(*) from bills where vno = $1 and op = 3", s.vno);
    EXPECT_EQ(held + billed, 2) << "round " << round;
    EXPECT_TRUE(held == 0 || billed == 0) << "round " << round;
    if (reopened) {  // give it back for the next round's party run
      ASSERT_EQ(sale::release_bill_lines(conn(), delivery_kind(), kOwner, s.vno), 2);
      exec_params("update bills set un_acc = 1 where vno = $1", s.vno);
    }
  }
}

TEST_F(NoteChangesTest, DeleteRemovesOnlyTheHeldNoteAndRefusesOneConvertedMeanwhile) {
  const SavedNote kept = note({line(1, 2, "10.00", "5")});
  const SavedNote gone = note({line(1, 3, "10.00", "5")});
  ASSERT_TRUE(reopen_note(conn(), kOwner, gone.vno).outcome.ok);
  // Adds a second line to the held note, so the deletion has to take a saved line and a newly
  // added one; d.lines is 2 for that reason.
  add(kOwner, [&] {
    auto l = line(3, 1, "3.33", "0");
    l.vno = gone.vno;
    return l;
  }());
  // Another window may not delete it.
  EXPECT_FALSE(delete_note(conn(), kOther, gone.vno).outcome.ok);
  const DeletedNote d = delete_note(conn(), kOwner, gone.vno);
  ASSERT_TRUE(d.outcome.ok);
  EXPECT_EQ(d.lines, 2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", gone.vno), 0);
  // The deleted note's 3 units are back in lot 1, and the 2 of the kept note are still out.
  EXPECT_EQ(left(1), 1000 - 2);

  // Shown only (not claimed), then converted by another workstation: DELETE removes nothing.
  const ReopenedNote viewed = reopen_note(conn(), kOwner, kept.vno, true);
  ASSERT_TRUE(viewed.outcome.ok);
  EXPECT_TRUE(viewed.read_only);
  BulkRequest req;
  req.parties = {kCustomer};
  req.from = QDate(2026, 4, 1);
  req.to = kBillDate;
  req.invoice_date = QDate(2026, 5, 20);
  ASSERT_EQ(convert_pending_notes(conn(), req).size(), 1u);
  // The day book rows are counted before the refused deletion and compared after it. Requiring
  // more than 0 keeps that comparison from passing merely because nothing had been posted.
  const long rows = value_of<long>("select count(*) from daybok where vno = $1", kept.vno);
  ASSERT_GT(rows, 0);
  const DeletedNote refused = delete_note(conn(), kOwner, kept.vno);
  EXPECT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text, kNoteConvertedText);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and op = 3", kept.vno), 1);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", kept.vno), rows);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1", kept.vno), 1);
  // Nor can it be reopened now.
  EXPECT_FALSE(reopen_note(conn(), kOwner, kept.vno).outcome.ok);
}

TEST_F(NoteChangesTest, AReopenedNoteLeavesTheOtherUsersLists) {
  const SavedNote s = note({line(1, 2, "10.00", "5")});
  // The list is read before and after the reopening. The 1 found here shows that the empty list
  // afterwards comes from the claim and not from a note that was never listed.
  EXPECT_EQ(work([&](auto& tx) { return saved_notes(tx, kCustomer); }).size(), 1u);
  ASSERT_TRUE(reopen_note(conn(), kOwner, s.vno).outcome.ok);
  EXPECT_TRUE(work([&](auto& tx) { return saved_notes(tx, kCustomer); }).empty());
  const ReopenedNote other = reopen_note(conn(), kOther, s.vno);
  EXPECT_FALSE(other.outcome.ok);
  // A locked month opens the note read-only and claims nothing.
  ASSERT_TRUE(sale::release_bill_lines(conn(), delivery_kind(), kOwner, s.vno) == 1);
  exec_params("insert into datalock (month) values ($1)", kBillDate.month());
  const ReopenedNote locked = reopen_note(conn(), kOther, s.vno);
  ASSERT_TRUE(locked.outcome.ok);
  EXPECT_TRUE(locked.read_only);
  // A held line has its user in modify, so no row with a value other than 0 means that the
  // read-only opening claimed nothing.
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify <> 0", s.vno), 0);
}

TEST_F(NoteChangesTest, InViewModeEveryUserButUserOneOnlyLooksAtAReopenedNote) {
  pelm::test::SecondUser viewer(conn(), file, "viewer");
  auto clerk = viewer.connect();
  struct Case {
    int tot_ban;
    bool user_one;
    bool modify_right;
    bool view_mode;
    bool deletes;
  };
  // With tot_ban 0 the right alone decides whether the clerk may delete. With tot_ban 1 the clerk
  // is in view mode with or without the right, while user 1 deletes as before.
  const Case cases[] = {
      {0, true, true, false, true},    {0, false, true, false, true},
      {0, false, false, false, false},  // without the right, as ever
      {1, true, true, false, true},
      {1, false, true, true, false},  // the right does not lift the view mode
      {1, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tot_ban " << c.tot_ban << (c.user_one ? " user 1" : " clerk")
                                    << (c.modify_right ? " with the right" : ""));
    exec_params("update cust_options set tot_ban = $1", c.tot_ban);
    // Rights stay on the server from one case to the next, so they are withdrawn and granted again
    // each time. Without this, a case without the right would inherit it from the case before.
    viewer.forbid_all();
    viewer.allow({"mnu_del"});  // the window that reopens a note
    if (c.modify_right) viewer.allow({"mnu_sec_op", kNoteModificationItem});
    const SavedNote s = note({line(1, 1, "10.00", "5")});
    pqxx::connection& as = c.user_one ? conn() : *clerk;
    const sale::LineOwner owner{c.user_one ? 1 : viewer.id(), 3};
    const ReopenedNote r = reopen_note(as, owner, s.vno);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
    // View mode is not the read-only opening: the note is claimed in all six cases, with read_only
    // false, and view_mode is reported separately.
    EXPECT_FALSE(r.read_only);
    EXPECT_EQ(r.view_mode, c.view_mode);
    const DeletedNote d = delete_note(as, owner, s.vno);
    EXPECT_EQ(d.outcome.ok, c.deletes);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), c.deletes ? 0 : 1);
    if (!c.deletes) {
      // After a refused deletion the line is still held in window 3, which the next case uses too.
      // Releasing it, with exactly one line expected, also shows that the refusal left the claim
      // in place.
      ASSERT_EQ(sale::release_bill_lines(conn(), delivery_kind(), owner, s.vno), 1);
    }
  }
}

// ADD itself asks the view mode on the server: a client that leaves the
// window out adds nothing to a reopened note, and nothing is written (no
// row, no stock taken).
TEST_F(NoteChangesTest, InViewModeTheServerAddsNoLineToAReopenedNoteButUserOnes) {
  pelm::test::SecondUser viewer(conn(), file, "viewer");
  viewer.allow({"mnu_sec_op", kNoteModificationItem});  // the right does not lift the view mode
  auto clerk = viewer.connect();
  struct Case {
    int tot_ban;
    bool user_one;
    bool adds;
  };
  // The clerk has the modification right throughout, so tot_ban is the only thing that changes
  // between the clerk's two cases.
  const Case cases[] = {{0, true, true}, {0, false, true}, {1, true, true}, {1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tot_ban " << c.tot_ban << (c.user_one ? " user 1" : " clerk"));
    exec_params("update cust_options set tot_ban = $1", c.tot_ban);
    const SavedNote s = note({line(1, 1, "10.00", "5")});
    pqxx::connection& as = c.user_one ? conn() : *clerk;
    const sale::LineOwner owner{c.user_one ? 1 : viewer.id(), 3};
    ASSERT_TRUE(reopen_note(as, owner, s.vno).outcome.ok);
    // Rows with vno 0 and the stock of lot 3 are read afresh in each round, so the checks below
    // compare with the start of this round and do not depend on what earlier rounds left behind.
    const long rows = value_of<long>("select count(*) from bills where vno = $1", 0);
    const long stock = value_of<long>("select a_sqty from inventory where code = $1", 3);

    sale::NewLine named = line(3, 2, "3.33", "0");
    named.vno = s.vno;
    sale::NewLine unnamed = line(3, 2, "3.33", "0");  // the window's note all the same
    // One line names the reopened note and the other leaves vno unset, and both must get the same
    // answer. The server therefore cannot go by the vno sent; what counts is that this window
    // holds a reopened note. The fresh line at the end has no vno either and is accepted, because
    // window 4 holds no such note.
    for (const sale::NewLine& l : {named, unnamed}) {
      const sale::AddResult r = sale::add_invoice_line(as, delivery_kind(), owner, l);
      EXPECT_EQ(r.outcome.ok, c.adds);
      if (!c.adds) {
        ASSERT_TRUE(r.outcome.notice);
        EXPECT_EQ(r.outcome.notice->title, "Pelm : PERMISSION DENIED.");
        EXPECT_EQ(r.outcome.notice->focus, "txt_product");
        EXPECT_EQ(r.code, 0);
      }
    }
    // The window holds the reopened line plus whatever was added. Two accepted lines of 2 units
    // each make 3 rows and take 4 from the stock; a refusal leaves 1 row and the stock as it was.
    const long added = c.adds ? 2 : 0;
    EXPECT_EQ(value_of<long>("select count(*) from bills where modify = $1 and instance = $2", owner.user_id,
                             owner.instance),
              1 + added);
    EXPECT_EQ(value_of<long>("select a_sqty from inventory where code = $1", 3), stock - 2 * added);
    if (!c.adds) {
      EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", 0), rows);
    }
    // Goes through conn() even for the clerk's note, since the clerk's own connection may not
    // delete a reopened note in view mode. The statement after it clears what the window may still
    // hold, so the next round starts with an empty window.
    ASSERT_TRUE(delete_note(conn(), owner, s.vno).outcome.ok);
    exec_params("delete from bills where modify = $1 and instance = $2", owner.user_id, owner.instance);
  }
  // A new note of the clerk's takes lines in view mode.
  sale::NewLine fresh = line(3, 1, "3.33", "0");
  EXPECT_TRUE(sale::add_invoice_line(*clerk, delivery_kind(), {viewer.id(), 4}, fresh).outcome.ok);
}

TEST_F(NoteChangesTest, EveryNoteLayoutPrintsItsLinesAndValue) {
  exec_params("update medicines set mname = 'PARA 500' where mcode = 7");
  const SavedNote s = note({line(1, 10, "10.00", "5"), line(3, 3, "3.33", "0")});
  // 100.00 + VAT 5.00 + 9.99 = 114.99, rounded 115.00
  QTemporaryDir dir;
  for (int format = 1; format <= 4; ++format) {
    core::CustOptions o;
    o.dc_format = format;
    o.dc_paper = "ten_by_four";
    o.dc_copies = 2;
    const NotePrintChoice c = choose_note_print(o);
    // Format 1 has no number in its layout name; formats 2 to 4 add theirs, as in "invdc3".
    EXPECT_EQ(c.layout, format == 1 ? "invdc" : "invdc" + std::to_string(format));
    EXPECT_EQ(c.copies, 2);
    // The rows are read inside the transaction and the PDF is written after it has ended, so the
    // report data has to hold all that the layout needs.
    const report::ReportData data = work([&](auto& tx) { return prepare_note_print(tx, c, NoteKey::by_vno(s.vno)); });
    const QString pdf = dir.filePath(QString("dc%1.pdf").arg(format));
    report::write_pdf(data, pdf);
    const std::string text = pdf_text(pdf);
    // Copies are kept only when PELM_SCREENSHOTS names a directory, and the checks do not depend
    // on it. QFile::copy does not overwrite, so a copy from an earlier run stays as it was.
    if (const char* out = std::getenv("PELM_SCREENSHOTS")) QFile::copy(pdf, QString(out) + QString("/invdc%1.pdf").arg(format));
    EXPECT_NE(text.find("PARA 500"), std::string::npos) << format << text;
    EXPECT_NE(text.find("115.00"), std::string::npos) << format << text;
    EXPECT_NE(text.find(std::to_string(s.dn_no)), std::string::npos) << format;
    // By number, as the check list and the continuous print select it.
    EXPECT_EQ(work([&](auto& tx) { return prepare_note_print(tx, c, NoteKey::by_number(s.dn_no)); }).rows.size(), 2u);
  }
}

TEST_F(NoteChangesTest, AContinuousRangeWithAGapPrintsWhatIsThereAndAFailingJobStopsTheRun) {
  ASSERT_NO_FATAL_FAILURE(three_credit_bills());
  // Invoice 2 is gone: a gap in the range.
  const int gap_vno = value_of<int>("select vno from bills where op = 3 and inv_no_credit = 2 limit 1");
  // Bill 2 loses its number and goes back to op 1, an unconverted note. The range then holds bills
  // 1 and 3 alone, while the note itself still exists for the delivery note run further down.
  exec_params("update bills set inv_no_credit = 0, op = 1 where vno = $1", gap_vno);
  core::CustOptions o;
  o.bill_format = 1;
  o.cr_printer = "P1";
  const sale::PrinterList printers{{"P1"}, "P1"};
  std::vector<std::string> printed;
  QTemporaryDir dir;
  // Takes the place of the printer: each job becomes a PDF and is read back as text. The file is
  // named by the number of jobs so far, so no job overwrites another.
  const RunSink sink = [&](report::ReportData data, const QString& printer, int copies) {
    EXPECT_EQ(printer, "P1");
    EXPECT_EQ(copies, 1);
    const QString pdf = dir.filePath(QString("%1.pdf").arg(printed.size()));
    report::write_pdf(data, pdf);
    printed.push_back(pdf_text(pdf));
  };
  // The range 1 to 10 has a gap at 2 and runs past the last bill, and neither is an error: two
  // jobs are printed and the outcome is ok.
  const RunResult r = print_run(conn(), RunKind::CreditBills, 1, 10, "ten_by_six", o, sink, printers);
  ASSERT_TRUE(r.outcome.ok);
  EXPECT_EQ(r.printed, 2);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_NE(printed[0].find("11.00"), std::string::npos) << printed[0];  // 10.00 + VAT 0.50, rounded, read back
  // A range with no bill at all is different from one with gaps: the outcome is not ok and its
  // notice says that nothing was found.
  const RunResult none = print_run(conn(), RunKind::CashBills, 1, 10, "", o, sink, printers);
  EXPECT_FALSE(none.outcome.ok);
  EXPECT_EQ(none.outcome.notice->text, "No Cash Invoices were found in the specified range.");
  // The second job fails: the run stops there and names it.
  int sent = 0;
  const RunResult stopped = print_run(conn(), RunKind::CreditBills, 1, 10, "", o,
                                      [&](report::ReportData, const QString&, int) {
                                        // The second job sent is invoice 3, because number 2 is
                                        // missing, and so the notice names 3. The exception must
                                        // not leave print_run: it comes back as a failed outcome,
                                        // with printed counting the one job that went through.
                                        if (++sent == 2) throw std::runtime_error("paper out");
                                      },
                                      printers);
  EXPECT_FALSE(stopped.outcome.ok);
  EXPECT_EQ(stopped.printed, 1);
  EXPECT_TRUE(stopped.outcome.notice->text.startsWith("CREDIT INVOICE 3 COULD NOT BE PRINTED"))
      << stopped.outcome.notice->text.toStdString();
  // Delivery notes by number, converted ones included, with their copies.
  o.dc_copies = 3;
  o.dc_printer = "P1";
  int copies = 0;
  // The three notes are found whether converted or not, the one set back to op 1 among them. Each
  // is sent once with a copy count of 3, which gives 3 jobs and 9 copies.
  const RunResult notes = print_run(conn(), RunKind::DeliveryNotes, 1, 10, "", o,
                                    [&](report::ReportData, const QString&, int n) { copies += n; }, printers);
  ASSERT_TRUE(notes.outcome.ok);
  EXPECT_EQ(notes.printed, 3);
  EXPECT_EQ(copies, 9);
}

TEST_F(NoteChangesTest, ACentralSalesTaxBillPrintsInItsOwnLayoutAndAgentBillsStayOut) {
  note({line(1, 1, "10.00", "5")});
  BulkRequest req;
  req.parties = {kCustomer};
  req.from = QDate(2026, 4, 1);
  req.to = kBillDate;
  req.invoice_date = QDate(2026, 5, 20);
  ASSERT_EQ(convert_pending_notes(conn(), req).size(), 1u);
  const auto docs = work([&](auto& tx) { return run_documents(tx, RunKind::CreditBills, 1, 1); });
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].invoice, sale::InvoiceKind::Vat);
  // The same bill is relabelled in its stored rows and read again, so the kind of document follows
  // tax_type at the time of the run. Type 6 selects the central sales tax invoice.
  exec_params("update bills set tax_type = 6 where op = 3");
  EXPECT_EQ(work([&](auto& tx) { return run_documents(tx, RunKind::CreditBills, 1, 1); })[0].invoice,
            sale::InvoiceKind::CentralSalesTax);
  // The bill keeps tax type 6 here, so its absence from the run is due to ca_sale alone.
  exec_params("update bills set ca_sale = 1 where op = 3");
  EXPECT_TRUE(work([&](auto& tx) { return run_documents(tx, RunKind::CreditBills, 1, 1); }).empty());
}

TEST_F(NoteChangesTest, TheCheckListMarksAndUnmarksAWholeNote) {
  exec_params("insert into deliveryboy (code, name) values (3, 'Ravi'), (4, 'Anil')");
  const SavedNote a = note({line(1, 1, "10.00", "5"), line(3, 1, "3.33", "0")});
  const SavedNote b = note({line(1, 1, "10.00", "5")});
  exec_params("update bills set del_boy = 3 where vno = $1", a.vno);
  exec_params("update bills set del_boy = 4, checked = case when code = (select min(code) from bills where vno = $1) "
              "then 1 else 0 end where vno = $1",
              b.vno);
  // An empty boy selects the notes of all delivery boys, and a number those of that boy only.
  auto listed = [&](std::optional<int> boy) {
    return work([&](auto& tx) { return notes_for_check(tx, boy, QDate(2026, 5, 1), kBillDate); });
  };
  const auto all = listed(std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(all[0].checked);
  EXPECT_EQ(all[0].name, "CITY MEDICALS");
  ASSERT_EQ(listed(3).size(), 1u);
  EXPECT_TRUE(listed(4)[0].checked);
  // A from date later than the to date gives an empty list and not an error.
  EXPECT_TRUE(work([&](auto& tx) { return notes_for_check(tx, std::nullopt, kBillDate, QDate(2026, 5, 1)); }).empty());
  // The mark is set for the note as a whole, so both of its lines must change, and both must
  // change back when it is removed.
  ASSERT_TRUE(set_note_checked(conn(), a.vno, true).ok);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and checked = 1", a.vno), 2);
  ASSERT_TRUE(set_note_checked(conn(), a.vno, false).ok);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and checked = 0", a.vno), 2);
  const CheckNote lines = work([&](auto& tx) { return note_for_check(tx, a.dn_no); });
  EXPECT_EQ(lines.lines.size(), 2u);
  EXPECT_TRUE(lines.stamp.startsWith(QString("D.No: %1, USER NAME : ").arg(a.dn_no))) << lines.stamp.toStdString();
}

TEST_F(NoteChangesTest, ALotConversionKeepsTheTotalAndTheServerRefusesBelowZero) {
  struct Case {
    Split shown, wanted;
    bool ok;
    long t_sqty, t_fqty;
  };
  lot(9, 7, "CONV", "2027-06-30", 10, 0, "10.00", "5");
  // The first case asks for 8+3 = 11 out of 10, and the second keeps the total of 10 but puts the
  // sale side below zero; both are refused and the lot stays as it was. The last two move 2 units
  // to free and back, and each starts from the split the case before it left.
  for (const Case& c : {Case{{10, 0}, {8, 3}, false, 10, 0}, Case{{10, 0}, {-2, 12}, false, 10, 0},
                        Case{{10, 0}, {8, 2}, true, 8, 2}, Case{{8, 2}, {10, 0}, true, 10, 0}}) {
    const core::Outcome o = convert_lot(conn(), 9, c.shown, c.wanted);
    EXPECT_EQ(o.ok, c.ok);
    EXPECT_EQ(value_of<long>("select t_sqty from inventory where code = 9"), c.t_sqty);
    EXPECT_EQ(value_of<long>("select t_fqty from inventory where code = 9"), c.t_fqty);
  }
  // Four sold, then all ten left moved to free units: the split 0 and 6 of what is available.
  add(kOwner, line(9, 4, "10.00", "5"));
  // Of the 10 units 4 are on a line, so 6 are available and the split is made over those 6. The
  // refused attempt after it, 7 and -1, also adds up to 6, so the negative side is what it fails
  // on.
  EXPECT_TRUE(convert_lot(conn(), 9, {6, 0}, {0, 6}).ok);
  EXPECT_EQ(left(9), 0);
  EXPECT_EQ(left_free(9), 6);
  const core::Outcome refused = convert_lot(conn(), 9, {0, 6}, {7, -1});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.notice->text, kConversionFailedText);
  EXPECT_EQ(left(9), 0);
}

TEST_F(NoteChangesTest, TheListingNamesItsLayoutsHeadingsAndSelections) {
  ListChoice c;
  c.from = QDate(2026, 4, 1);
  c.to = QDate(2026, 4, 30);
  c.from_text = "01/04/26";
  c.to_text = "30/04/26";
  EXPECT_EQ(listing_report(c), "dn_list_cus_sum");
  // The upper bound is the day after the last one, with "less than", so the whole of 30 April is
  // included. The choice of all notes still asks for op below 4 and a note number above 0.
  EXPECT_EQ(listing_selection(c),
            "({bills.dn_date}>=date(2026,04,01) and {bills.dn_date}<date(2026,05,01)) and (({bills.op}<4) AND "
            "{bills.dn_no}>0)");
  EXPECT_EQ(listing_heading(c), "List Of ALL Delivery Notes From 01/04/26 To 30/04/26 Grouped By Customers.");
  // The same choice is changed step by step from here on, so the customer and the detail setting
  // stay in force for the arrangements below. Naming a customer changes the layout from "sum" to
  // "sel" and the end of the heading, where the entry appears without its surrounding blanks.
  c.code = 345;
  c.entry = " ALPHA ";
  c.detail = true;
  c.criteria = ListCriteria::NotConverted;
  EXPECT_EQ(listing_report(c), "dn_list_cus_sel_det");
  EXPECT_EQ(listing_heading(c), "List Of NOT CONVERTED Delivery Notes From 01/04/26 To 30/04/26 Of ALPHA.");
  EXPECT_NE(listing_selection(c).find(" and ({bills.op}=1)  and {ledger_acts.code}=345"), std::string::npos);
  c.arrangement = ListArrangement::DeliveryBoy;
  // Detail is still set, yet the delivery boy arrangement uses its summary layout.
  EXPECT_EQ(listing_report(c), "dn_list_del_boy_sum");
  c.arrangement = ListArrangement::Number;
  EXPECT_EQ(listing_report(c), "dn_list_no_det");
  // The arrangement by number leaves the customer out of the selection, although code is still
  // 345.
  EXPECT_EQ(listing_selection(c).find("ledger_acts"), std::string::npos);
}

// The listing prints its customers in the order of their names, two of one
// name apart, each with all its notes; and its delivery boys by name, the
// file's own UNDEFINED among them.
TEST_F(NoteChangesTest, TheListingOrdersCustomersAndDeliveryBoysByName) {
  // Alpha has the highest code, 350, so a listing ordered by code would put it last. The second
  // Beta Chemists shares its name with an existing customer, so grouping by name alone would merge
  // the two.
  exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values "
       "(349, 'Beta Chemists', 91, 5, 0), (350, 'Alpha Traders', 91, 5, 0)");
  exec("insert into deliveryboy (code, name) values (1, 'Aaron')");
  // The notes of customer 349 are the first and the third, with another customer's between them. A
  // listing in note order would tear them apart, and n4, the last saved, has to print first.
  const SavedNote n1 = note({line(1, 1, "10.00", "5")}, 349);
  const SavedNote n2 = note({line(1, 2, "10.00", "5")}, kSecondCustomer);
  const SavedNote n3 = note({line(1, 3, "10.00", "5")}, 349);
  const SavedNote n4 = note({line(1, 4, "10.00", "5")}, 350);
  exec_params("update bills set del_boy = 1 where vno = $1", n4.vno);
  ListChoice c;
  c.from = QDate(2026, 4, 1);
  c.to = QDate(2027, 3, 31);
  c.from_text = "01/04/26";
  c.to_text = "31/03/27";
  auto printed = [&](const ListChoice& choice) {
    return report::draft_text(report_window::build_report(conn(), listing_request(choice, false), "PHARMA"));
  };
  // Where each text first prints; every one must.
  auto at = [](const std::string& text, const std::string& what) {
    const auto p = text.find(what);
    EXPECT_NE(p, std::string::npos) << what << " in\n" << text;
    return p;
  };
  // The closing blank keeps "D.C. 1 " from matching the start of a longer number such as 10.
  auto dc = [](const SavedNote& n) { return "D.C. " + std::to_string(n.dn_no) + " "; };
  for (bool detail : {true, false}) {
    c.detail = detail;
    c.arrangement = ListArrangement::Customer;
    const std::string text = printed(c);
    // Alpha (350), Beta (347), Beta (349): n4, n2, then n1 and n3 together.
    EXPECT_LT(at(text, dc(n4)), at(text, dc(n2))) << text;
    EXPECT_LT(at(text, dc(n2)), at(text, "Total Beta Chemists")) << text;
    // The total of the first Beta Chemists stands between its own note and those of the second, so
    // the two customers of one name are kept as separate groups.
    EXPECT_LT(at(text, "Total Beta Chemists"), at(text, dc(n1))) << text;
    EXPECT_LT(at(text, dc(n1)), at(text, dc(n3))) << text;
    // The first total after n1 must also be the last in the text. If n1 and n3 were printed as
    // separate groups there would be one more total, and the two positions would differ.
    EXPECT_EQ(text.find("Total Beta Chemists", at(text, dc(n1))), text.rfind("Total Beta Chemists")) << text;
  }
  c.detail = false;
  c.arrangement = ListArrangement::DeliveryBoy;
  const std::string text = printed(c);
  EXPECT_LT(at(text, "DELIVERY BOY Aaron"), at(text, "DELIVERY BOY UNDEFINED")) << text;
  EXPECT_LT(at(text, dc(n4)), at(text, dc(n1))) << text;
}

// A run reads each layout once and gives every bill its own: a central
// sales-tax bill between two VAT bills prints in the CST layout, the bills
// either side in the layout of the options, each on the paper of the run.
TEST_F(NoteChangesTest, ARunGivesEachBillItsOwnLayout) {
  ASSERT_NO_FATAL_FAILURE(three_credit_bills());
  // The middle bill is the one changed, so a layout carried over from one job to the next would
  // show in the second or the third job.
  exec_params("update bills set tax_type = $1 where op = $2 and inv_no_credit = $3", 6, 3, 2);
  core::CustOptions o;
  o.bill_format = 2;
  o.cr_printer = "P1";
  std::vector<std::pair<std::string, std::string>> jobs;  // layout, paper
  const RunResult r = print_run(conn(), RunKind::CreditBills, 1, 3, "ten_by_six", o,
                                [&](report::ReportData data, const QString&, int) {
                                  jobs.emplace_back(data.definition.name, data.definition.paper);
                                },
                                sale::PrinterList{{"P1"}, "P1"});
  ASSERT_TRUE(r.outcome.ok);
  // Format 2 of the options applies to bills 1 and 3 and is passed over for the central sales tax
  // bill, while the paper given to the run applies to all three. Comparing the whole list also
  // checks the order and the number of jobs.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"invoices/invoice2.report", "ten_by_six"},
      {"invoices/invoice_cst.report", "ten_by_six"},
      {"invoices/invoice2.report", "ten_by_six"}};
  EXPECT_EQ(jobs, expected);
}

}  // namespace
}  // namespace pelm::delivery::test
