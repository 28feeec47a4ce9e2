// Opening bills: add takes VNO from sequences in its own transaction,
// change and delete work on the row, each checked first (an account is
// required, a bill dated before the year), and a clerk without the right
// to the window's menu item moves nothing.
#include <gtest/gtest.h>

#include "account_reports/ledgers/opening_bills.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::ledgers {
namespace {

// Runs the opening-bill functions against a test database and compares their outcomes with the
// outstandings and sequences tables. The tests start from one valid bill on account 201 and alter
// copies of it, so a refusal can be put down to the single change made. The year's start is passed
// in with a bill to be added or modified and is the limit for the bill date. Refusals are checked
// twice, by the notice returned and by the counter and rows staying as they were.
const QDate kFyStart{2026, 4, 1};

class OpeningBillsTest : public test::DataFileTest {
 protected:
  OpeningBillsTest() {
    exec("insert into ledger_acts (code, name, type) values (201, 'ALPHA MEDICALS', 24)");
  }
  // Passes the checks as it stands: dated 20 March, before the year, with only the debit side
  // filled. The spaces around the number are deliberate, since the stored value must be B-17.
  static OpeningBill bill() {
    return {.account = 201, .bill_no = " B-17 ", .bill_dt = {2026, 3, 20}, .due_dt = {2026, 4, 19},
            .dr_bill = *Money::parse("1500.50"), .kind = "SR"};
  }
  // Holds the next number to be given, not the last one used: an add returns the value read here
  // and leaves it one higher.
  long counter() { return value("select vno from sequences"); }
};

TEST_F(OpeningBillsTest, AddTakesTheNumberAndWritesOneOpenItem) {
  const long before = counter();
  const auto r = add_opening_bill(conn(), bill(), kFyStart);
  ASSERT_TRUE(r.outcome.ok) << (r.outcome.notice ? r.outcome.notice->text.toStdString() : "");
  EXPECT_EQ(r.vno, before);
  EXPECT_EQ(counter(), before + 1);
  // In SQL a null operand makes the whole concatenation null, so a column left unset fails this
  // comparison as surely as a wrong one.
  EXPECT_EQ(value_of<std::string>("select vno || '|' || bill_no || '|' || bill_dt || '|' || due_dt || '|' || "
                                  "ori_dr_amt || '|' || dr_amt || '|' || v_type || '|' || party_act || '|' || adj_no "
                                  "from outstandings where code = $1",
                                  r.code),
            std::to_string(before) + "|B-17|2026-03-20|2026-04-19|1500.50|1500.50|SR|201|0");
  pqxx::work tx(conn());
  ASSERT_EQ(list_opening_bills(tx, 201, kFyStart).size(), 1u);
}

TEST_F(OpeningBillsTest, RefusedChecksNameTheirFieldAndMoveNothing) {
  struct Case {
    const char* what;
    std::function<void(OpeningBill&)> change;
    const char* focus;
  };
  // A blank number counts as missing, and a default QDate is null. No amount and two amounts both
  // point to the same field, because exactly one side must be filled.
  const Case cases[] = {
      {"no account", [](OpeningBill& b) { b.account = 0; }, "Combo_act"},
      {"no bill number", [](OpeningBill& b) { b.bill_no = "  "; }, "txt_bill_no"},
      {"no amount", [](OpeningBill& b) { b.dr_bill = {}; }, "txt_cr_bill"},
      {"both sides", [](OpeningBill& b) { b.cr_bill = Money::from_rupees(5); }, "txt_cr_bill"},
      {"dated on the first day", [](OpeningBill& b) { b.bill_dt = kFyStart; }, "tex1"},
      {"no bill date", [](OpeningBill& b) { b.bill_dt = {}; }, "tex1"},
      {"no due date", [](OpeningBill& b) { b.due_dt = {}; }, "tex2"},
      {"no kind", [](OpeningBill& b) { b.kind = ""; }, "Combo1"},
  };
  const long before = counter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpeningBill b = bill();
    c.change(b);
    const auto r = add_opening_bill(conn(), b, kFyStart);
    ASSERT_FALSE(r.outcome.ok);
    EXPECT_EQ(r.outcome.notice->text, "INVALID DATA. ");
    EXPECT_EQ(r.outcome.notice->focus, c.focus);
  }
  // One reading taken before the loop covers all the cases: a refusal that had taken a number
  // would leave a gap here.
  EXPECT_EQ(counter(), before);
  EXPECT_EQ(value("select count(*) from outstandings"), 0);
  // The day before the year and a negative payable pass.
  OpeningBill b = bill();
  b.bill_dt = kFyStart.addDays(-1);
  // The debit has to be cleared first, as a bill with both sides filled is refused.
  b.dr_bill = {};
  b.cr_bill = *Money::parse("-50");
  EXPECT_TRUE(add_opening_bill(conn(), b, kFyStart).outcome.ok);
}

TEST_F(OpeningBillsTest, ModifyAndDeleteWorkOnTheRow) {
  const auto added = add_opening_bill(conn(), bill(), kFyStart);
  // A receipt settles part of it.
  exec_params("insert into outstandings (vno, v_type, ori_cr_amt, adj_no, party_act) values (900, 'RV', 500, $1, 201)",
              added.vno);
  OpeningBill changed = bill();
  changed.bill_no = "B-18";
  changed.bill_dt = {2026, 3, 21};
  // With 500 already received, raising the bill to 1600 must leave 1600 - 500 = 1100.00 in the row
  // read back below.
  changed.dr_bill = *Money::parse("1600");
  changed.kind = "RV";  // required, not written
  ASSERT_TRUE(modify_opening_bill(conn(), added.code, changed, kFyStart).ok);
  // pqxx allows one open transaction on a connection, so this one is committed, and the next
  // closes with its block, before delete_opening_bill gets the same connection.
  pqxx::work tx(conn());
  const auto row = read_opening_bill(tx, added.code);
  tx.commit();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->bill_no, "B-18");
  EXPECT_EQ(row->v_type, "SR");
  EXPECT_EQ(row->vno, added.vno);
  EXPECT_EQ(row->dr.to_string(2), "1100.00");  // the server keeps what remains

  {
    pqxx::work t(conn());
    const auto adj = opening_bill_adjustments(t, added.code);
    ASSERT_TRUE(adj);
    EXPECT_TRUE(adj->receivable);
    EXPECT_FALSE(adj->payable);
  }
  ASSERT_TRUE(delete_opening_bill(conn(), added.code).ok);
  EXPECT_EQ(value("select count(*) from outstandings where adj_no = 0"), 0);
  EXPECT_EQ(value("select count(*) from outstandings"), 1);  // the settling row stays
  // The row is already gone, so a repeated delete must answer with a notice and not pass as done.
  const auto again = delete_opening_bill(conn(), added.code);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.notice->text, "DELETION DENIED");
  EXPECT_FALSE(modify_opening_bill(conn(), 999999, changed, kFyStart).ok);
}

TEST_F(OpeningBillsTest, ClerkWithoutTheRightIsRefusedByTheOperation) {
  // The clerk works over a connection of his own, while the fixture's connection prepares the bill
  // and reads the tables.
  pelm::test::SecondUser clerk_user(conn(), file);
  auto clerk = clerk_user.connect();
  const auto added = add_opening_bill(conn(), bill(), kFyStart);
  const long before = counter();

  const auto refused = add_opening_bill(*clerk, bill(), kFyStart);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->title, "Pelm : PERMISSION DENIED.");
  EXPECT_FALSE(modify_opening_bill(*clerk, added.code, bill(), kFyStart).ok);
  EXPECT_FALSE(delete_opening_bill(*clerk, added.code).ok);
  EXPECT_EQ(counter(), before);
  EXPECT_EQ(value("select count(*) from outstandings"), 1);

  // The right is granted while the clerk's connection stays open, and the next add on it must pass
  // without a new logon.
  clerk_user.allow({"mledac", "mled_acts", "mnu_bill_op_bal"});
  const auto allowed = add_opening_bill(*clerk, bill(), kFyStart);
  // The streamed text is evaluated only when the expectation fails, so the notice is not touched
  // after a successful add.
  EXPECT_TRUE(allowed.outcome.ok) << allowed.outcome.notice->text.toStdString()
                                  << allowed.outcome.notice->details.toStdString();
  EXPECT_TRUE(delete_opening_bill(*clerk, added.code).ok);
}

}  // namespace
}  // namespace pelm::ledgers
