// Open items kept by the server: an item's open amount starts at what was
// billed and falls by the rows settling it; taking a settlement back (delete,
// or adj_no back to 0) gives the amount back; payables shows billed and paid
// and lets not_to_list be changed through it.
#include <gtest/gtest.h>

#include "support/test_server.h"

namespace pelm::schema {
namespace {

class OpenItemTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24), (601, 'PHARMA DIST', 23)");
  }
  std::string open_amounts(int vno) {
    pqxx::work tx(conn());
    auto r = tx.exec_params1("select dr_amt::text || '/' || cr_amt::text from outstandings where vno = $1 and adj_no = 0",
                             vno);
    return r[0].as<std::string>();
  }
};

TEST_F(OpenItemTest, ReceivableFallsBySettlementsAndRisesWhenTheyGo) {
  // Credit invoice VNO 10 for 1000, customer 501.
  exec("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt) "
       "values (10, 1, '7', '2026-05-01', '2026-05-31', 501, 'SR', 1000)");
  EXPECT_EQ(open_amounts(10), "1000.00/0.00");

  // Receipt VNO 20 settles 300, receipt VNO 21 settles 200.
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_cr_amt, cr_amt, adj_no) values "
       "(20, 1, 501, 'RV', 300, 300, 10), (21, 1, 501, 'RV', 200, 200, 10)");
  EXPECT_EQ(open_amounts(10), "500.00/0.00");

  exec("update outstandings set ori_cr_amt = 250, cr_amt = 250 where vno = 21");
  EXPECT_EQ(open_amounts(10), "450.00/0.00");

  exec("delete from outstandings where vno = 20");
  EXPECT_EQ(open_amounts(10), "750.00/0.00");

  // A credit note's own item adjusted in the invoice, then unmarked again.
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_cr_amt) values (30, 1, 501, 'CN', 100)");
  EXPECT_EQ(open_amounts(30), "0.00/100.00");
  exec("update outstandings set adj_no = 10 where vno = 30");
  EXPECT_EQ(open_amounts(10), "650.00/0.00");
  exec("update outstandings set adj_no = 0 where vno = 30");
  EXPECT_EQ(open_amounts(10), "750.00/0.00");
  EXPECT_EQ(open_amounts(30), "0.00/100.00");

  // A reopened bill rewrites what was billed; what was received still counts.
  exec("update outstandings set ori_dr_amt = 1200 where vno = 10");
  EXPECT_EQ(open_amounts(10), "950.00/0.00");
}

// A credit a bill took whole settles the bill by what was left of it when
// taken, which stays as it stood while the bill holds it; given back, the
// credit is open for that again.
TEST_F(OpenItemTest, ACreditTakenSettlesByWhatWasLeftOfIt) {
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt) values (10, 0, 501, 'SR', 105)");
  // An advance of 30 (VNO 20), 10 of it paid back (VNO 21).
  exec("insert into outstandings (vno, sl_no, bill_no, party_act, v_type, ori_cr_amt) "
       "values (20, 1, 'ADVANCE', 501, 'RV', 30)");
  exec("insert into outstandings (vno, sl_no, party_act, v_type, ori_dr_amt, dr_amt, adj_no, adj_code) "
       "select 21, 1, 501, 'PV', 10, 10, 20, code from outstandings where vno = 20");
  EXPECT_EQ(open_amounts(20), "0.00/20.00");
  exec("update outstandings a set adj_no = 10, adj_code = b.code, credit_taken = 1 from outstandings b "
       "where a.vno = 20 and b.vno = 10");
  EXPECT_EQ(open_amounts(10), "85.00/0.00");
  EXPECT_EQ(value<std::string>("select cr_amt::text from outstandings where vno = 20"), "20.00");
  exec("update outstandings set ori_dr_amt = 110 where vno = 10");
  EXPECT_EQ(open_amounts(10), "90.00/0.00");
  exec("update outstandings set adj_no = 0, adj_code = 0, credit_taken = 0 where vno = 20");
  EXPECT_EQ(open_amounts(10), "110.00/0.00");
  EXPECT_EQ(open_amounts(20), "0.00/20.00");
}

TEST_F(OpenItemTest, PayableFallsByDebitSettlements) {
  exec("insert into outstandings (vno, party_act, v_type, ori_cr_amt) values (40, 601, 'PR', 5000)");
  exec("insert into outstandings (vno, party_act, v_type, ori_dr_amt, dr_amt, adj_no, dn_act) "
       "values (41, 601, 'DN', 1200, 1200, 40, 601)");
  EXPECT_EQ(open_amounts(40), "0.00/3800.00");
}

TEST_F(OpenItemTest, PayablesViewShowsBilledAndPaidAndTakesNotToList) {
  exec("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt) "
       "values (10, 1, '7', '2026-05-01', '2026-05-31', 501, 'SR', 1000)");
  exec("insert into outstandings (vno, party_act, v_type, ori_cr_amt, cr_amt, adj_no) values (20, 501, 'RV', 1000, 1000, 10)");
  pqxx::work tx(conn());
  auto r = tx.exec1("select bill_payable_amt::text, paid_amt::text from payables where vno = 10 and bill_dt = '2026-05-01'");
  EXPECT_EQ(r[0].as<std::string>(), "1000.00");
  EXPECT_EQ(r[1].as<std::string>(), "1000.00") << "settled: paid equals billed";
  EXPECT_EQ(tx.exec0("update payables set not_to_list = 1 where vno = 10").affected_rows(), 1u);
  EXPECT_EQ(tx.exec1("select not_to_list from outstandings where vno = 10")[0].as<int>(), 1);
  EXPECT_EQ(tx.exec1("select count(*) from payables where vno = 20")[0].as<int>(), 0) << "settling rows are not items";
}

TEST_F(OpenItemTest, AllTablesListsTheDataFilesTables) {
  pqxx::work tx(conn());
  for (const char* t : {"inventory", "bills", "daybok", "outstandings", "sequences_row", "ledger_acts", "protect"})
    EXPECT_EQ(tx.exec_params1("select count(*) from all_tables where table_name = $1", t)[0].as<int>(), 1) << t;
}

}  // namespace
}  // namespace pelm::schema
