// Line changes of credit notes on the real server, each refusal moving
// nothing: the last line of a reopened note, the VAT classes of each regime
// at ADD and MODIFY, a negative D. RATE, a reopened note barred while it is
// open (and given back as saved); an invoice not offered a note being
// changed; and the products a return may be of, discontinued ones among
// them, with their stock.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "core/shared/notice.h"
#include "credit_note_fixture.h"
#include "credit_notes/credit_note_give_back.h"
#include "credit_notes/credit_note_lists.h"
#include "credit_notes/credit_note_reopen.h"
#include "document/line_store.h"
#include "posting/credits.h"
#include "support/second_user.h"

namespace pelm::credit_notes {
namespace {

class CreditNoteChangesTest : public CreditNoteTest {
 protected:
  // Everything a refused change could have moved, as one text.
  std::string book() {
    return value_of<std::string>(
        "select (select coalesce(string_agg(code || ':' || p_sqty || ':' || p_fqty || ':' || tax_rate || ':' || "
        "s_rate2 || ':' || vno, ',' order by code), '') from inventory) || '|' || "
        "(select coalesce(string_agg(code || ':' || recact || '>' || payact || ':' || amount, ',' order by code), '') "
        "from daybok) || '|' || (select coalesce(string_agg(code || ':' || ori_cr_amt, ',' order by code), '') "
        "from outstandings) || '|' || (select inv_code from sequences)");
  }
  // A note's lots, every column a change or a give-back could move.
  std::string lots(int vno) {
    return value_of<std::string>(
        "select string_agg(concat_ws(':', code, mcode, batch, p_sqty, p_fqty, t_sqty, t_fqty, a_sqty, a_fqty, p_rate, "
        "tax_rate, cr_note_no, vdate, unsaved, modify), ',' order by code) from inventory where vno = $1",
        vno);
  }
};

// A clerk holding a credit note window's rights saves a note, reopens it,
// changes and saves it again, and, once its month is locked, has it given
// back when he closes the window, in either trade, as the administrator does.
TEST_F(CreditNoteChangesTest, AClerkWithTheWindowsRightsSavesReopensAndGivesBackANote) {
  struct Case {
    Trade trade;
    std::initializer_list<std::string_view> rights;
  };
  const Case cases[] = {
      {Trade::Own, {"mmpur", "stkinmm", "mnu_cn_note", "mnu_sec_op", "mnu_cr_note_mod"}},
      {Trade::Agent, {"mnu_ca", "mnu_ca_stkin", "mnu_cr_note_ca", "mnu_sec_op", "mnu_CA_cr_mod"}},
  };
  pelm::test::SecondUser clerk_user(conn(), file);
  const int id = clerk_user.id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trade == Trade::Own ? "own" : "agent");
    exec("delete from datalock");
    auto clerk = clerk_user.connect();
    clerk_user.forbid_all();
    clerk_user.allow(c.rights);
    NoteLine l = line("20", 10, "0");
    if (c.trade == Trade::Agent) l.stk_status = 13;
    CreditNote n = note({}, c.trade);
    n.user = id;
    n.lots = {add_note_line(*clerk, c.trade, 0, id, 0, kCustomer, l)};
    total_lines(n.heads, {l}, c.trade, 0);
    const SavedNote s = save_credit_note(*clerk, n, kFyStart, kFyEnd);
    ASSERT_GT(s.vno, 0);

    LoadedNote loaded = reopen_note(*clerk, c.trade, id, s.vno, 0);
    ASSERT_TRUE(loaded.claimed);
    l.qty = 8;
    modify_note_line(*clerk, c.trade, 0, id, loaded.lines[0].code, l);
    CreditNote again = loaded.note;
    again.user = id;
    again.lots = {loaded.lines[0].code};
    total_lines(again.heads, {l}, c.trade, 0);
    EXPECT_EQ(save_credit_note(*clerk, again, kFyStart, kFyEnd).vno, s.vno);
    EXPECT_EQ(credited(s.vno), 16000);

    ASSERT_TRUE(reopen_note(*clerk, c.trade, id, s.vno, 0).claimed);
    const std::string saved = lots(s.vno);
    exec("insert into datalock (month) values (7)");
    EXPECT_TRUE(give_back_note(*clerk, c.trade, id, s.vno));
    EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", s.vno), 1);
  }
  exec("delete from datalock");
}

TEST_F(CreditNoteChangesTest, TheOnlyLineOfAReopenedNoteIsNeverDeleted) {
  // Deleting the only line of a reopened note deleted its lot and left the
  // note's day-book rows and open item standing without its goods.
  const SavedNote s = save_credit_note(conn(), note({line("10", 10, "4", 1, "4")}), kFyStart, kFyEnd);
  LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, s.vno, 0);
  ASSERT_TRUE(loaded.claimed);
  const std::string before = book();
  try {
    delete_note_line(conn(), 1, loaded.lines[0].code);
    FAIL() << "deleted";
  } catch (const document::LineRefused& r) {
    EXPECT_EQ(r.title(), "Pelm : PERMISSION DENIED");
    EXPECT_EQ(r.text(), "LAST ROW IN MODIFICATION NOT PERMITTED.");
  }
  EXPECT_EQ(book(), before);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", s.vno), 2);

  // With a second line added to it, either may go, but not both.
  const long added = add(line("20", 5, "12.5", 1, "12.5"), Trade::Own, 0, s.vno);
  delete_note_line(conn(), 1, loaded.lines[0].code);
  const std::string one_left = book();
  EXPECT_THROW(delete_note_line(conn(), 1, added), document::LineRefused);
  EXPECT_EQ(book(), one_left);
  // A new note's only line is an ordinary line.
  const long fresh = add(line("30", 1, "0"));
  delete_note_line(conn(), 1, fresh);
  EXPECT_EQ(value_of<long>("select count(*) from inventory where code = $1", fresh), 0);
  // The note's changed lots are its rows while its window holds it: the
  // check of the books names it until it is saved or given back.
  log_ons_.take({1});
  EXPECT_EQ(posting::books_report(posting::check_books(conn())),
            "LinesOffDayBook: CREDIT NOTE (VNO " + std::to_string(s.vno) + ") credits 104.00 for its goods, where its "
            "lots of 5 units come to 113.00.\n");
  books_by_hand_ = true;  // the check is made above
}

TEST_F(CreditNoteChangesTest, ANoteBarredWhileReopenedTakesNoChangeAndGoesBackAsSaved) {
  // A note reopened and then locked from another workstation took a MODIFY
  // to 7 units that SAVE then refused; the window could not be closed, and
  // the recovery said the note was given back unchanged while it stamped the
  // 7-unit lot as saved against the day book's 200.00.
  enum class Bar { LockedMonth, TakenUp };
  enum class Exit { Closing, Recovery };
  const std::pair<Bar, Exit> cases[] = {
      {Bar::LockedMonth, Exit::Closing}, {Bar::LockedMonth, Exit::Recovery},
      {Bar::TakenUp, Exit::Closing},     {Bar::TakenUp, Exit::Recovery}};
  for (const auto& [bar, exit] : cases) {
    SCOPED_TRACE(std::string(bar == Bar::LockedMonth ? "month locked" : "taken up by an invoice") +
                 (exit == Exit::Closing ? ", closed" : ", recovered"));
    // 10 units at 20.00 and 5 at 10.00: the day book credits 250.00.
    const SavedNote s =
        save_credit_note(conn(), note({line("20", 10, "0"), line("10", 5, "0")}), kFyStart, kFyEnd);
    ASSERT_EQ(credited(s.vno), 25000);
    const std::string saved = lots(s.vno);
    LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, s.vno, 0);
    ASSERT_TRUE(loaded.claimed);
    const long first = loaded.lines[0].code, second = loaded.lines[1].code;
    // Changed while it may: 8 units, the second line deleted, a third added.
    modify_note_line(conn(), Trade::Own, 0, 1, first, line("20", 8, "0"));
    delete_note_line(conn(), 1, second);
    const long added = add(line("30", 2, "0"), Trade::Own, 0, s.vno);
    // While it may still be saved, closing does not give it back.
    const std::string changed = book();
    EXPECT_FALSE(give_back_note(conn(), Trade::Own, 1, s.vno));
    EXPECT_EQ(book(), changed);

    // Barred from another workstation.
    {
      auto other = file.connect();
      pqxx::work tx(*other);
      if (bar == Bar::LockedMonth) {
        tx.exec0("insert into datalock (month) values (7)");
      } else {
        tx.exec_params0("insert into outstandings (vno, v_type, bill_no, party_act, ori_dr_amt) "
                        "values (90, 'SB', 'C-55', $1, 500)",
                        kCustomer);
        tx.exec_params0("update outstandings set adj_no = 90 where vno = $1 and v_type = 'CN'", s.vno);
      }
      tx.commit();
    }
    const std::string barred = book();
    const char* reason = bar == Bar::LockedMonth ? "THE MONTH OF THIS CREDIT NOTE IS LOCKED. IT CAN NOT BE CHANGED."
                                                 : "READ ONLY. ADJ BILL NO C-55";
    try {
      modify_note_line(conn(), Trade::Own, 0, 1, first, line("20", 7, "0"));
      ADD_FAILURE() << "modified";
    } catch (const core::Refused& r) {
      EXPECT_EQ(r.notice().text, reason);
    }
    EXPECT_THROW(add(line("30", 1, "0"), Trade::Own, 0, s.vno), core::Refused);
    EXPECT_THROW(delete_note_line(conn(), 1, added), core::Refused);
    CreditNote again = loaded.note;
    again.lots = {first, added};
    total_lines(again.heads, {line("20", 8, "0"), line("30", 2, "0")}, Trade::Own, 0);
    EXPECT_THROW(save_credit_note(conn(), again, kFyStart, kFyEnd), core::Refused);
    EXPECT_EQ(book(), barred);

    // Closing the window, or the recovery at the next start, gives the note
    // back as it was saved: the lots agree with the day book again.
    if (exit == Exit::Closing) {
      EXPECT_TRUE(give_back_note(conn(), Trade::Own, 1, s.vno));
    } else {
      const Recovered r = recover_note(conn(), Trade::Own, 1, 0);
      EXPECT_TRUE(r.released);
      EXPECT_TRUE(r.loaded.lines.empty());
    }
    EXPECT_EQ(lots(s.vno), saved);
    EXPECT_EQ(value_of<long>("select count(*) from inventory where code = $1", added), 0);
    EXPECT_EQ(value_of<long>("select (sum(p_sqty * p_rate) * 100)::bigint from inventory where vno = $1", s.vno),
              credited(s.vno));
    EXPECT_EQ(value("select count(*) from reopened_lots"), 0);
    {
      pqxx::read_transaction tx(conn());
      EXPECT_EQ(saved_notes(tx, Trade::Own, kCustomer).front().vno, s.vno);
    }
    exec("delete from datalock; update outstandings set adj_no = 0 where v_type = 'CN'; "
         "delete from outstandings where vno = 90");
  }
}

TEST_F(CreditNoteChangesTest, ANoteSavedWhileABillTakesItsCreditWaitsAndIsRefused) {
  // A note of 10 x 20.00 reopened and changed to 7 was saved while another
  // workstation's bill held its credit taken: the save waited, then wrote
  // the credit open again, 140.00, while the bill had taken 200.00 off.
  const SavedNote s = save_credit_note(conn(), note({line("20", 10, "0")}), kFyStart, kFyEnd);
  LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, s.vno, 0);
  ASSERT_TRUE(loaded.claimed);
  const long lot = loaded.lines[0].code;
  modify_note_line(conn(), Trade::Own, 0, 1, lot, line("20", 7, "0"));
  CreditNote changed = loaded.note;
  total_lines(changed.heads, {line("20", 7, "0")}, Trade::Own, 0);
  const auto credit = [&] {
    return value_of<std::string>(
        "select adj_no || ' ' || credit_taken || ' ' || ori_cr_amt from outstandings where vno = $1 and v_type = 'CN'",
        s.vno);
  };
  const auto day_book = [&] { return rows(s.vno); };
  const std::vector<std::string> posted = day_book();

  // Bill 12 (VNO 90) takes the credit on another workstation, not yet committed.
  books_by_hand_ = true;  // the bill is rows written by hand, posted nowhere
  auto other = file.connect();
  pqxx::work held(*other);
  held.exec_params0("insert into outstandings (vno, v_type, bill_no, party_act, ori_dr_amt) "
                    "values (90, 'SR', '12', $1, 500)",
                    kCustomer);
  held.exec_params0("update outstandings set adj_no = 90, credit_taken = 1 where vno = $1 and v_type = 'CN'", s.vno);
  std::optional<std::string> refusal;
  bool saved = false;
  std::thread saving([&] {
    auto c = file.connect();
    try {
      save_credit_note(*c, changed, kFyStart, kFyEnd);
      saved = true;
    } catch (const core::Refused& r) {
      refusal = r.notice().text.toStdString();
    } catch (const std::exception& e) {
      refusal = std::string("failed: ") + e.what();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  held.commit();
  saving.join();
  EXPECT_FALSE(saved);
  EXPECT_EQ(refusal, std::optional<std::string>("READ ONLY. ADJ BILL NO 12"));
  // Nothing written: the bill keeps the credit whole, the day book the note
  // as saved, the changed line stays the user's to give back.
  EXPECT_EQ(credit(), "90 1 200.00");
  EXPECT_EQ(day_book(), posted);
  EXPECT_EQ(credited(s.vno), 20000);
  EXPECT_EQ(value_of<std::string>("select p_sqty || ' ' || unsaved || ' ' || modify from inventory where code = $1", lot),
            "7 3 1");
  EXPECT_TRUE(give_back_note(conn(), Trade::Own, 1, s.vno));
  EXPECT_EQ(value_of<long>("select p_sqty from inventory where code = $1", lot), 10);
}

TEST_F(CreditNoteChangesTest, ANoteRaisedAndSoldFromThenBarredIsHeldBackAndTold) {
  // A note of 10 x 20 at 4 % reopened and raised to 15, 12 sold from the
  // lot, then barred: putting 10 back under the 12 sold broke the lot's
  // stock, so the give-back failed every time ("TRY AGAIN."), the window
  // could not close, and the recovery said the note could not be read.
  enum class Bar { LockedMonth, TakenUp };
  int bill_line = 1;
  for (const Bar bar : {Bar::LockedMonth, Bar::TakenUp}) {
    SCOPED_TRACE(bar == Bar::LockedMonth ? "month locked" : "taken up by an invoice");
    const SavedNote s = save_credit_note(conn(), note({line("20", 10, "4", 1, "4")}), kFyStart, kFyEnd);
    ASSERT_EQ(credited(s.vno), 20800);
    LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, s.vno, 0);
    ASSERT_TRUE(loaded.claimed);
    const long lot = loaded.lines[0].code;
    modify_note_line(conn(), Trade::Own, 0, 1, lot, line("20", 15, "4", 1, "4"));
    const int sale = bill_line++;
    exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, tax_rate, dn_date) "
                "values ($1, $2, 7, 12, 0, 0, 0, '2026-07-20')",
                sale, lot);
    ASSERT_EQ(value_of<long>("select a_sqty from inventory where code = $1", lot), 3);
    if (bar == Bar::LockedMonth) {
      exec("insert into datalock (month) values (7)");
    } else {
      exec_params("insert into outstandings (vno, v_type, bill_no, party_act, ori_dr_amt) values (90, 'SR', '12', $1, 500)",
                  kCustomer);
      exec_params("update outstandings set adj_no = 90, credit_taken = 1 where vno = $1 and v_type = 'CN'", s.vno);
    }
    const std::string reason = bar == Bar::LockedMonth
                                   ? "THE MONTH OF THIS CREDIT NOTE IS LOCKED. IT CAN NOT BE CHANGED."
                                   : "READ ONLY. ADJ BILL NO 12";
    const std::string told = reason + "\n" + kHeldBackText +
                             "12 OF PARACIP BATCH B1 LEFT THE STOCK, THE NOTE AS SAVED RETURNED 10. IT STAYS WITH "
                             "YOU AS CHANGED, OFFERED TO NO BILL. SAVE IT WHEN IT MAY CHANGE AGAIN (IT COMES BACK TO "
                             "THIS WINDOW THEN), OR RETURN TO ITS LOTS WHAT LEFT THEM BEYOND WHAT THE NOTE AS SAVED "
                             "RETURNED, AND CLOSE IT AGAIN.";
    const std::string barred = book() + lots(s.vno);
    // Closing: refused at once, every time the same, saying what stands in
    // the way; nothing written.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        give_back_note(conn(), Trade::Own, 1, s.vno);
        ADD_FAILURE() << "given back";
      } catch (const HeldBack& h) {
        EXPECT_EQ(h.notice().text.toStdString(), told);
      }
    }
    EXPECT_EQ(book() + lots(s.vno), barred);
    // The lot's stock agrees with what left it; the day book keeps the note as saved.
    EXPECT_EQ(value_of<std::string>("select t_sqty || ' ' || a_sqty from inventory where code = $1", lot), "15 3");
    EXPECT_EQ(credited(s.vno), 20800);
    // The recovery tells the same, passes the note over and brings back the
    // next one: a new note's line.
    const long fresh = add(line("30", 1, "0"));
    Recovered r = recover_note(conn(), Trade::Own, 1, 0);
    ASSERT_EQ(r.held_back.size(), 1u);
    EXPECT_EQ(r.held_back[0].text.toStdString(), told);
    EXPECT_FALSE(r.released);
    ASSERT_EQ(r.loaded.lines.size(), 1u);
    EXPECT_EQ(r.loaded.lines[0].code, fresh);
    EXPECT_EQ(r.loaded.note.vno, 0);
    delete_note_line(conn(), 1, fresh);
    EXPECT_EQ(book() + lots(s.vno), barred);

    if (bar == Bar::LockedMonth) {
      // The month open again, the note comes back as changed and is saved:
      // the day book credits the 15 returned.
      exec("delete from datalock");
      r = recover_note(conn(), Trade::Own, 1, 0);
      EXPECT_TRUE(r.held_back.empty());
      ASSERT_EQ(r.loaded.note.vno, s.vno);
      save_credit_note(conn(), r.loaded.note, kFyStart, kFyEnd);
      EXPECT_EQ(credited(s.vno), 31200);
    } else {
      // What was sold beyond the 10 returned back in the lot, the note goes
      // back as it was saved.
      exec_params("update bills set sqty = 10 where code = $1", sale);
      EXPECT_TRUE(give_back_note(conn(), Trade::Own, 1, s.vno));
      EXPECT_EQ(value_of<std::string>("select t_sqty || ' ' || a_sqty || ' ' || unsaved || ' ' || modify "
                                      "from inventory where code = $1",
                                      lot),
                "10 0 0 0");
      EXPECT_EQ(credited(s.vno), 20800);
    }
    EXPECT_EQ(value("select count(*) from reopened_lots"), 0);
    exec("delete from datalock; update outstandings set adj_no = 0, credit_taken = 0 where v_type = 'CN'; "
         "delete from outstandings where vno = 90");
  }
}

TEST_F(CreditNoteChangesTest, AnInvoiceIsNotOfferedANoteBeingChanged) {
  // Another workstation's invoice listed a credit note reopened for change
  // among the open credits, and took it up under its user.
  const SavedNote s = save_credit_note(conn(), note({line("20", 10, "0")}), kFyStart, kFyEnd);
  const auto offered = [&] {
    pqxx::read_transaction tx(conn());
    long n = 0;
    for (const auto& c : posting::open_credits(tx, {kCustomer, kDate.addDays(40)})) n += c.vno == s.vno;
    return n;
  };
  EXPECT_EQ(offered(), 1);
  LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, s.vno, 0);
  ASSERT_TRUE(loaded.claimed);
  EXPECT_EQ(offered(), 0);
  save_credit_note(conn(), loaded.note, kFyStart, kFyEnd);
  EXPECT_EQ(offered(), 1);
  EXPECT_EQ(value("select count(*) from reopened_lots"), 0);
}

TEST_F(CreditNoteChangesTest, TheVatClassesOfEachRegimeAtAddAndModify) {
  // A file of regime 3 took a VAT class of 4 and wrote the lot.
  struct Case {
    Trade trade;
    int regime;
    const char* vat;
    bool taken;
  };
  const Case cases[] = {
      {Trade::Own, 3, "0", true},      {Trade::Own, 3, "5", true},      {Trade::Own, 3, "14", true},
      {Trade::Own, 3, "4", false},     {Trade::Own, 3, "12.5", false},  {Trade::Own, 3, "13.5", false},
      {Trade::Own, 0, "4", true},      {Trade::Own, 0, "12.5", true},   {Trade::Own, 0, "5", false},
      {Trade::Own, 0, "7", false},     {Trade::Own, 1, "4", true},      {Trade::Own, 1, "5", true},
      {Trade::Own, 1, "13.5", true},   {Trade::Own, 1, "12.5", false},  {Trade::Own, 2, "5", true},
      {Trade::Own, 2, "12.5", true},   {Trade::Own, 2, "4", false},     {Trade::Agent, 3, "4", true},
      {Trade::Agent, 3, "12.5", true}, {Trade::Agent, 3, "5", false},   {Trade::Agent, 1, "13.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.trade == Trade::Agent ? "agent" : "own") + " regime " + std::to_string(c.regime) +
                 " VAT " + c.vat);
    NoteLine l = line("10", 2, c.vat);
    if (c.trade == Trade::Agent) l.stk_status = 13;
    // ADD.
    const std::string before = book();
    if (c.taken) {
      const long lot = add(l, c.trade, c.regime);
      EXPECT_EQ(value_of<long>("select (tax_rate * 100)::bigint from inventory where code = $1", lot),
                p(c.vat).raw() / 100);
    } else {
      try {
        add(l, c.trade, c.regime);
        ADD_FAILURE() << "added";
      } catch (const core::Refused& r) {
        EXPECT_EQ(r.notice().text, "INVALID TAX RATE");
        EXPECT_EQ(r.notice().focus, "txt_tax_rate");
      }
      EXPECT_EQ(book(), before);
    }
    // MODIFY of a tax-free line to the class.
    NoteLine free_of_tax = line("10", 2, "0");
    free_of_tax.stk_status = l.stk_status;
    const long lot = add(free_of_tax, c.trade, c.regime);
    const std::string unchanged = book();
    if (c.taken) {
      modify_note_line(conn(), c.trade, c.regime, 1, lot, l);
      EXPECT_EQ(value_of<long>("select (tax_rate * 100)::bigint from inventory where code = $1", lot),
                p(c.vat).raw() / 100);
    } else {
      EXPECT_THROW(modify_note_line(conn(), c.trade, c.regime, 1, lot, l), core::Refused);
      EXPECT_EQ(book(), unchanged);
    }
  }
}

TEST_F(CreditNoteChangesTest, ANegativeDealerRateIsNeverStored) {
  // A D. RATE below 0 was written into the lot as its sale rate 2.
  NoteLine l = line("10", 2, "4");
  l.s_rate2 = m("-1");
  const std::string before = book();
  try {
    add(l);
    FAIL() << "added";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "INVALID DATA");
    EXPECT_EQ(r.notice().focus, "txt_s_rate2");
  }
  EXPECT_EQ(book(), before);
  NoteLine good = line("10", 2, "4");
  good.s_rate2 = m("9.50");
  const long lot = add(good);
  const std::string stored = book();
  EXPECT_THROW(modify_note_line(conn(), Trade::Own, 0, 1, lot, l), core::Refused);
  EXPECT_EQ(book(), stored);
  l.s_rate2 = m("0");
  modify_note_line(conn(), Trade::Own, 0, 1, lot, l);
  EXPECT_EQ(value_of<std::string>("select s_rate2::text from inventory where code = $1", lot), "0.00");
}

TEST_F(CreditNoteChangesTest, DiscontinuedProductsAreListedWithTheStockOfEveryTrade) {
  // Discontinued products were left out of the pick list, and the agent
  // window counted only status 14 as other stock.
  exec("insert into medicines (mcode, mname, packing, manufacturer, discontinue, exp_app) values "
       "(8, 'Paradol', '1 BTL', 1, 1, 0), (9, 'Zincol', '1 BTL', 1, 0, 1)");
  exec("insert into manufactures (man_code, man_name, shortname) values (2, 'BETA', 'BT')");
  exec("insert into medicines (mcode, mname, packing, manufacturer) values (10, 'Paracal', '5 TAB', 2)");
  // Lots of product 7: own salable 10 + 2 free, own expired 3, agent salable
  // 4 + 1 free, agent non-salable 5.
  exec("insert into inventory (code, mcode, p_sqty, p_fqty, op, stk_status, ca_sale) values "
       "(9001, 7, 10, 2, 2, 1, 0), (9002, 7, 3, 0, 2, 8, 0), (9003, 7, 4, 1, 2, 13, 1), (9004, 7, 5, 0, 2, 14, 1)");
  struct Shown {
    std::string name;
    std::optional<long> sqty, fqty, eqty;
    int exp_app;
  };
  auto listed = [&](const char* typed, int maker, Trade trade) {
    pqxx::read_transaction tx(conn());
    std::map<int, Shown> out;
    for (const auto& r : return_products(tx, typed, maker, trade))
      out[r.mcode] = {r.name, r.sqty, r.fqty, r.eqty, r.exp_app};
    return out;
  };
  auto own = listed("par", 0, Trade::Own);
  ASSERT_EQ(own.size(), 3u);  // Paracip, the discontinued Paradol, Paracal
  EXPECT_EQ(own[8].name, "PARADOL");
  EXPECT_EQ(own[8].exp_app, 0);
  EXPECT_FALSE(own[8].sqty || own[8].fqty || own[8].eqty);
  EXPECT_EQ(own[7].sqty, 10);
  EXPECT_EQ(own[7].fqty, 2);
  EXPECT_EQ(own[7].eqty, 3 + 4 + 1 + 5);  // every lot above status 5, whoever's
  auto agent = listed("PAR", 0, Trade::Agent);
  EXPECT_EQ(agent[7].sqty, 4);
  EXPECT_EQ(agent[7].fqty, 1);
  EXPECT_EQ(agent[7].eqty, 3 + 4 + 1 + 5);
  EXPECT_EQ(listed("PAR", 2, Trade::Own).size(), 1u);
  EXPECT_TRUE(listed("par%", 0, Trade::Own).empty());  // the typed % is a percent sign

  // A discontinued product is returned like any other.
  NoteLine l = line("10", 2, "4");
  l.mcode = 8;
  const long lot = add(l);
  EXPECT_EQ(value_of<long>("select mcode from inventory where code = $1 and unsaved = 3", lot), 8);
}

}  // namespace
}  // namespace pelm::credit_notes
