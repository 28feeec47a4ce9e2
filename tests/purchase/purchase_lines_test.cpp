// Purchase lines against the data file: ADD writes the lot with its columns
// and accounts as the user's unsaved line; MODIFY and DELETE follow the
// sold-stock rules under the lot's lock, and a refusal changes nothing.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"
#include "purchase/purchase_lines.h"
#include "support/test_server.h"

namespace pelm::purchase {
namespace {

// Exercises adding, changing and deleting purchase lines against a real data file, reading the
// stored columns back after each call. A lot is first created through the add function, sales are
// then simulated by rows in bills, and the change or deletion is tried on it. Refusals arrive as
// exceptions: LineRefused for the sold-stock rules, DbError for figures too large to store. After
// a refusal the tests query the table again, because an exception alone does not show that nothing
// was written.
Money m(const char* t) { return Money::parse(t).value(); }
Percent p(const char* t) { return Percent::parse(t).value(); }

class PurchaseLinesTest : public test::DataFileTest {
 protected:
  // A line that passes as it stands, with product and quantities left to the test. The figures
  // agree with each other: 150 plus 5 % tax is the inclusive 157.50. Quantities are int here, so
  // larger ones must be set on the result.
  static PurchaseLine line(int mcode, int qty, int free) {
    PurchaseLine l;
    l.mcode = mcode;
    l.batch = "B12";
    l.expiry = QDate(2028, 3, 1);
    l.qty = qty;
    l.free = free;
    l.rate = m("100");
    l.s_rate1 = m("120");
    l.s_rate2 = m("115");
    l.mrp = m("150");
    l.mrp_in = m("157.50");
    l.tax_rate = p("5");
    l.disc = p("10");
    l.note = "FIRST BILL";
    l.rack = 3;
    return l;
  }
  // 77 comes back as supcode and the second date as vdate; the empty bill number is deliberate and
  // leaves "-" in the row.
  static LotHeader header() { return {77, "", QDate(2026, 5, 2), QDate(2026, 5, 3), 0}; }
  // Ties the sale to the lot through invt_ref. The statement itself does not touch the lot's row.
  void sell(long lot, int qty, int code = 1) {
    exec_params("insert into bills (code, mcode, invt_ref, sqty, rate) values ($1, 1, $2, $3, 5)", code, lot, qty);
  }
  // A column name cannot be bound as an SQL parameter, so it is joined into the text; pass
  // literals from the tests, and columns that hold numbers.
  long lot_value(const char* column, long code) {
    return value_of(std::string("select ") + column + " from inventory where code = $1", code);
  }
};

TEST_F(PurchaseLinesTest, AddWritesTheUsersUnsavedLot) {
  // The counter holds the last code given out, so 9 makes the new lot 10.
  exec("update sequences set inv_code = 9");
  const long code = add_purchase_line(conn(), PurchaseKind::Agent, 4, header(), line(1, 40000, 2));
  EXPECT_EQ(code, 10);
  // The temporary transaction ends without a commit, which is enough for a read; the row stays
  // usable afterwards because the result holds its own data.
  auto r = pqxx::work(conn()).exec_params1(
      "select unsaved, modify, userid, ca_sale, supcode, vno, op, p_sqty, a_sqty, pur_bill_no, tag, rak_id, "
      "tax_act, sale_act, exp_dt = date '2028-03-01', vdate = date '2026-05-03' from inventory where code = $1",
      code);
  EXPECT_EQ(r[0].as<int>(), 2);
  // Both modify and userid carry the user's number, 4, while unsaved holds 2.
  EXPECT_EQ(r[1].as<int>(), 4);
  EXPECT_EQ(r[2].as<int>(), 4);
  EXPECT_EQ(r[3].as<int>(), 1);
  EXPECT_EQ(r[4].as<int>(), 77);
  EXPECT_EQ(r[5].as<int>(), 0);
  EXPECT_EQ(r[6].as<int>(), 2);
  EXPECT_EQ(r[7].as<long>(), 40000);  // quantities are not cut to 16 bits
  EXPECT_EQ(r[8].as<long>(), 40000);
  EXPECT_EQ(r[9].as<std::string>(), "-");  // an empty bill number is not written
  EXPECT_EQ(r[10].as<std::string>(), "FIRST BILL");
  EXPECT_EQ(r[11].as<int>(), 3);
  // The agent rule knows 4, 12.5 and 0 only: 5 writes neither account.
  EXPECT_EQ(r[12].as<int>(), 0);
  EXPECT_EQ(r[13].as<int>(), 0);
  EXPECT_TRUE(r[14].as<bool>());
  EXPECT_TRUE(r[15].as<bool>());
}

TEST_F(PurchaseLinesTest, AccountsByVatRate) {
  struct Case {
    const char* rate;
    PurchaseKind kind;
    // An empty optional means the rate has no such account. At 0 % there is a sale account but no
    // tax account, and at 7 % there is neither.
    std::optional<int> tax, sale;
  };
  const Case cases[] = {{"4", PurchaseKind::Own, 12, 2},       {"5", PurchaseKind::Own, 12, 2},
                        {"12.5", PurchaseKind::Own, 13, 3},    {"13.5", PurchaseKind::Own, 13, 3},
                        {"14", PurchaseKind::Own, 13, 3},      {"0", PurchaseKind::Own, std::nullopt, 4},
                        {"7", PurchaseKind::Own, std::nullopt, std::nullopt},
                        {"4", PurchaseKind::Agent, 12, 2},     {"12.5", PurchaseKind::Agent, 13, 3},
                        {"14", PurchaseKind::Agent, std::nullopt, std::nullopt},
                        {"0", PurchaseKind::Agent, std::nullopt, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const auto a = lot_accounts(p(c.rate), c.kind);
    EXPECT_EQ(a.tax_act, c.tax);
    EXPECT_EQ(a.sale_act, c.sale);
  }
}

TEST_F(PurchaseLinesTest, ModifyFollowsTheSoldStockRules) {
  // A lot received as 10 + 2 with 3 sold.
  const long code = add_purchase_line(conn(), PurchaseKind::Own, 1, header(), line(1, 10, 2));
  sell(code, 3);
  // The lambda catches LineRefused alone, so another exception type escapes and fails the test.
  // Both refusals share one title and differ in their text.
  const auto refused_with = [&](const PurchaseLine& l, const char* text) {
    try {
      modify_purchase_line(conn(), PurchaseKind::Own, 1, code, l);
      ADD_FAILURE() << "accepted";
    } catch (const document::LineRefused& e) {
      EXPECT_EQ(e.text(), text);
      EXPECT_EQ(e.title(), kSoldProductTitle);
    }
  };
  // With 3 sold, a lot cut to 2 + 0 would stand at -1.
  refused_with(line(1, 2, 0), kNegativeStockText);
  // The quantities are unchanged here, so it is the new product alone that is refused once stock
  // was sold.
  refused_with(line(2, 10, 2), kSoldProductText);
  EXPECT_EQ(lot_value("p_sqty", code), 10);
  EXPECT_EQ(lot_value("mcode", code), 1);
  // The lowest quantity allowed: 3 received less 3 sold leaves an a_sqty of exactly 0.
  modify_purchase_line(conn(), PurchaseKind::Own, 1, code, line(1, 3, 0));
  EXPECT_EQ(lot_value("p_sqty", code), 3);
  EXPECT_EQ(lot_value("a_sqty", code), 0);
  // A lot nothing was taken from may change product and quantities.
  const long other = add_purchase_line(conn(), PurchaseKind::Own, 1, header(), line(1, 5, 0));
  modify_purchase_line(conn(), PurchaseKind::Own, 1, other, line(2, 1, 0));
  EXPECT_EQ(lot_value("mcode", other), 2);
  EXPECT_EQ(lot_value("unsaved", other), 2);  // still the user's unsaved line
}

TEST_F(PurchaseLinesTest, DeleteOnlyWhatNothingWasTakenFrom) {
  const long sold = add_purchase_line(conn(), PurchaseKind::Own, 1, header(), line(1, 10, 0));
  sell(sold, 1);
  try {
    delete_purchase_line(conn(), sold);
    ADD_FAILURE() << "deleted";
  } catch (const document::LineRefused& e) {
    EXPECT_EQ(e.text(), kSoldDeleteText);
  }
  EXPECT_EQ(value_of("select count(*) from inventory where code = $1", sold), 1);
  // Short quantities count as still there.
  const long short_lot = add_purchase_line(conn(), PurchaseKind::Own, 1, header(), line(1, 10, 0));
  // 8 available and 2 short make up the 10 received, so nothing counts as taken and the deletion
  // goes through.
  exec_params("update inventory set a_sqty = 8, short_sqty = 2 where code = $1", short_lot);
  delete_purchase_line(conn(), short_lot);
  EXPECT_EQ(value_of("select count(*) from inventory where code = $1", short_lot), 0);
}

TEST_F(PurchaseLinesTest, FiguresTooLargeForTheFileAreRefusedAtTheirBoxWithNothingWritten) {
  // The fault: the lot was written, then its costing threw MoneyOverflow in
  // the window's event loop.
  struct Case {
    const char* what;
    // 64-bit, so that a case can exceed the 32-bit range: 2,147,483,648 is one more than a 32-bit
    // integer holds.
    std::int64_t qty, free;
    const char* rate;
    const char* box;
  };
  const Case cases[] = {
      {"a quantity near the 64-bit limit", 9'223'372'036'854'775'000, 0, "10", "txt_p_qty"},
      {"a rate of 9e14 times 5", 5, 0, "900000000000000", "txt_p_rate"},
      {"a free quantity the lot's row cannot hold", 1, 2'147'483'648, "10", "txt_p_fqty"},
      {"an amount beyond what the file stores", 2000, 0, "9000000000", "txt_p_rate"},
  };
  exec("update sequences set inv_code = 9");
  const long lots = value("select count(*) from inventory");
  for (const auto& c : cases) {
    // The large figures are set after the call because the helper's int parameters would cut them.
    PurchaseLine l = line(1, 0, 0);
    l.qty = c.qty;
    l.free = c.free;
    l.rate = m(c.rate);
    // The same figures are tested at two levels: the costing gives no result and the box at fault
    // is named without a write, and the add call below refuses them by itself as well.
    EXPECT_FALSE(guarded_line_cost(PurchaseKind::Own, l)) << c.what;
    EXPECT_STREQ(oversized_box(l), c.box) << c.what;
    try {
      add_purchase_line(conn(), PurchaseKind::Own, 4, header(), l);
      ADD_FAILURE() << c.what << ": written";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.user_text(), "INVALID DATA") << c.what;
    }
  }
  EXPECT_EQ(value("select count(*) from inventory"), lots);
  // Still 9, so a refused line uses up no lot code either.
  EXPECT_EQ(value("select inv_code from sequences"), 9);

  const long code = add_purchase_line(conn(), PurchaseKind::Own, 4, header(), line(1, 10, 0));
  PurchaseLine huge = line(1, 10, 0);
  huge.rate = m("900000000000000");
  // A valid lot comes first, so the stored rate of 100.00 shows that the refused change left the
  // row as it was.
  EXPECT_THROW(modify_purchase_line(conn(), PurchaseKind::Own, 4, code, huge), db::DbError);
  EXPECT_EQ(value_of<std::string>("select p_rate from inventory where code = $1", code), "100.00");
}

}  // namespace
}  // namespace pelm::purchase
