// Open items and their settlements: a settling row names exactly one item
// (two advances of one voucher are settled apart), rows written before the
// item's code was kept still settle by voucher number, a settlement is
// checked under the item's lock (party, open, amount left), deleting a
// document gives back what it settled and is refused while others settle
// its items, and a credit item set against a bill can be taken back.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/money/money_sql.h"
#include "posting/ledger_identity.h"
#include "posting/open_items.h"
#include "posting/posting_error.h"
#include "support/test_server.h"

namespace pelm::posting {
namespace {

// The parse result is dereferenced unchecked, so pass only text that Money::parse accepts.
Money rs(const char* text) { return *Money::parse(text); }

// Each writing helper runs in a transaction of its own and commits it, so later reads, and other
// connections, see the rows.
class OpenItemsTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    // 777 is a real account, so the wrong-party case fails on whose bill it is, not on an unknown
    // code.
    exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24), (601, 'PHARMA DIST', 23), "
         "(777, 'OTHER STORES', 24)");
  }
  // Leaves the item's code unset, so a new row is written, and returns the code that settlements
  // must name. Two items of one voucher are told apart by `sl_no`.
  std::int64_t open(std::int32_t vno, const char* v_type, ItemSide side, const char* amount, const char* bill_no,
                    std::int32_t sl_no = 0, std::int32_t party = 501) {
    OpenItem item;
    item.vno = vno;
    item.v_type = v_type;
    item.party_act = party;
    item.bill_no = bill_no;
    item.bill_dt = QDate(2026, 5, 1);
    item.due_dt = QDate(2026, 5, 31);
    item.side = side;
    item.amount = rs(amount);
    item.sl_no = sl_no;
    pqxx::work tx(conn());
    auto code = open_item(tx, item);
    tx.commit();
    return code;
  }
  // Builds the settlement without writing it. The party is fixed at 501; a test that settles
  // another party's item must change `party_act` itself.
  Settlement settling(std::int64_t item, std::int32_t vno, const char* v_type, const char* amount,
                      std::int32_t sl_no = 1) {
    Settlement s;
    s.item_code = item;
    s.vno = vno;
    s.v_type = v_type;
    s.party_act = 501;
    s.amount = rs(amount);
    s.due_dt = QDate(2026, 6, 1);
    s.sl_no = sl_no;
    return s;
  }
  // If settle throws, the commit is never reached and the transaction rolls back as it goes out of
  // scope.
  std::int64_t settle_now(const Settlement& s) {
    pqxx::work tx(conn());
    auto code = settle(tx, s);
    tx.commit();
    return code;
  }
  // Opens its own transaction, and pqxx allows one at a time on a connection, so call it only
  // after the test's own transaction has ended.
  std::string left(std::int64_t code) {
    pqxx::work tx(conn());
    auto st = item_state(tx, code);
    return st ? st->open.to_string(2) : "none";
  }
  long rows() { return value("select count(*) from outstandings"); }
};

TEST_F(OpenItemsTest, TwoAdvancesOfOneVoucherAreSettledApart) {
  // Fault mended: settling by voucher number alone lowered both advances.
  const auto first = open(40, "PV", ItemSide::Receivable, "500", "ADVANCE", 1);
  const auto second = open(40, "PV", ItemSide::Receivable, "300", "ADVANCE", 2);
  // Both advances carry voucher number 40, so only the item's code can point the 300 at the second
  // one.
  const auto row = settle_now(settling(second, 41, "RV", "300"));
  EXPECT_EQ(left(first), "500.00");
  EXPECT_EQ(left(second), "0.00");
  // The settling row keeps both links, voucher 40 and the item's code. Its bill number comes from
  // the item, since the settlement was given none.
  EXPECT_EQ(value_of<std::string>("select adj_no || '/' || adj_code || '/' || bill_no || '/' || cr_amt "
                                  "from outstandings where code = $1",
                                  row),
            "40/" + std::to_string(second) + "/ADVANCE/300.00");
  pqxx::work tx(conn());
  EXPECT_TRUE(undo_settlement(tx, row));
  tx.commit();
  EXPECT_EQ(left(second), "300.00");
  EXPECT_TRUE(test::ledger_identity_faults(conn()).empty());
}

TEST_F(OpenItemsTest, RowsWithoutTheItemsCodeStillSettleByVoucherNumber) {
  const auto bill = open(10, "SR", ItemSide::Receivable, "1000", "7");
  // This row names its bill by `adj_no` 10 alone, and the insert does not touch the bill's own
  // row. The 700 left (1000 less 300) therefore depends on matching by voucher number.
  exec("insert into outstandings (vno, party_act, v_type, ori_cr_amt, cr_amt, adj_no) values (20, 501, 'RV', 300, 300, 10)");
  EXPECT_EQ(left(bill), "700.00");
  // Old and new links count together, each once: 1000 - 300 - 200 = 500.
  settle_now(settling(bill, 21, "RV", "200"));
  EXPECT_EQ(left(bill), "500.00");
  // A payable falls by debits.
  const auto purchase = open(30, "PR", ItemSide::Payable, "5000", "P-9", 0, 601);
  auto s = settling(purchase, 31, "PV", "1200");
  s.party_act = 601;
  // Extra columns are written into the settling row along with the fixed ones; `dn_act` is read
  // back below.
  s.extra = {{"dn_act", 601}};
  const auto row = settle_now(s);
  EXPECT_EQ(left(purchase), "3800.00");
  EXPECT_EQ(value_of<std::string>("select dr_amt || '/' || ori_dr_amt || '/' || cr_amt || '/' || dn_act "
                                  "from outstandings where code = $1",
                                  row),
            "1200.00/1200.00/0.00/601");
}

TEST_F(OpenItemsTest, ASettlementIsCheckedBeforeItIsWritten) {
  const auto bill = open(10, "SR", ItemSide::Receivable, "600", "7");
  // Counted after the bill is opened, so `before + 1` at the end allows for the one good
  // settlement and shows that the refused ones wrote no row.
  const auto before = rows();
  struct Case {
    const char* name;
    Settlement s;
    PostingFault fault;
  };
  auto other_party = settling(bill, 20, "RV", "100");
  other_party.party_act = 777;
  // The amounts sit at the edges: 600.01 is one paisa over the 600 open, and 0.004 is nothing at
  // two decimals.
  const std::vector<Case> cases = {
      {"more than is open", settling(bill, 20, "RV", "600.01"), PostingFault::BeyondBalance},
      {"nothing", settling(bill, 20, "RV", "0.004"), PostingFault::NotPositive},
      {"negative", settling(bill, 20, "RV", "-5"), PostingFault::NotPositive},
      {"another party's bill", other_party, PostingFault::WrongParty},
      {"no such item", settling(bill + 1000, 20, "RV", "5"), PostingFault::ItemNotFound},
  };
  // No case commits, so even one wrongly accepted is rolled back and the next still finds 600
  // open.
  for (const auto& c : cases) {
    pqxx::work tx(conn());
    try {
      settle(tx, c.s);
      ADD_FAILURE() << c.name << " was settled";
    } catch (const PostingError& e) {
      EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.details();
    }
  }
  // Exactly the open amount is accepted; the limit itself is allowed.
  const auto row = settle_now(settling(bill, 20, "RV", "600"));
  {
    pqxx::work tx(conn());
    try {
      // The code exists but belongs to a settlement, so the fault is ItemNotOpen and not
      // ItemNotFound.
      settle(tx, settling(row, 21, "RV", "1"));
      ADD_FAILURE() << "a settling row was settled";
    } catch (const PostingError& e) {
      EXPECT_EQ(e.fault(), PostingFault::ItemNotOpen);
    }
  }
  EXPECT_EQ(rows(), before + 1);
  EXPECT_EQ(left(bill), "0.00");
}

TEST_F(OpenItemsTest, TwoWorkstationsCannotBothSettleTheLastOfABill) {
  const auto bill = open(10, "SR", ItemSide::Receivable, "1000", "7");
  pqxx::work first(conn());
  // Left uncommitted on purpose: the open transaction keeps the lock on the bill.
  settle(first, settling(bill, 20, "RV", "600"));
  // The second waits for the first's lock, then finds only 400 left.
  auto second = std::async(std::launch::async, [&] {
    // The thread needs its own connection, because `conn()` is busy with the first transaction.
    auto other = file.connect();
    pqxx::work tx(*other);
    try {
      settle(tx, settling(bill, 21, "RV", "600"));
      tx.commit();
      return std::string("settled");
    } catch (const PostingError& e) {
      return std::string(e.fault() == PostingFault::BeyondBalance ? "refused" : e.details());
    }
  });
  // Still waiting after 300 ms means the second is blocked. This must stay an EXPECT: an early
  // return would destroy the future first, which waits for the thread while the first transaction
  // still holds the lock.
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  first.commit();
  EXPECT_EQ(second.get(), "refused");
  EXPECT_EQ(left(bill), "400.00");
}

TEST_F(OpenItemsTest, DeletingADocumentGivesBackWhatItSettledUnlessOthersSettleIt) {
  const auto bill = open(10, "SR", ItemSide::Receivable, "1000", "7");
  // Receipt 20: line 1 settles 400 of the bill, line 2 is an advance received.
  settle_now(settling(bill, 20, "RV", "400", 1));
  const auto advance = open(20, "RV", ItemSide::Payable, "250", "ADVANCE", 2);
  // Payment 30 pays 100 of that advance back.
  auto back = settling(advance, 30, "PV", "100");
  settle_now(back);
  {
    pqxx::work tx(conn());
    try {
      delete_items(tx, 20, "RV", 2);
      ADD_FAILURE() << "an advance settled by payment 30 was deleted";
    } catch (const PostingError& e) {
      EXPECT_EQ(e.fault(), PostingFault::AdjustedElsewhere);
      EXPECT_EQ(e.user_text(), "ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.");
    }
  }
  {
    pqxx::work tx(conn());
    EXPECT_EQ(delete_items(tx, 20, "RV", 1), 1);
    tx.commit();
  }
  EXPECT_EQ(left(bill), "1000.00");
  {
    pqxx::work tx(conn());
    EXPECT_EQ(delete_items(tx, 30, "PV"), 1);
    EXPECT_EQ(delete_items(tx, 20, "RV"), 1);
    tx.commit();
  }
  EXPECT_EQ(rows(), 1);
  EXPECT_TRUE(test::ledger_identity_faults(conn()).empty());
}

TEST_F(OpenItemsTest, ACreditItemSetAgainstABillCanBeTakenBack) {
  const auto bill = open(10, "SR", ItemSide::Receivable, "1000", "7");
  const auto credit = open(30, "CN", ItemSide::Payable, "100", "C-1");
  pqxx::work tx(conn());
  // The bill is named by voucher number and type here, yet the credit's row ends up holding the
  // bill's code in `adj_code`.
  attach_item(tx, credit, 10, "SR");
  tx.commit();
  EXPECT_EQ(left(bill), "900.00");
  EXPECT_EQ(value_of<long>("select adj_code from outstandings where code = $1", credit), bill);
  pqxx::work again(conn());
  detach_item(again, credit);
  again.commit();
  EXPECT_EQ(left(bill), "1000.00");
  EXPECT_EQ(left(credit), "100.00");
}

TEST_F(OpenItemsTest, ASavedItemIsRewrittenInPlaceAndKeepsItsSettlements) {
  const auto bill = open(10, "SR", ItemSide::Receivable, "1000", "7");
  settle_now(settling(bill, 20, "RV", "300"));
  OpenItem item;
  // A code that is set makes open_item rewrite that row instead of adding one.
  item.code = bill;
  item.vno = 10;
  item.v_type = "SR";
  item.party_act = 501;
  item.bill_no = "7";
  item.side = ItemSide::Receivable;
  // The new amount is the billed total, not what is left: 1200 less the 300 already settled leaves
  // 900.
  item.amount = rs("1200");
  pqxx::work tx(conn());
  EXPECT_EQ(open_item(tx, item), bill);
  EXPECT_EQ(find_open_item(tx, 10, "SR"), bill);
  // Voucher 20 has a row, but it is a settlement, so no open item is found.
  EXPECT_FALSE(find_open_item(tx, 20, "RV"));
  tx.commit();
  EXPECT_EQ(left(bill), "900.00");
}

}  // namespace
}  // namespace pelm::posting
