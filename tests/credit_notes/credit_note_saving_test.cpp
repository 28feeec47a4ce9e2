// Credit notes on the real server: a table of notes (tax types, both trades,
// regimes, rounding both ways, a reopened note carrying heads a user cannot
// type) with their exact CN rows and open item, balancing to the paisa and
// keeping the trial balance; the gap-free numbers; the later-sale refusal
// rolling everything back; a note taken up by an invoice unchangeable; two
// workstations reopening one note; recovery one note at a time; line changes
// against what has left the lot.
#include <gtest/gtest.h>

#include <map>

#include "core/shared/notice.h"
#include "credit_notes/credit_note_print.h"
#include "credit_notes/credit_note_reopen.h"
#include "credit_notes/credit_note_saving.h"
#include "document/line_store.h"
#include "platform/db/db_error.h"
#include "platform/report/text_output.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_summary.h"
#include "credit_note_fixture.h"

namespace pelm::credit_notes {
namespace {

TEST(CreditNoteLineAmounts, FollowTheTaxTypes) {
  // 10 x 20 at 10 % discount, 4 % tax on the net rate.
  LineAmounts a = line_amounts(line("20", 10, "4", 1, "4", "10"));
  EXPECT_EQ(a.basic, m("200"));
  EXPECT_EQ(a.discount, m("20"));
  EXPECT_EQ(a.tax_col_on, m("180"));
  EXPECT_EQ(a.tax, m("7.20"));
  EXPECT_EQ(a.total, m("187.20"));
  // On the undiscounted MRP; types 4 and 5 count the free quantity too.
  EXPECT_EQ(line_amounts(line("20", 10, "4", 3, "4", "10")).total, m("192.00"));
  EXPECT_EQ(line_amounts(line("20", 10, "4", 4, "4", "10", 2)).tax_col_on, m("360.00"));
  EXPECT_EQ(line_amounts(line("20", 10, "4", 5, "4", "10", 2)).tax, m("14.40"));
  // The net rate is not rounded before it is multiplied: 10.33 less 7 % is 9.6069.
  EXPECT_EQ(line_amounts(line("10.33", 100, "4", 1, "5", "7")).tax_col_on, m("960.69"));
  EXPECT_EQ(line_amounts(line("10.33", 100, "4", 1, "5", "7")).tax, m("48.03"));
}

TEST(CreditNoteTotals, EachLineInOneClassAndRoundedToRupees) {
  NoteHeads h;
  h[Head::PurIs] = m("10");
  // P.TAX 4 on a 12.5 % line: the goods are the high class's, the tax worked
  // out at 4 % the low class's, counted once.
  total_lines(h, {line("10", 100, "12.5", 1, "4"), line("3.33", 7, "0")}, Trade::Own, 0);
  EXPECT_EQ(h[Head::Pur12], m("1000"));
  EXPECT_EQ(h[Head::Vat12], m("0"));
  EXPECT_EQ(h[Head::Vat4], m("40"));
  EXPECT_EQ(h.mrp_tot4, m("1000"));
  EXPECT_EQ(h.mrp_tot12, m("0"));
  EXPECT_EQ(h[Head::Pur0], m("23.31"));
  EXPECT_EQ(h[Head::Round], m("-0.31"));
  EXPECT_EQ(h.total, m("1063"));
  EXPECT_EQ(h[Head::PurIs], m("10"));  // kept
  EXPECT_EQ(net_credit(h), m("1073"));
  // Regime 2 has no 4 % class; regime 1 takes 4 and 5 as low.
  EXPECT_FALSE(vat_class(p("4"), Trade::Own, 2));
  EXPECT_EQ(vat_class(p("4"), Trade::Own, 1), VatClass::Low);
  EXPECT_FALSE(vat_class(p("5"), Trade::Agent, 1));
  EXPECT_FALSE(vat_class(p("7"), Trade::Own, 0));
}

TEST(CreditNoteTotals, TaxCountsOnceUnderTheClassOfItsReturnTaxRate) {
  // The tax of a line whose return tax rate and VAT class differ went with
  // the goods' class (into the exempt returns for VAT 0), so output VAT lost it.
  struct Case {
    const char* what;
    int regime;
    const char* vat;
    const char* p_tax;
    const char* pur4, *vat4, *pur12, *vat12, *pur0;
  };
  const Case cases[] = {
      {"4 % tax on exempt goods", 0, "0", "4", "0", "4", "0", "0", "100"},
      {"12.5 % tax on exempt goods", 0, "0", "12.5", "0", "0", "0", "12.5", "100"},
      {"4 % tax on high-class goods", 0, "12.5", "4", "0", "4", "100", "0", "0"},
      {"14 % tax on low-class goods, regime 3", 3, "5", "14", "100", "0", "0", "14", "0"},
      {"same rate", 1, "13.5", "13.5", "0", "0", "100", "13.5", "0"},
      {"no tax on low-class goods", 0, "4", "0", "100", "0", "0", "0", "0"},
      {"a tax rate of no class goes with the goods", 0, "12.5", "5", "0", "0", "100", "5", "0"},
      {"and stays with exempt goods", 0, "0", "5", "0", "0", "0", "0", "105"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NoteHeads h;
    total_lines(h, {line("100", 1, c.vat, 1, c.p_tax)}, Trade::Own, c.regime);
    EXPECT_EQ(h[Head::Pur4], m(c.pur4));
    EXPECT_EQ(h[Head::Vat4], m(c.vat4));
    EXPECT_EQ(h[Head::Pur12], m(c.pur12));
    EXPECT_EQ(h[Head::Vat12], m(c.vat12));
    EXPECT_EQ(h[Head::Pur0], m(c.pur0));
    // Never counted twice: the note credits the line's total.
    EXPECT_EQ(h.total, line_amounts(line("100", 1, c.vat, 1, c.p_tax)).total.rounded(0));
  }
}

struct NoteCase {
  const char* what;
  Trade trade;
  int regime;
  std::vector<NoteLine> lines;
  std::vector<std::string> expected;  // "recact>payact amount" in posting order
  const char* credited;
};

TEST_F(CreditNoteTest, TableOfNotesWithTheirRowsAndOpenItem) {
  const std::string c = std::to_string(kCustomer);
  auto C = [&](const std::string& a, const std::string& b, const char* amt) { return a + ">" + b + " " + amt; };
  const std::vector<NoteCase> cases = {
      {"own, low class, type 1, rounding down", Trade::Own, 0, {line("10.33", 100, "4", 1, "4", "7")},
       {C("2", c, "960.69"), C("12", c, "38.43"), C(c, "24", "0.12")}, "999.00"},
      {"own, both classes and exempt, rounding down again", Trade::Own, 3,
       {line("10", 10, "5", 3, "5"), line("20", 3, "14", 1, "14", "5"), line("3.33", 7, "0")},
       {C("2", c, "100.00"), C("12", c, "15.00"), C("3", c, "57.00"), C("13", c, "7.98"), C("4", c, "23.31"),
        C(c, "24", "0.29")},
       "203.00"},
      {"agent, high class, type 4 with free", Trade::Agent, 1, {line("20", 10, "12.5", 4, "12.5", "0", 2)},
       {C("29", c, "200.00"), C("13", c, "45.00")}, "245.00"},
      {"agent, exempt, type 5", Trade::Agent, 0, {line("7.25", 3, "0", 5, "0")},
       {C("30", c, "21.75"), C("24", c, "0.25")}, "22.00"},
  };
  int expected_vno = 40;
  int own_number = 7, agent_number = 3;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CreditNote n = note(k.lines, k.trade, k.regime);
    const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
    EXPECT_EQ(s.vno, expected_vno++);
    EXPECT_EQ(s.number, k.trade == Trade::Agent ? agent_number++ : own_number++);
    EXPECT_EQ(rows(s.vno), k.expected);
    EXPECT_EQ(credited(s.vno), item_paise(s.vno));
    EXPECT_EQ(credited(s.vno), static_cast<long>(m(k.credited).raw() / 100));
    // Every row carries the customer, the number and the note's header.
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and (cn_act <> $2 or bill_no <> $3 "
                             "or narration <> 'RETURNED' or v_type <> 'CN' or ca_sale <> $4)",
                             s.vno, kCustomer, std::to_string(s.number), k.trade == Trade::Agent ? 1 : 0),
              0);
    EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and cr_note_no = $2 and unsaved = 0 "
                             "and modify = 0 and vdate = '2026-07-15' and supcode = $3",
                             s.vno, s.number, kCustomer),
              static_cast<long>(k.lines.size()));
    expect_trial_balance();
  }
  EXPECT_EQ(value("select vno from sequences"), expected_vno);
  EXPECT_EQ(value("select credit_note_no from sequences"), own_number);
  EXPECT_EQ(value("select cr_note_no_ca from sequences"), agent_number);
}

TEST_F(CreditNoteTest, ReopenedNoteRewritesItsRowsInPlaceWithHeadsAUserCannotType) {
  CreditNote n = note({line("10", 10, "4", 1, "4"), line("20", 5, "12.5", 1, "12.5")});
  const SavedNote first = save_credit_note(conn(), n, kFyStart, kFyEnd);
  // Heads only a saved note carries: an addition against an account of the
  // user's ledger, and inter-state sales.
  exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount, cn_act, bill_no) values "
              "($1, 'CN', '2026-07-15', 301, $2, 50, $2, $3), ($1, 'CN', '2026-07-15', 6, $2, 10, $2, $3)",
              first.vno, kCustomer, std::to_string(first.number));

  LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, first.vno, 0);
  ASSERT_TRUE(loaded.claimed);
  ASSERT_EQ(loaded.lines.size(), 2u);
  EXPECT_EQ(loaded.note.number, first.number);
  EXPECT_EQ(loaded.note.heads[Head::Credit], m("50"));
  EXPECT_EQ(loaded.note.heads.credit_act, 301);
  EXPECT_EQ(loaded.note.heads[Head::PurIs], m("10"));
  EXPECT_EQ(loaded.note.narration, "RETURNED");
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 3 and modify = 1", first.vno), 2);

  // The high line goes: its heads' rows are deleted, the others kept in place.
  const long high = loaded.lines[1].code;
  delete_note_line(conn(), 1, high);
  CreditNote again = loaded.note;
  again.lots = {loaded.lines[0].code};
  total_lines(again.heads, {loaded.lines[0].line}, Trade::Own, 0);
  const SavedNote second = save_credit_note(conn(), again, kFyStart, kFyEnd);
  EXPECT_EQ(second.vno, first.vno);
  EXPECT_EQ(second.head_codes[0], first.head_codes[0]);
  const std::string c = std::to_string(kCustomer);
  EXPECT_EQ(rows(first.vno), (std::vector<std::string>{"2>" + c + " 100.00", "12>" + c + " 4.00", "301>" + c + " 50.00",
                                                        "6>" + c + " 10.00"}));
  EXPECT_EQ(credited(first.vno), 16400);
  EXPECT_EQ(item_paise(first.vno), 16400);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where vno = $1", first.vno), 1);
  EXPECT_EQ(value("select vno from sequences"), 41);
  expect_trial_balance();
}

// A "No Accounts" note keeps the number typed for it, which no series gave.
// Moved into the accounts on reopening it kept that number too: note 753
// stood in the credit-note series whose next number was 7, for the series
// to give again. It now takes the series' next number, as a new note of the
// accounts does; a note moved the other way keeps its number.
TEST_F(CreditNoteTest, ANoAccountsNoteMovedIntoTheAccountsTakesItsSeriesNumber) {
  for (const Trade trade : {Trade::Own, Trade::Agent}) {
    SCOPED_TRACE(trade == Trade::Own ? "own" : "agent");
    CreditNote n = note({line("10", 10, "4", 1, "4")}, trade);
    n.no_accounts = true;
    n.number = 753;
    const SavedNote typed = save_credit_note(conn(), n, kFyStart, kFyEnd);
    ASSERT_EQ(typed.number, 753);
    const std::string series = trade == Trade::Own ? "credit_note_no" : "cr_note_no_ca";
    const long next = value("select " + series + " from sequences");

    LoadedNote loaded = reopen_note(conn(), trade, 1, typed.vno, 0);
    ASSERT_TRUE(loaded.claimed);
    CreditNote into = loaded.note;
    into.no_accounts = false;
    total_lines(into.heads, {loaded.lines[0].line}, trade, 0);
    const SavedNote saved = save_credit_note(conn(), into, kFyStart, kFyEnd);
    EXPECT_EQ(saved.vno, typed.vno);
    EXPECT_EQ(saved.number, next);
    EXPECT_EQ(value("select " + series + " from sequences"), next + 1);
    EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and cr_note_no = $2 and un_act = 0",
                             saved.vno, next),
              1);
    EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and (bill_no <> $2 or unact <> 0)", saved.vno,
                             std::to_string(next)),
              0);
    EXPECT_EQ(value_of<std::string>("select bill_no from outstandings where vno = $1 and adj_no = 0", saved.vno),
              std::to_string(next));

    // Back into "No Accounts": the number stays.
    loaded = reopen_note(conn(), trade, 1, saved.vno, 0);
    ASSERT_TRUE(loaded.claimed);
    CreditNote back = loaded.note;
    back.no_accounts = true;
    total_lines(back.heads, {loaded.lines[0].line}, trade, 0);
    EXPECT_EQ(save_credit_note(conn(), back, kFyStart, kFyEnd).number, next);
    EXPECT_EQ(value("select " + series + " from sequences"), next + 1);
  }
}

TEST_F(CreditNoteTest, ReturnTaxOnExemptGoodsIsPostedAsOutputVat) {
  // One line of 100 at RTN.TAX 4 % and VAT class 0 showed TAX EX. 104.00 and
  // VAT 4 % 0.00, and SAVE posted the 4.00 to the exempt returns account:
  // the VAT registers and the summary lost it.
  const CreditNote n = note({line("100", 1, "0", 1, "4")});
  EXPECT_EQ(n.heads[Head::Pur0], m("100"));
  EXPECT_EQ(n.heads[Head::Vat4], m("4"));
  EXPECT_EQ(n.heads[Head::Pur4], m("0"));
  EXPECT_EQ(n.heads.total, m("104"));
  const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
  const std::string c = std::to_string(kCustomer);
  EXPECT_EQ(rows(s.vno), (std::vector<std::string>{"12>" + c + " 4.00", "4>" + c + " 100.00"}));
  EXPECT_EQ(credited(s.vno), 10400);
  EXPECT_EQ(item_paise(s.vno), 10400);
  pqxx::work tx(conn());
  const auto summary = vat_reports::compute_vat_summary(tx, kFyStart, kFyEnd, false);
  EXPECT_EQ(summary.figure("vat_R_4"), m("4"));
  EXPECT_EQ(summary.figure("sal_R_0"), m("100"));
}

TEST_F(CreditNoteTest, ReturnTaxOnExemptGoodsKeepsItsTaxCollectedOnInTheReports) {
  // A note of 100 at RTN.TAX 4 % on exempt goods showed TAX COL ON 4 %
  // 100.00 in its window, while the VAT summary and the sales-return
  // register showed 0.00: the total rode on a row of 4 % returns the note
  // has not.
  const CreditNote n = note({line("100", 1, "0", 1, "4")});
  ASSERT_EQ(n.heads.mrp_tot4, m("100"));
  const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
  pqxx::work tx(conn());
  EXPECT_EQ(vat_reports::compute_vat_summary(tx, kFyStart, kFyEnd, false).figure("tpo_r_4"), m("100"));
  vat_reports::create_register_table(tx);
  ASSERT_EQ(vat_reports::build_register(tx, vat_reports::Register::SalesReturns, {kFyStart, kFyEnd}), 1);
  EXPECT_EQ(tx.exec1("select (mrp_4 * 100)::bigint || ' ' || (vat_4 * 100)::bigint || ' ' || (sal_0 * 100)::bigint "
                     "from sal_reg")[0]
                .as<std::string>(),
            "10000 400 10000");
  // Read back for printing and reopening from the same row.
  const auto loaded = tx.exec_params1("select mrp_tot_4::text from daybok where vno = $1 and recact = 12", s.vno);
  EXPECT_EQ(loaded[0].as<std::string>(), "100.00");
}

TEST_F(CreditNoteTest, ASaleBeforeTheNoteDateRefusesAndRollsEverythingBack) {
  CreditNote n = note({line("10", 10, "4", 1, "4")});
  exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, tax_rate, dn_date) "
              "values (1, $1, 7, 2, 0, 0, 0, '2026-07-10')",
              n.lots[0]);
  try {
    save_credit_note(conn(), n, kFyStart, kFyEnd);
    FAIL() << "saved";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "INPUT DATE SHOULD BE LESS THAN OR EQUAL TO 10/07/26");
  }
  EXPECT_EQ(value("select vno from sequences"), 40);
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  EXPECT_EQ(value_of<long>("select unsaved from inventory where code = $1", n.lots[0]), 3);
  // A sale on the note's own date does not stop it; the numbers are taken afresh.
  n.ip_date = QDate(2026, 7, 10);
  EXPECT_EQ(save_credit_note(conn(), n, kFyStart, kFyEnd).vno, 40);
}

TEST_F(CreditNoteTest, NoAccountsNoteTakesAVnoButKeepsTheTypedNumber) {
  CreditNote n = note({line("10", 10, "4", 1, "4")});
  n.no_accounts = true;
  EXPECT_THROW(save_credit_note(conn(), n, kFyStart, kFyEnd), core::Refused);  // no number typed
  n.number = 912;
  const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
  EXPECT_EQ(s.number, 912);
  EXPECT_EQ(value("select credit_note_no from sequences"), 7);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and unact = 1", s.vno), 2);
  EXPECT_EQ(value_of<long>("select un_act from inventory where code = $1", n.lots[0]), 1);
  expect_trial_balance();
}

TEST_F(CreditNoteTest, ANoteTakenUpByAnInvoiceCannotChangeByAnyPath) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  CreditNote n = note({line("10", 10, "4", 1, "4")});
  const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
  exec_params("insert into outstandings (vno, v_type, bill_no, party_act, ori_dr_amt) values (90, 'SB', 'C-55', $1, 500)",
              kCustomer);
  exec_params("update outstandings set adj_no = 90 where vno = $1 and v_type = 'CN'", s.vno);

  const LoadedNote loaded = reopen_note(conn(), Trade::Own, 1, s.vno, 0);
  EXPECT_FALSE(loaded.claimed);
  EXPECT_EQ(loaded.bar.adjusted_by, "C-55");
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and unsaved = 0", s.vno), 1);
  // Saving it anyway (lines claimed by hand) is refused by the operation.
  exec_params("update inventory set unsaved = 3, modify = 1 where vno = $1", s.vno);
  CreditNote again = loaded.note;
  try {
    save_credit_note(conn(), again, kFyStart, kFyEnd);
    FAIL() << "saved";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, "READ ONLY. ADJ BILL NO C-55");
  }
  // A month locked is refused the same way.
  exec("update outstandings set adj_no = 0 where v_type = 'CN'");
  exec("insert into datalock (month) values (7)");
  EXPECT_THROW(save_credit_note(conn(), again, kFyStart, kFyEnd), core::Refused);
}

TEST_F(CreditNoteTest, TwoWorkstationsReopeningOneNote) {
  log_ons_.take({1});
  CreditNote n = note({line("10", 10, "4", 1, "4")});
  const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
  EXPECT_TRUE(reopen_note(conn(), Trade::Own, 1, s.vno, 0).claimed);
  auto other = file.connect();
  try {
    reopen_note(*other, Trade::Own, 2, s.vno, 0);
    FAIL() << "claimed twice";
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, document::kHeldElsewhereText);
  }
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and modify = 1", s.vno), 1);
}

TEST_F(CreditNoteTest, RecoveryBringsBackOneNoteAtATime) {
  // Left by a killed program: a saved note reopened and given a line, and
  // then a new note's line.
  CreditNote saved_note = note({line("10", 10, "4", 1, "4")});
  const SavedNote s = save_credit_note(conn(), saved_note, kFyStart, kFyEnd);
  ASSERT_TRUE(reopen_note(conn(), Trade::Own, 1, s.vno, 0).claimed);
  add(line("20", 5, "12.5"), Trade::Own, 0, s.vno);
  exec_params("update inventory set un_act = 1 where vno = $1", s.vno);
  const long fresh = add(line("30", 1, "0"));

  Recovered r = recover_note(conn(), Trade::Own, 1, 0);
  ASSERT_EQ(r.loaded.lines.size(), 2u);
  EXPECT_EQ(r.loaded.note.vno, s.vno);
  EXPECT_EQ(r.loaded.note.number, s.number);
  EXPECT_TRUE(r.loaded.note.no_accounts);  // from the lots
  EXPECT_NE(r.loaded.note.head_codes[0], 0);
  EXPECT_EQ(r.loaded.note.heads[Head::Pur12], m("100"));

  // Saved under its own numbers; the new note's line comes back next, alone.
  const SavedNote again = save_credit_note(conn(), r.loaded.note, kFyStart, kFyEnd);
  EXPECT_EQ(again.vno, s.vno);
  EXPECT_EQ(value_of<long>("select count(*) from inventory where vno = $1 and cr_note_no = $2", s.vno, s.number), 2);
  r = recover_note(conn(), Trade::Own, 1, 0);
  ASSERT_EQ(r.loaded.lines.size(), 1u);
  EXPECT_EQ(r.loaded.lines[0].code, fresh);
  EXPECT_EQ(r.loaded.note.vno, 0);
  EXPECT_FALSE(r.loaded.note.no_accounts);
  expect_trial_balance();
}

TEST_F(CreditNoteTest, LineChangesAgainstWhatLeftTheLot) {
  const long lot = add(line("10", 10, "4", 1, "4", "0", 5));
  exec_params("insert into bills (code, invt_ref, mcode, sqty, fqty, rate, tax_rate) values (1, $1, 7, 6, 2, 0, 0)",
              lot);
  NoteLine l = line("10", 6, "4", 1, "4", "0", 2);
  modify_note_line(conn(), Trade::Own, 0, 1, lot, l);  // each still covers what left
  EXPECT_EQ(value_of<long>("select p_sqty from inventory where code = $1", lot), 6);
  l.qty = 5;
  EXPECT_THROW(modify_note_line(conn(), Trade::Own, 0, 1, lot, l), document::LineRefused);
  l.qty = 20, l.free = 1;  // sale covers it, the free does not
  EXPECT_THROW(modify_note_line(conn(), Trade::Own, 0, 1, lot, l), document::LineRefused);
  EXPECT_THROW(delete_note_line(conn(), 1, lot), document::LineRefused);
  // Another user's line is not changed.
  EXPECT_THROW(modify_note_line(conn(), Trade::Own, 0, 2, lot, line("10", 6, "4")), document::LineRefused);
  // A VAT class outside the regime is refused before anything is written.
  EXPECT_THROW(modify_note_line(conn(), Trade::Own, 2, 1, lot, line("10", 6, "4")), core::Refused);
  EXPECT_THROW(add(line("10", 6, "7")), core::Refused);
  NoteLine agent = line("10", 6, "4");
  EXPECT_THROW(add(agent, Trade::Agent), core::Refused);  // stock type 1
  agent.stk_status = 13;
  const long agent_lot = add(agent, Trade::Agent);
  EXPECT_EQ(value_of<long>("select ca_sale * 100 + stk_status from inventory where code = $1", agent_lot), 113);
}

TEST_F(CreditNoteTest, PrintReadsTheSavedLotsAndThePostedMoney) {
  books_by_hand_ = true;  // its credits and bills are rows written by hand, posted nowhere
  CreditNote n = note({line("10", 10, "4", 1, "4"), line("20", 5, "12.5", 1, "12.5")});
  const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
  // A head only a saved note carries is printed as posted.
  exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount, cn_act) values "
              "($1, 'CN', '2026-07-15', 301, $2, 50, $2)",
              s.vno, kCustomer);
  // Another note's line being entered is not this note.
  add(line("30", 1, "0"));
  pqxx::read_transaction tx(conn());
  const report::ReportJob job = prepare_credit_note_print(tx, Trade::Own, s.vno, PELM_REPORTS_DIR);
  EXPECT_EQ(job.definition().paper, "ten_by_six");
  const report::ReportData data = job.fetch(tx);
  EXPECT_EQ(data.rows.size(), 2u);
  EXPECT_EQ(data.formulas.at("crp_add").text, "50.00");
  EXPECT_EQ(data.formulas.at("crp_round").text, "0.50");
  EXPECT_EQ(data.formulas.at("crp_total").text, "267.00");
  const std::string text = report::draft_text(data);
  EXPECT_NE(text.find("CREDIT NOTE"), std::string::npos);
  EXPECT_NE(text.find("267.00"), std::string::npos);
  EXPECT_THROW(prepare_credit_note_print(tx, Trade::Own, 0, PELM_REPORTS_DIR), report::ReportError);
  EXPECT_THROW(prepare_credit_note_print(tx, Trade::Agent, s.vno, PELM_REPORTS_DIR), report::ReportError);
}

// The note saved last was reopened in the window: printing it was refused
// as "no saved credit note".
TEST_F(CreditNoteTest, ANoteReopenedStillPrints) {
  log_ons_.take({1});
  const SavedNote s = save_credit_note(conn(), note({line("10", 10, "4", 1, "4")}), kFyStart, kFyEnd);
  ASSERT_TRUE(reopen_note(conn(), Trade::Own, 1, s.vno, 0).claimed);
  pqxx::read_transaction tx(conn());
  const report::ReportData data = prepare_credit_note_print(tx, Trade::Own, s.vno, PELM_REPORTS_DIR).fetch(tx);
  EXPECT_EQ(data.rows.size(), 1u);
  EXPECT_EQ(data.formulas.at("crp_total").text, "104.00");
}

// The layout's formulas come from the note's CN rows: the L.R. number as
// posted ("-" without one), the "No Accounts" state, the MRP totals riding on
// the sales-return rows; a head the note lacks sets nothing.
TEST_F(CreditNoteTest, PrintFormulasWithAndWithoutLrNumberAndAccounts) {
  struct Case {
    const char* what;
    QString lr_no;
    bool no_accounts;
    std::map<std::string, std::string> expected;  // formula -> text; "" : not set
  };
  const Case cases[] = {
      {"accounted, with an L.R. number", "LR-12", false,
       {{"crp_sal_4", "100.00"}, {"crp_mrp_tot4", "100.00"}, {"crp_vat_4", "4.00"}, {"crp_sal_12", ""},
        {"crp_mrp_tot12", ""}, {"crp_vat_12", ""}, {"crp_pur_0", ""}, {"crp_round", ""}, {"crp_lrno", "LR-12"},
        {"crp_lrdate", "16/07/26"}, {"crp_due", "14/08/26"}, {"crp_account", "0"}, {"nar", "RETURNED"},
        {"crp_total", "104.00"}}},
      {"No Accounts, no L.R. number, rounded down", "", true,
       {{"crp_sal_4", "960.69"}, {"crp_vat_4", "38.43"}, {"crp_round", "-0.12"}, {"crp_lrno", "-"},
        {"crp_lrdate", ""}, {"crp_account", "1"}, {"crp_total", "999.00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CreditNote n = note({c.no_accounts ? line("10.33", 100, "4", 1, "4", "7") : line("10", 10, "4", 1, "4")});
    n.lr_no = c.lr_no;
    n.lr_date = kDate.addDays(1);
    n.no_accounts = c.no_accounts;
    n.number = c.no_accounts ? 912 : 0;
    const SavedNote s = save_credit_note(conn(), n, kFyStart, kFyEnd);
    pqxx::read_transaction tx(conn());
    const NoteFormulas f = read_back_credit_note(tx, Trade::Own, s.vno);
    for (const auto& [name, text] : c.expected) {
      const auto it = f.find(name);
      if (text.empty()) EXPECT_EQ(it, f.end()) << name;
      else if (it == f.end()) ADD_FAILURE() << name << " not set";
      else EXPECT_EQ(it->second.text, text) << name;
    }
    // Through the layout: the dash and the state reach the printed note.
    const report::ReportData data = prepare_credit_note_print(tx, Trade::Own, s.vno, PELM_REPORTS_DIR).fetch(tx);
    EXPECT_EQ(data.formulas.at("crp_lrno").text, c.no_accounts ? "-" : "LR-12");
    EXPECT_EQ(data.formulas.at("crp_account").text, c.no_accounts ? "1" : "0");
    EXPECT_NE(report::draft_text(data).find(c.no_accounts ? "L.R.No: -" : "L.R.No: LR-12"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelm::credit_notes
