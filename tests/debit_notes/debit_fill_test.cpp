// FILL NON SALABLE PRODUCTS figures its lines on the server in one
// statement: every line must come out as the one line routine figures it,
// to the paisa, for every sale type, rate and rounding case, in what the
// operation returns, in the stored row and after a reload.
#include <gtest/gtest.h>

#include "debit_fixture.h"
#include "debit_notes/debit_fill.h"
#include "document/document_checks.h"
#include "platform/money/money_sql.h"

namespace pelm::debit::test {
namespace {

const DebitKind& own = debit_kind(Trade::Own);
const DebitKind& agent = debit_kind(Trade::Agent);
// The user and window that own the unsaved lines. The fill writes this owner into its rows, and
// the reload and the clean-up find them by it.
constexpr NoteOwner kWindow2{1, 2};
// None of the base fixture's products belong to this maker, so a fill for it takes only lots of
// the products added by this test class.
constexpr int kMaker = 3;

// Amounts and rates are kept as text, so the same digits reach both Money::parse and the
// database's numeric columns without passing through binary floating point.
struct LotCase {
  int code;
  const char* batch;
  int sqty, fqty;
  const char* rate;
  const char* mrp;
  const char* tax_rate;
  // VAT the line carries at sale type 1 and at type 4 (worked by hand).
  const char* vat_type1;
  // In these tables the type 4 figure differs only for the 4 and 5 rates, where VAT is taken on
  // the MRP of sale and free units together. MRP4 has 11 x 1.05 = 11.55, so 0.46 at type 1, but 14
  // x 1.11 = 15.54, so 0.62 at type 4. ODD125 stays at 3.89 in both.
  const char* vat_type4;
};

// Own non-salable lots (status 8) of one maker: rounding halves, free-only
// lots, the exempt rate, every class rate, large amounts.
const LotCase kOwnLots[] = {
    {31, "HALF5", 1, 0, "0.10", "0.50", "5", "0.01", "0.03"},             // 0.005 rounds up
    {32, "ODD125", 3, 1, "10.37", "14.99", "12.5", "3.89", "3.89"},       // 3.88875
    {33, "ODD135", 1, 0, "0.33", "0.40", "13.5", "0.04", "0.04"},         // 0.04455
    {34, "HALF14", 1, 0, "0.25", "0.30", "14", "0.04", "0.04"},           // 0.035
    {35, "FREE4", 0, 5, "7.77", "9.99", "4", "0.00", "2.00"},             // free only: 49.95 x 4 %
    {36, "EXEMPT", 7, 2, "123.45", "150.55", "0", "0.00", "0.00"},
    {37, "MRP4", 11, 3, "1.05", "1.11", "4", "0.46", "0.62"},             // 15.54 x 4 % = 0.6216
    {38, "LARGE5", 1000, 50, "99999.99", "120000.01", "5", "4999999.50", "6300000.53"},
};

// Agent non-salable lots (status 14): the agent window's three rates.
const LotCase kAgentLots[] = {
    {41, "AG4", 9, 1, "12.35", "15.05", "4", "4.45", "6.02"},
    {42, "AG125", 2, 0, "0.45", "0.50", "12.5", "0.11", "0.11"},        // 0.1125
    {43, "AG0", 5, 5, "3.30", "4.00", "0", "0.00", "0.00"},
};

// Adds a maker with three products to the base book, and compares what the server's fill statement
// figures with what debit_line_figures gives for the same lot.
class DebitFillTest : public DebitFixture {
 protected:
  DebitFillTest() {
    exec("insert into manufactures (man_code, man_name) values (3, 'Old Stock Labs')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values "
         "(21, 'AAA SYRUP', '60ML', 3), (22, 'BBB TABS', '10X10', 3), (23, 'CCC CREAM', '15G', 3)");
  }

  // Deals the lots out over the three products in turn, the first to 21, the second to 22, the
  // third to 23, the fourth to 21 again. Product order therefore differs from table order, which
  // the ordering test relies on. Each lot expires on 2026-01-31, before the note's date.
  void add_lots(const LotCase* lots, std::size_t n, int status, int ca_sale) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto& c = lots[i];
      lot(c.code, 21 + static_cast<int>(i % 3), c.batch, c.sqty, c.fqty, c.rate, c.tax_rate, status, ca_sale,
          "2026-01-31", "2026-04-01", c.mrp);
    }
  }

  // The line as the routine figures it from the lot as the table states it.
  static sale::LineFigures routine(const DebitKind& kind, const LotCase& c, int tax_type) {
    // No discount is set here, in step with the fill, whose rows are checked to hold disc1 and
    // disc2 of zero.
    core::LineInput in;
    in.rate = *Money::parse(c.rate);
    in.sqty = c.sqty;
    in.fqty = c.fqty;
    in.mrp = *Money::parse(c.mrp);
    return debit_line_figures(kind, in, tax_type, *Percent::parse(c.tax_rate));
  }

  // Uses EXPECT throughout, so that one run shows every figure that differs. Values print with
  // four decimals, which makes a difference smaller than a paisa visible.
  static void expect_same(const sale::LineFigures& got, const sale::LineFigures& want, const std::string& what) {
    EXPECT_EQ(got.vat_class, want.vat_class) << what;
    EXPECT_EQ(got.gross, want.gross) << what << " gross " << got.gross.to_string(4);
    EXPECT_EQ(got.net, want.net) << what << " net " << got.net.to_string(4);
    EXPECT_EQ(got.discount, want.discount) << what << " discount " << got.discount.to_string(4);
    EXPECT_EQ(got.vat, want.vat) << what << " vat " << got.vat.to_string(4);
    EXPECT_EQ(got.taxable, want.taxable) << what << " taxable " << got.taxable.to_string(4);
    EXPECT_EQ(got.net_unit, want.net_unit) << what << " net unit " << got.net_unit.to_string(4);
  }

  // FILL at every sale type; each time the lines must equal the routine's in
  // the result, in their `bills` rows and after a reload. The stock goes back
  // between the types.
  void fill_every_type(const DebitKind& kind, const LotCase* lots, std::size_t n) {
    for (int tax_type = 1; tax_type <= 4; ++tax_type) {
      const std::string type = "type " + std::to_string(tax_type) + " ";
      auto filled = fill_non_salable(conn(), kind, kWindow2, {kMaker, kSupplier, 0, kNoteDate, tax_type});
      // The notice is read only when the assertion fails, since the streamed text is not evaluated
      // otherwise. A failed ASSERT leaves this helper, not the test, so both tests call it as
      // their last step.
      ASSERT_TRUE(filled.outcome.ok) << filled.outcome.notice->text.toStdString();
      // Every lot must give exactly one line, the free-only one included.
      ASSERT_EQ(filled.lines.size(), n);
      for (const auto& l : filled.lines) {
        // The lines come back in product order rather than table order, so each is matched to its
        // case by lot code.
        const LotCase* c = nullptr;
        for (std::size_t i = 0; i < n; ++i)
          if (lots[i].code == l.lot) c = &lots[i];
        ASSERT_NE(c, nullptr);
        const std::string what = type + c->batch;
        const auto want = routine(kind, *c, tax_type);
        // Without this check a rate that neither side could class would compare as equal and prove
        // nothing.
        ASSERT_NE(want.vat_class, sale::VatClass::None) << what;
        expect_same(l.figures, want, what);
        EXPECT_EQ(l.input.sqty, c->sqty) << what;
        EXPECT_EQ(l.input.fqty, c->fqty) << what;
        if (tax_type == 1) {
          // The figures worked by hand hold the routine itself to account; comparing the server
          // with the routine alone would miss a mistake made by both.
          EXPECT_EQ(l.figures.vat, *Money::parse(c->vat_type1)) << what;
        }
        if (tax_type == 4) {
          EXPECT_EQ(l.figures.vat, *Money::parse(c->vat_type4)) << what;
        }

        // Spreads the wanted figures over the class columns of the table, so the stored row can be
        // compared column by column.
        const auto cols = class_columns(want);
        // libpqxx allows one open transaction on a connection, so this one must end with the loop
        // pass before anything else uses the connection.
        pqxx::read_transaction tx(conn());
        // exec_params1 throws unless exactly one row comes back. The indexes below follow the
        // order of this select list, so a column added in the middle shifts every check after it.
        const auto row = tx.exec_params1(
            "select disc_4, disc_12, disc_0, vat4_amt, vat12_amt, tax_col_on, tax_type, sqty, fqty, rate, "
            "disc1, disc2, invt_ref, unsaved, instance, ca_sale, cuscode, inv_date = $2::date "
            "from bills where code = $1",
            l.code, "2026-05-10");
        EXPECT_EQ(row[0].as<Money>(), cols.disc_4) << what;
        EXPECT_EQ(row[1].as<Money>(), cols.disc_12) << what;
        EXPECT_EQ(row[2].as<Money>(), cols.disc_0) << what;
        EXPECT_EQ(row[3].as<Money>(), cols.vat4_amt) << what;
        EXPECT_EQ(row[4].as<Money>(), cols.vat12_amt) << what;
        EXPECT_EQ(row[5].as<Money>(), want.taxable) << what;
        EXPECT_EQ(row[6].as<int>(), tax_type) << what;
        EXPECT_EQ(row[7].as<long>(), c->sqty) << what;
        EXPECT_EQ(row[8].as<long>(), c->fqty) << what;
        EXPECT_EQ(row[9].as<Money>(), *Money::parse(c->rate)) << what;
        EXPECT_TRUE(row[10].as<Money>().is_zero() && row[11].as<Money>().is_zero()) << what;
        EXPECT_EQ(row[12].as<int>(), c->code) << what;
        EXPECT_EQ(row[13].as<int>(), kDebitUnsaved) << what;
        EXPECT_EQ(row[14].as<int>(), kWindow2.instance) << what;
        EXPECT_EQ(row[15].as<int>(), kind.ca_sale) << what;
        EXPECT_EQ(row[16].as<int>(), kSupplier) << what;
        EXPECT_TRUE(row[17].as<bool>()) << what;
      }
      {
        pqxx::read_transaction tx(conn());
        const auto note = load_unsaved_note(tx, kind, kWindow2);
        ASSERT_TRUE(note);
        ASSERT_EQ(note->lines.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
          // The reload must give the lines in the same order as the fill did, since they are
          // compared by position.
          EXPECT_EQ(note->lines[i].code, filled.lines[i].code);
          expect_same(note->lines[i].figures, filled.lines[i].figures, type + "reloaded");
        }
        EXPECT_EQ(note_totals(note->lines).inv_value, note_totals(filled.lines).inv_value);
      }
      // The fill takes the whole lot, so neither sale nor free units may be left.
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(left(lots[i].code) + left_free(lots[i].code), 0);
      // Deleting this window's unsaved lines puts their units back in stock. Without it the fill
      // for the next sale type would find nothing to take.
      exec_params("delete from bills where unsaved = 4 and modify = $1 and instance = $2", kWindow2.user_id,
                  kWindow2.instance);
    }
  }
};

TEST_F(DebitFillTest, OwnLinesAreFiguredOnTheServerAsTheLineRoutineDoes) {
  // Eight lots at four sale types make 32 lines compared with the routine.
  add_lots(kOwnLots, std::size(kOwnLots), 8, 0);
  fill_every_type(own, kOwnLots, std::size(kOwnLots));
}

TEST_F(DebitFillTest, AgentLinesAreFiguredOnTheServerAsTheLineRoutineDoes) {
  add_lots(kAgentLots, std::size(kAgentLots), 14, 1);
  fill_every_type(agent, kAgentLots, std::size(kAgentLots));
}

TEST_F(DebitFillTest, LinesComeInProductNameOrderWithRisingCodes) {
  add_lots(kOwnLots, std::size(kOwnLots), 8, 0);
  auto filled = fill_non_salable(conn(), own, kWindow2, {kMaker, kSupplier, 0, kNoteDate, 1});
  ASSERT_TRUE(filled.outcome.ok);
  std::vector<std::string> order;
  for (std::size_t i = 0; i < filled.lines.size(); ++i) {
    order.push_back(filled.lines[i].product.toStdString() + " " + filled.lines[i].batch.toStdString());
    if (i > 0) {
      // Codes that rise in product order mean that sorting by code also gives the order the user
      // saw.
      EXPECT_GT(filled.lines[i].code, filled.lines[i - 1].code);
    }
  }
  // Within a product the lots follow their own codes: AAA SYRUP was dealt 31, 34 and 37, which are
  // HALF5, HALF14 and MRP4.
  EXPECT_EQ(order, (std::vector<std::string>{"AAA SYRUP HALF5", "AAA SYRUP HALF14", "AAA SYRUP MRP4",
                                             "BBB TABS ODD125", "BBB TABS FREE4", "BBB TABS LARGE5",
                                             "CCC CREAM ODD135", "CCC CREAM EXEMPT"}));
}

// DIS % figures every line again on the server with the new discount: the
// stored class columns must be the routine's for each discount and type,
// rounding halves included.
TEST_F(DebitFillTest, DiscountRefiguresEveryLineOnTheServerAsTheLineRoutineDoes) {
  // One line to be discounted: the quantities put on the note, and the lot's rate, MRP and tax
  // rate.
  struct Added {
    int lot;
    long sqty, fqty;
    const char* rate;
    const char* mrp;
    const char* tax_rate;
  };
  const Added added[] = {{61, 3, 1, "10.37", "14.99", "12.5"}, {62, 7, 0, "0.33", "0.40", "13.5"},
                         {63, 11, 3, "1.05", "1.11", "4"},     {64, 1, 0, "0.10", "0.50", "5"},
                         {65, 9, 2, "123.45", "150.55", "0"},  {66, 4, 4, "99.99", "120.00", "14"}};
  for (const auto& a : added) {
    // Each lot holds 50 sale and 50 free units, far more than any line takes, so adding a line
    // never fails for want of stock.
    lot(a.lot, 21, "D", 50, 50, a.rate, a.tax_rate, 1, 0, "2027-12-31", "2026-04-01", a.mrp);
    ASSERT_TRUE(add_debit_line(conn(), own, kWindow2, line(a.lot, a.sqty, a.rate, a.fqty)).outcome.ok);
  }
  // The same six lines are discounted again and again, so each discount must replace the one
  // before, not add to it; the 0 after 12.345 has to bring back the full value. 33.333 has more
  // decimals than are kept, and 100 takes the whole value off.
  for (const char* disc : {"7.5", "33.333", "12.345", "0", "100"}) {
    for (int tax_type = 1; tax_type <= 4; ++tax_type) {
      const std::string what = std::string("disc ") + disc + " type " + std::to_string(tax_type);
      const auto d = apply_note_discount(conn(), own, kWindow2, *Percent::parse(disc), tax_type);
      ASSERT_TRUE(d.outcome.ok) << what;
      ASSERT_EQ(d.lines.size(), std::size(added));
      // Lines are matched to their cases by position, so they must come back in the order they
      // were added.
      for (std::size_t i = 0; i < std::size(added); ++i) {
        const auto& a = added[i];
        core::LineInput in;
        in.rate = *Money::parse(a.rate);
        in.sqty = a.sqty;
        in.fqty = a.fqty;
        in.mrp = *Money::parse(a.mrp);
        // The discount is rounded to two decimals before anything is figured, so 33.333 counts as
        // 33.33. The stored disc1 is checked against this rounded value further down.
        in.disc1 = Percent::parse(disc)->rounded(2);
        const auto want = debit_line_figures(own, in, tax_type, *Percent::parse(a.tax_rate));
        const auto cols = class_columns(want);
        expect_same(d.lines[i].figures, want, what + " " + a.tax_rate);
        pqxx::read_transaction tx(conn());
        const auto row = tx.exec_params1(
            "select disc_4, disc_12, disc_0, vat4_amt, vat12_amt, tax_col_on, tax_type, disc1 from bills where code = $1",
            d.lines[i].code);
        const std::string at = what + " rate " + a.tax_rate;
        EXPECT_EQ(row[0].as<Money>(), cols.disc_4) << at;
        EXPECT_EQ(row[1].as<Money>(), cols.disc_12) << at;
        EXPECT_EQ(row[2].as<Money>(), cols.disc_0) << at;
        EXPECT_EQ(row[3].as<Money>(), cols.vat4_amt) << at;
        EXPECT_EQ(row[4].as<Money>(), cols.vat12_amt) << at;
        EXPECT_EQ(row[5].as<Money>(), want.taxable) << at;
        EXPECT_EQ(row[6].as<int>(), tax_type) << at;
        EXPECT_EQ(row[7].as<Percent>(), in.disc1) << at;
      }
    }
  }
  // 7.5 % off 31.11 at 12.5 %, by hand: net 28.78 (28.7769 through the
  // rounded unit rate 9.5923 x 3), discount 2.33, VAT on 28.78 = 3.5975 -> 3.60.
  const auto d = apply_note_discount(conn(), own, kWindow2, *Percent::parse("7.5"), 1);
  ASSERT_TRUE(d.outcome.ok);
  // The loop above only compares the server with the routine, so these two amounts tie both to a
  // sum worked by hand. The first line is lot 61.
  EXPECT_EQ(d.lines[0].figures.discount, *Money::parse("2.33"));
  EXPECT_EQ(d.lines[0].figures.vat, *Money::parse("3.60"));
}

// A lot the window cannot figure refuses the whole fill: nothing written,
// no stock taken, the lot named.
TEST_F(DebitFillTest, ALotWithoutClassOrTooLargeToStoreRefusesTheWholeFill) {
  // One lot that must stop the fill, with the trade it is tried in and the exact text the user is
  // shown.
  struct Case {
    const char* name;
    const DebitKind* kind;
    int status, ca_sale;
    const char* rate;
    const char* tax_rate;
    int sqty;
    const char* text;
  };
  // A rate of 5 appears as a failure only for the agent window, since the own window has a class
  // for it. In the last case the rate fits the lot's row, but 200 units of it come to
  // 18,000,000,000,000.00, which the line cannot hold.
  const Case cases[] = {
      {"own rate of no class", &own, 8, 0, "10.00", "7",  5,
       "THE TAX RATE OF BATCH BAD OF BBB TABS HAS NO CLASS IN THIS WINDOW. CORRECT THE BATCH FIRST."},
      {"agent window at 5 %", &agent, 14, 1, "10.00", "5", 5,
       "THE TAX RATE OF BATCH BAD OF BBB TABS HAS NO CLASS IN THIS WINDOW. CORRECT THE BATCH FIRST."},
      {"value beyond storage", &own, 8, 0, "90000000000.00", "5", 200, document::kInvalidDataText},
  };
  for (const auto& c : cases) {
    // The lots of the case before go first, because each case inserts codes 51 and 52 again.
    exec("delete from inventory where code in (51, 52)");
    // This lot gets a rate its window does accept, 4 for the agent and 5 for the own trade, so
    // only the lot BAD can cause the refusal.
    lot(51, 21, "GOOD", 4, 0, "10.00", c.kind == &agent ? "4" : "5", c.status, c.ca_sale);
    lot(52, 22, "BAD", c.sqty, 0, c.rate, c.tax_rate, c.status, c.ca_sale);
    const long codes_before = value_of<long>("select count(*) from bills");
    auto filled = fill_non_salable(conn(), *c.kind, kWindow2, {kMaker, kSupplier, 0, kNoteDate, 1});
    ASSERT_FALSE(filled.outcome.ok) << c.name;
    EXPECT_EQ(filled.outcome.notice->text.toStdString(), c.text) << c.name;
    EXPECT_TRUE(filled.lines.empty()) << c.name;
    // GOOD could have been filled on its own, so an unchanged count and its 4 units still in stock
    // show that the fill is all or nothing.
    EXPECT_EQ(value_of<long>("select count(*) from bills"), codes_before) << c.name;
    EXPECT_EQ(left(51), 4) << c.name;
    EXPECT_EQ(left(52), c.sqty) << c.name;
  }
}

}  // namespace
}  // namespace pelm::debit::test
