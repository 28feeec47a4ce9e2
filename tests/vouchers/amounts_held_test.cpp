// What a clerk writes at an SQL client into the day book, the openings and
// the open items, seen from the next save: an amount that is no number, or
// one that takes a balance past what the books keep, is refused at the
// clerk's own statement, and the administrator's next save into the cash
// goes through with the books whole.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "posting/books_whole.h"
#include "support/second_user.h"
#include "support/test_server.h"
#include "vouchers/voucher_posting.h"

namespace pelm::vouchers {
namespace {

class AmountsHeldTest : public pelm::test::DataFileTest {
 protected:
  static constexpr int kCash = 1, kCustomer = 501, kExpense = 301;

  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'Medico Stores', 24), (301, 'Discount Allowed', 29)");
  }

  // A cash receipt on account from the customer, as the receipt window adds it.
  std::variant<AddedLine, core::Notice> receive(const char* amount) {
    VoucherLine l;
    l.kind = VoucherKind::Receipt;
    l.vdate = QDate(2026, 6, 10);
    l.party = kCustomer;
    l.counter = kCash;
    l.ref = RefKind::OnAccount;
    l.reference = "ON ACCOUNT";
    l.amount = *Money::parse(amount);
    return add_line(conn(), l);
  }

  std::string balances(int code) {
    return value_of<std::string>("select clos_bal::text || '/' || un_clos_bal::text from ledger_acts where code = $1",
                                 code);
  }
};

// The fault: a day-book row or an opening of 'NaN', written and taken back,
// left the balances it touched NaN for good; a row that took the cash to
// 9999999999999.99 made every later save into the cash fail with "numeric
// field overflow". Each case runs in one transaction of the clerk's, and
// its statement `refused` is refused, with `state`.
TEST_F(AmountsHeldTest, AClerksAmountNoBalanceCanHoldIsRefusedAtHisStatementAndTheNextSaveGoesThrough) {
  const std::string row = "insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) "
                          "values (0, '2026-05-02', ";
  const struct {
    const char* what;
    std::vector<std::string> statements;
    size_t refused;
    const char* state;
  } cases[] = {
      {"a NaN row, then deleted", {row + "1, 501, 'NaN', 'JV', 0)", "delete from daybok where vno = 0"}, 0, "23514"},
      {"a row set to NaN and back",
       {row + "1, 501, 100, 'JV', 0)", "update daybok set amount = 'NaN' where vno = 0",
        "update daybok set amount = 100 where vno = 0", "delete from daybok where vno = 0"},
       1, "23514"},
      {"an opening set to NaN and back",
       {"update ledger_acts set opbal = 'NaN' where code = 501", "update ledger_acts set opbal = 0 where code = 501"},
       0, "23514"},
      {"a No Accounts opening set to NaN and back",
       {"update ledger_acts set un_opbal = 'NaN' where code = 1", "update ledger_acts set un_opbal = 0 where code = 1"},
       0, "23514"},
      {"a NaN open item, then deleted",
       {"insert into outstandings (vno, v_type, party_act, ori_dr_amt) values (0, 'JV', 501, 'NaN')",
        "delete from outstandings where vno = 0"},
       0, "23514"},
      {"a row taking the cash to what the column holds", {row + "1, 301, 9999999999999.99, 'JV', 0)"}, 0, "22003"},
      {"a row taking the cash just past the bound", {row + "1, 301, 1000000000000.00, 'JV', 0)"}, 0, "22003"},
      {"rows of one transaction together past it",
       {row + "1, 301, 600000000000, 'JV', 0)", row + "1, 301, 400000000000, 'JV', 0)"}, 1, "22003"},
      {"a No Accounts row past it", {row + "301, 1, 1000000000000.00, 'JV', 1)"}, 0, "22003"},
      {"an opening past it", {"update ledger_acts set opbal = -1000000000000 where code = 1"}, 0, "22003"},
  };
  // A clerk whose rights write the day book, the open items and the
  // accounts' openings (the journal, its changes, the accounts' Modify).
  pelm::test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mmul_jv", "mnu_vouc_mod", "moddell"});
  auto clerk = clerk_user.connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pqxx::work tx(*clerk);
    // The journal's grant of the voucher he writes, as its window takes it
    // (anyone holding the window's right may ask for it at his client too).
    tx.exec("select public.pelm_grant('voucher:JV', 0, array[0], 'save')");
    bool refused = false;
    for (size_t i = 0; i < c.statements.size() && !refused; ++i) {
      try {
        tx.exec0(c.statements[i]);
        if (i == c.refused) ADD_FAILURE() << "taken: " << c.statements[i];
      } catch (const pqxx::sql_error& e) {
        EXPECT_EQ(i, c.refused) << e.what();
        EXPECT_EQ(e.sqlstate(), c.state) << e.what();
        refused = true;
      }
    }
    if (refused) continue;
    try {
      tx.commit();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "at the commit: " << e.what();
    }
  }

  const auto saved = receive("250");
  if (const auto* n = std::get_if<core::Notice>(&saved))
    FAIL() << n->text.toStdString() << " " << n->details.toStdString();
  EXPECT_EQ(value("select count(*) from ledger_acts where clos_bal = 'NaN' or un_clos_bal = 'NaN'"), 0);
  EXPECT_EQ(balances(kCash), "250.00/0.00");
  EXPECT_EQ(balances(kCustomer), "-250.00/0.00");
  EXPECT_EQ(balances(kExpense), "0.00/0.00");
  pelm::test::expect_books_whole(conn());
}

// A save that would itself take the cash past the bound is refused as
// data the books cannot hold, naming the account, and writes nothing.
TEST_F(AmountsHeldTest, ASaveTakingABalancePastTheBoundIsToldAsInvalidDataNamingTheAccount) {
  ASSERT_TRUE(std::holds_alternative<AddedLine>(receive("999999999999.99")));
  const auto refused = receive("0.01");
  ASSERT_TRUE(std::holds_alternative<core::Notice>(refused));
  const auto& n = std::get<core::Notice>(refused);
  EXPECT_EQ(n.text.toStdString(), "INVALID DATA");
  EXPECT_NE(n.details.toStdString().find("CASH"), std::string::npos) << n.details.toStdString();
  EXPECT_EQ(balances(kCash), "999999999999.99/0.00");
  EXPECT_EQ(value("select count(*) from daybok"), 1);
  pelm::test::expect_books_whole(conn());
}

}  // namespace
}  // namespace pelm::vouchers
