// The day-book writer: a map's rows added, rewritten in place by their codes
// (other columns kept), deleted when their figure drops to nothing, a
// negative round-off written with the accounts swapped; the balance check
// names the voucher and the difference in paise; a column the table does
// not have is refused before anything is written.
#include <gtest/gtest.h>

#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/ledger_identity.h"
#include "posting/posting_error.h"
#include "support/test_server.h"

namespace pelm::posting {
namespace {

// Posts a four-row sale through the day-book writer and compares the returned codes, the stored
// rows and the account balances with figures worked out by hand. write() commits a map and returns
// a code for each of its rows, 0 where no row is stored; putting those codes into a second map
// rewrites the same rows. rows() and write() each open a transaction on the fixture's one
// connection, so a test calls them before it opens its own, as pqxx allows one at a time.
Money rs(const char* text) { return *Money::parse(text); }

class DayBookTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24), (601, 'PHARMA DIST', 23)");
  }
  // A credit sale of 1000 less 100 discount plus 36 VAT and a round-off, for customer 501.
  PostingMap sale(Money sales, Money discount, Money vat, Money round) {
    DayRow base;
    base.vno = 77;
    base.v_type = "SR";
    base.vdate = QDate(2026, 5, 2);
    // rows() reads c_act and bill_no as plain strings, which pqxx refuses for a null, so a voucher
    // listed through it needs both.
    base.extra = {{"c_act", 501}, {"bill_no", "12"}, {"bill_dt", QDate(2026, 5, 2)}};
    PostingMap map(4, base);
    map[0].recact = 501, map[0].payact = 2, map[0].amount = sales;
    // The customer stands in payact here and in recact in the other rows, so the discount lowers
    // his net while sales and VAT raise it.
    map[1].recact = 7, map[1].payact = 501, map[1].amount = discount;
    map[2].recact = 501, map[2].payact = 12, map[2].amount = vat;
    // signed_amount lets a negative figure become a row: -0.40 is stored as 24>501 0.40. Without
    // it a figure below zero gets no row, as the discount of -5 shows further down.
    map[3].recact = 501, map[3].payact = 24, map[3].amount = round, map[3].signed_amount = true;
    return map;
  }
  std::string rows(int vno) {
    pqxx::work tx(conn());
    std::string out;
    for (const auto& r : tx.exec_params("select recact, payact, amount::text, c_act, bill_no from daybok "
                                        "where vno = $1 order by code",
                                        vno))
      out += r[0].as<std::string>() + ">" + r[1].as<std::string>() + " " + r[2].as<std::string>() + " c" +
             r[3].as<std::string>() + " " + r[4].as<std::string>() + "; ";
    return out;
  }
  std::vector<std::int64_t> write(const PostingMap& map) {
    pqxx::work tx(conn());
    auto codes = write_rows(tx, map);
    tx.commit();
    return codes;
  }
};

TEST_F(DayBookTest, ASavedMapIsRewrittenInPlaceByItsCodes) {
  auto map = sale(rs("1000"), rs("100"), rs("36"), rs("-0.40"));
  auto codes = write(map);
  ASSERT_EQ(codes.size(), 4u);
  for (auto c : codes) EXPECT_GT(c, 0);
  EXPECT_EQ(rows(77), "501>2 1000.00 c501 12; 7>501 100.00 c501 12; 501>12 36.00 c501 12; 24>501 0.40 c501 12; ");
  EXPECT_TRUE(test::ledger_identity_faults(conn()).empty());

  // A column no map names survives a rewrite; the figures change in their rows.
  exec_params("update daybok set chqno = 'kept' where code = $1", codes[0]);
  map = sale(rs("1200"), Money(), rs("43.20"), rs("0.30"));
  // Codes are matched by position, so the new map must list its rows in the same order as the
  // saved one.
  for (size_t i = 0; i < map.size(); ++i) map[i].code = codes[i];
  auto again = write(map);
  EXPECT_EQ(again[0], codes[0]);
  EXPECT_EQ(again[1], 0) << "a discount fallen to 0 deletes its row";
  EXPECT_EQ(again[2], codes[2]);
  EXPECT_EQ(again[3], codes[3]) << "a round-off that changes sign keeps its row, with the accounts swapped";
  EXPECT_EQ(rows(77), "501>2 1200.00 c501 12; 501>12 43.20 c501 12; 501>24 0.30 c501 12; ");
  EXPECT_EQ(value_of<std::string>("select chqno from daybok where code = $1", codes[0]), "kept");
  EXPECT_TRUE(test::ledger_identity_faults(conn()).empty());
  // 1200 + 43.20 + 0.30 = 1243.50: the first save's 935.60 is replaced in the balance, not added
  // to.
  EXPECT_EQ(value_of<std::string>("select clos_bal::text from ledger_acts where code = $1", 501), "1243.50");
}

TEST_F(DayBookTest, AmountsArePostedRoundedToThePaisaAndNeverNegative) {
  // 999.995 rounds up to 1000.00, while 0.004 rounds to 0.00 and leaves no row.
  auto map = sale(rs("999.995"), rs("-5"), rs("0.004"), Money());
  auto codes = write(map);
  EXPECT_EQ(codes[1], 0) << "a negative discount is no row";
  EXPECT_EQ(codes[2], 0) << "0.004 rounds to nothing";
  EXPECT_EQ(codes[3], 0);
  EXPECT_EQ(rows(77), "501>2 1000.00 c501 12; ");
  pqxx::work tx(conn());
  // The raw figures would net to 999.995 + 5 + 0.004 = 1004.999; rounding each row and dropping
  // the negative discount first gives 1000.
  EXPECT_EQ(net_of(map, 501), rs("1000")) << "the check counts what is stored";
}

TEST_F(DayBookTest, BalanceCheckNamesTheVoucherAndTheDifferenceInPaise) {
  auto map = sale(rs("1000"), rs("100"), rs("36"), rs("-0.40"));
  // 1000 - 100 + 36 - 0.40 = 935.60, the customer's net over the four rows.
  EXPECT_NO_THROW(require_balance(map, 501, rs("935.60")));
  try {
    // The difference is the map's net less the expected one: 935.60 - 935.61 is -1 paise.
    require_balance(map, 501, rs("935.61"));
    FAIL() << "a map a paisa short passed";
  } catch (const PostingError& e) {
    EXPECT_EQ(e.fault(), PostingFault::Unbalanced);
    EXPECT_EQ(e.user_text(), kNotUpdatedText);
    EXPECT_NE(e.details().find("voucher 77 SR"), std::string::npos) << e.details();
    EXPECT_NE(e.details().find("-1 paise"), std::string::npos) << e.details();
  }
  write(map);
  pqxx::work tx(conn());
  // The stored round-off has its accounts swapped and a positive amount, yet must still count as
  // -0.40 for the customer.
  EXPECT_EQ(stored_net(tx, 77, "SR", 501), rs("935.60"));
  EXPECT_EQ(stored_net(tx, 77, "SR", 7), rs("100"));
}

TEST_F(DayBookTest, AColumnTheTableLacksIsRefusedBeforeAnythingIsWritten) {
  auto map = sale(rs("1000"), rs("100"), rs("36"), Money());
  // The name begins with a real column, so only a comparison of the whole name refuses it.
  map[0].extra.push_back({"amount; drop table daybok", 1});
  pqxx::work tx(conn());
  try {
    write_rows(tx, map);
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.fault(), PostingFault::BadColumn);
  }
}

TEST_F(DayBookTest, DeletesAndRedatesByDocumentOrLine) {
  DayRow line;
  line.vno = 5;
  line.v_type = "RV";
  line.vdate = QDate(2026, 6, 1);
  line.recact = 1;
  line.payact = 501;
  line.amount = rs("10");
  PostingMap lines(3, line);
  for (int i = 0; i < 3; ++i) lines[i].sl_no = i + 1;
  lines.push_back(line);
  lines.back().v_type = "PV";  // another document's row under the same number
  write(lines);
  pqxx::work tx(conn());
  EXPECT_EQ(delete_rows(tx, 5, "RV", 2), 1);
  EXPECT_EQ(redate_rows(tx, 5, "RV", QDate(2026, 6, 3)), 2);
  EXPECT_EQ(tx.exec1("select count(*) from daybok where vdate = '2026-06-03'")[0].as<int>(), 2);
  EXPECT_EQ(delete_rows(tx, 5, "RV"), 2);
  // The PV row is left: voucher number and type together pick a document, the number alone does
  // not.
  EXPECT_EQ(tx.exec1("select count(*) from daybok where vno = 5")[0].as<int>(), 1);
  tx.commit();
  EXPECT_TRUE(test::ledger_identity_faults(conn()).empty());
}

// The payment's ledger panel showed "-" for a payment that settled PB-101,
// where a receipt's named its bill: both follow one rule.
TEST(LedgerReference, AReceiptOrAPaymentIsNamedByItsNumberElseByWhatItSettled) {
  // A rec_no of "0" counts as no number, so RV, PV and PR rows fall back to ref, while "45" wins
  // over S-7. SR shows its bill number, and JV stays "-" even with a ref.
  struct Case {
    const char *v_type, *bill_no, *rec_no, *ref, *shown;
  } cases[] = {
      {"RV", "-", "0", "S-7", "S-7"},          {"PV", "-", "0", "PB-101", "PB-101"},
      {"RV", "-", "45", "S-7", "45"},          {"PV", "-", "0", "-", "-"},
      {"PV", "-", "0", "ON ACCOUNT", "ON ACCOUNT"}, {"PR", "-", "0", "SUP-9", "SUP-9"},
      {"SR", "12", "0", "-", "12"},            {"JV", "-", "0", "S-7", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.v_type) + " " + c.ref);
    EXPECT_EQ(ledger_reference(c.v_type, c.bill_no, c.rec_no, c.ref), c.shown);
  }
}

}  // namespace
}  // namespace pelm::posting
