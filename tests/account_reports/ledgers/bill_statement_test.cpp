// The bill-to-bill statement in both layouts, hiding cleared bills, and
// the missing open items check.
#include <gtest/gtest.h>

#include "account_reports/ledgers/bill_statement.h"
#include "account_reports/ledgers/missing_open_items.h"
#include "support/test_server.h"

namespace pelm::ledgers {
namespace {

// An absent amount prints as nothing, so the expected text tells a blank cell from a real 0.00.
std::string text(const std::optional<Money>& m) { return m ? m->to_string(2) : ""; }

// One text line per statement line: reference, amount, paid, balance, H when hidden, receipt
// number. A single comparison then covers content and order.
std::string lines_of(const BillStatement& s) {
  std::string out;
  for (const auto& l : s.lines)
    out += l.reference.toStdString() + "|" + text(l.amount) + "|" + text(l.paid) + "|" + text(l.balance) + "|" +
           (l.hide ? "H" : "") + "|" + l.rec_no.toStdString() + "\n";
  return out;
}

class BillStatementTest : public test::DataFileTest {
 protected:
  // Open items and day book rows are written separately, and only vouchers 10, 50 and 51 reach the
  // day book. The closing balance comes from the ledger, so it need not equal the total of the
  // open items.
  BillStatementTest() {
    exec("insert into ledger_acts (code, name, type, opbal) values (201, 'ALPHA MEDICALS', 24, 100), "
         "(202, 'BETA PHARMA', 23, 0)");
    // Bill S1 1000 received 400 by receipt 50; bill S2 300 fully received by
    // receipt 51; an open credit note CN 7 of 80.
    item(10, "S1", "2026-04-05", "1000", "0", 0);
    item(11, "S2", "2026-04-06", "300", "0", 0);
    item(12, "7", "2026-04-07", "0", "80", 0);
    // The settling row names its bill by voucher number, and its sl_no of 1 matches the day book
    // row that holds receipt number R50.
    item(50, "R", "2026-04-10", "0", "400", 10, 1);
    item(51, "R", "2026-04-11", "0", "300", 11, 1);
    exec("insert into daybok (vno, sl_no, vdate, recact, payact, amount, v_type, rec_no, chqno, narration) values "
         "(50, 1, '2026-04-10', 1, 201, 400, 'RV', 'R50', 'Q1', 'PART'), "
         "(51, 1, '2026-04-11', 1, 201, 300, 'RV', 'R51', '-', '-'), "
         "(10, 1, '2026-04-05', 201, 2, 1000, 'SR', '-', '-', '-')");
  }
  // With adj 0 the row is a bill or credit of its own, typed SR; otherwise it settles the voucher
  // numbered adj and is typed RV. Every row belongs to account 201.
  void item(int vno, const char* bill, const char* date, const char* dr, const char* cr, int adj, int sl_no = 0) {
    exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, ori_cr_amt, party_act, adj_no, "
                "v_type, sl_no) values ($1, $2, $3::date, $3::date, $4::numeric, $5::numeric, 201, $6, "
                "case when $6 = 0 then 'SR' else 'RV' end, $7)",
                vno, bill, date, dr, cr, adj, sl_no);
  }
  BillStatement statement(bool payments) {
    pqxx::work tx(conn());
    return bill_statement(tx, 201, payments);
  }
};

TEST_F(BillStatementTest, OneLinePerBill) {
  // Each bill is one line with its receipts summed up, and the total is 600 + 0 - 80 = 520.
  const auto s = statement(false);
  EXPECT_EQ(lines_of(s),
            "S1|1000.00|-400.00|600.00||\n"
            "S2|300.00|-300.00|0.00||\n"
            "7|-80.00|0.00|-80.00||\n"  // the open credit note lowers the total
            "Tot Bal : |||520.00||\n");
  EXPECT_EQ(s.closing->to_string(2), "400.00");  // 100 + 1000 - 400 - 300
  EXPECT_TRUE(s.lines[1].cleared());
  // S1 still owes 600 and stays; S2 has a zero balance and goes.
  EXPECT_FALSE(hidden_when_cleared(s, 0, false));
  EXPECT_TRUE(hidden_when_cleared(s, 1, false));
  EXPECT_FALSE(hidden_when_cleared(s, 3, false));  // the total line stays
}

TEST_F(BillStatementTest, WithPaymentDetails) {
  // Each settled bill now spreads over its own line, its receipts and a subtotal. All three lines
  // of cleared S2 carry the H mark, so they disappear together. The total here is 600 + 0 + 80 =
  // 680.
  const auto s = statement(true);
  EXPECT_EQ(lines_of(s),
            "S1|1000.00||||\n"
            "RV||-400.00|||R50\n"
            "Sub Totals:|1000.00|-400.00|600.00||\n"
            "S2|300.00|||H|\n"
            "RV||-300.00||H|R51\n"
            "Sub Totals:|300.00|-300.00|0.00|H|\n"
            "7|80.00||80.00||\n"  // a payable shows what remains as a positive figure
            "TOTAL BALANCE|||680.00||\n");
  EXPECT_TRUE(hidden_when_cleared(s, 3, true));
  EXPECT_TRUE(hidden_when_cleared(s, 5, true));
  EXPECT_FALSE(hidden_when_cleared(s, 2, true));
}

// An advance of 50 of which a payment gave 20 back, taken by bill S1: the
// bill shows the 30 it took, as its balance counts it.
TEST_F(BillStatementTest, ACreditTakenShowsWhatWasLeftOfIt) {
  item(60, "ADVANCE", "2026-04-12", "0", "50", 0, 1);
  // item types every row with adj 0 as SR, so the advance is turned into a receipt afterwards.
  exec("update outstandings set v_type = 'RV' where vno = 60");
  // The payment row draws 20 from the advance and points to it by number and code, leaving 50 - 20
  // = 30.
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt, dr_amt, adj_no, adj_code) "
       "select 61, 1, 201, 'PV', 20, 20, 60, code from outstandings where vno = 60");
  // The advance itself becomes a settling row of bill 10. The condition b.adj_no = 0 picks the
  // bill's own row to point at.
  exec("update outstandings a set adj_no = 10, adj_code = b.code, credit_taken = 1 from outstandings b "
       "where a.vno = 60 and b.vno = 10 and b.adj_no = 0");
  const auto s = statement(true);
  // Cuts the text at the first S2, so only S1's lines are compared: 400 + 30 = 430 paid, 570 left.
  // The advance has no day book row, hence no receipt number.
  EXPECT_EQ(lines_of(s).substr(0, lines_of(s).find("S2")),
            "S1|1000.00||||\n"
            "RV||-400.00|||R50\n"
            "RV||-30.00|||\n"
            "Sub Totals:|1000.00|-430.00|570.00||\n");
}

// BETA PHARMA exists but has no open items; the closing is then absent, not zero.
TEST_F(BillStatementTest, NoOpenItemsGivesNothing) {
  pqxx::work tx(conn());
  const auto s = bill_statement(tx, 202, false);
  EXPECT_TRUE(s.lines.empty());
  EXPECT_FALSE(s.closing);
}

// Voucher 60 has no open item and is reported, 61 is covered by its settling row, and 62 is a sale
// to cash with no party account, so no open item is expected for it.
TEST_F(BillStatementTest, MissingOpenItemsListsPostedBillsWithoutAnyRow) {
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type, c_act, bill_no) values "
       "(60, '2026-05-01', 201, 2, 10, 'SR', 201, '60'), (61, '2026-05-01', 201, 2, 10, 'SR', 201, '61'), "
       "(62, '2026-05-01', 1, 2, 10, 'SR', 0, '62')");
  exec("insert into outstandings (vno, adj_no, party_act) values (61, 10, 201)");  // a settling row counts
  pqxx::work tx(conn());
  const auto r = missing_open_items(tx, OpenItemSide::Receivables);
  ASSERT_TRUE(r.any_bills);
  // Stops the test here on a wrong count, before the first element is read.
  ASSERT_EQ(r.missing.size(), 1u);
  EXPECT_EQ(r.missing[0].party, "ALPHA MEDICALS");
  EXPECT_EQ(r.missing[0].bill_no, "60");
  const auto p = missing_open_items(tx, OpenItemSide::Payables);
  // Nothing was posted on the purchase side, so there are no bills to check, which is reported
  // apart from finding none missing.
  EXPECT_FALSE(p.any_bills);
}

}  // namespace
}  // namespace pelm::ledgers
