// Line changes of credit notes on the real server, each refusal moving
// nothing: the last line of a reopened note, the VAT classes of each regime
// at ADD and MODIFY, a negative D. RATE; and the products a return may be
// of, discontinued ones among them, with their stock.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/shared/notice.h"
#include "credit_note_fixture.h"
#include "credit_notes/credit_note_lists.h"
#include "credit_notes/credit_note_reopen.h"
#include "document/line_store.h"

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
};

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
