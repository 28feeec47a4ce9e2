// Purchases awaiting accounts: saved own-stock bills without day-book rows,
// one entry per bill, gone once the bill is saved with its accounts.
#include <gtest/gtest.h>

#include "purchase/pur_unacc.h"
#include "purchase/purchase_saving.h"
#include "support/test_server.h"

namespace pelm::purchase {
namespace {

class PendingPurchasesTest : public test::DataFileTest {
 protected:
  PendingPurchasesTest() {
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 0), (160, 'Beta Pharma', 0)");
    exec("insert into medicines (mcode, mname) values (1, 'PARACIN 500')");
  }
  // A stock lot as the supplier bill import writes it: saved, with its bill's number.
  struct Lot {
    int vno;
    int supplier;
    const char* bill_no;
    const char* bill_date = "2026-06-01";
    int ca_sale = 0;
    int unsaved = 0;
    int modify = 0;
  };
  void lot(const Lot& l) {
    pqxx::work tx(conn());
    tx.exec_params0(
        "insert into inventory (code, vno, mcode, supcode, op, pur_bill_no, pur_bill_dt, vdate, p_sqty, ca_sale, "
        "unsaved, modify) values ((select coalesce(max(code), 0) + 1 from inventory), $1, 1, $2, 2, $3, $4::date, "
        "date '2026-06-05', 10, $5, $6, $7)",
        l.vno, l.supplier, l.bill_no, l.bill_date, l.ca_sale, l.unsaved, l.modify);
    tx.commit();
  }
  std::vector<PendingPurchase> pending() {
    pqxx::read_transaction tx(conn());
    return pending_purchases(tx);
  }
};

TEST_F(PendingPurchasesTest, OneEntryPerSavedBillWithoutAccounts) {
  EXPECT_TRUE(pending().empty());
  // An imported bill of three lines, and a second bill of the same supplier
  // with the same dates whose lots lie between them by code.
  lot({700, 150, "A-1"});
  lot({701, 150, "A-2"});
  lot({700, 150, "A-1"});
  lot({701, 150, "A-2"});
  lot({700, 150, "A-1"});
  lot({702, 160, "-", "2026-05-20"});  // no bill number in the supplier's file
  lot({703, 999, "Z-9"});              // a supplier account since removed
  // Not pending: agent stock, lots without a supplier, lines being entered
  // (VNO 0), a pending bill reopened in a purchase window (its lots held).
  lot({710, 150, "CA-1", "2026-06-01", 1});
  lot({711, 0, "N-1"});
  lot({0, 150, "-", "2026-06-01", 0, 2, 1});
  lot({712, 160, "R-1"});
  lot({712, 160, "R-1", "2026-06-01", 0, 2, 1});
  // A bill with a day-book row of any kind has its accounts.
  lot({713, 150, "D-1"});
  exec("insert into daybok (vno, v_type, recact, payact, amount) values (713, 'PR', 16, 150, 0)");

  const auto list = pending();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].vno, 700);
  EXPECT_EQ(list[0].supplier, "APEX TRADERS");
  EXPECT_EQ(list[0].bill_no, "A-1");
  EXPECT_EQ(list[0].bill_date, QDate(2026, 6, 1));
  EXPECT_EQ(list[0].ip_date, QDate(2026, 6, 5));
  EXPECT_EQ(list[1].vno, 701);
  EXPECT_EQ(list[2].vno, 702);
  EXPECT_EQ(list[2].supplier, "BETA PHARMA");
  EXPECT_EQ(list[2].bill_no, "");
  EXPECT_EQ(list[3].vno, 703);
  EXPECT_EQ(list[3].supplier, "");
}

TEST_F(PendingPurchasesTest, ABillSavedWithItsAccountsLeavesTheList) {
  lot({700, 150, "A-1"});
  lot({700, 150, "A-1"});
  ASSERT_EQ(pending().size(), 1u);

  // Opened and saved in the purchase window: the same number, its lots, "No Accounts" ticked.
  PurchaseBill b;
  b.vno = 700;
  b.user = 1;
  b.supplier = 150;
  b.bill_no = "A-1";
  b.bill_date = b.ip_date = b.due_date = QDate(2026, 6, 1);
  b.no_accounts = true;
  b.heads[Head::Pur4] = Money::parse("100").value();
  for (const auto& r : pqxx::read_transaction(conn()).exec("select code from inventory order by code"))
    b.lots.push_back(r[0].as<long>());
  save_purchase(conn(), b, QDate(2026, 4, 1), QDate(2027, 3, 31));
  EXPECT_EQ(value("select count(*) from daybok where vno = 700 and unact = 1"), 1);
  EXPECT_TRUE(pending().empty());
}

}  // namespace
}  // namespace pelm::purchase
