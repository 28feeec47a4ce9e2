// SAVE of a purchase bill: the day-book rows of every head with their
// accounts and amounts, balancing to the paisa against the open item; lots
// stamped; the number taken inside the save (two workstations never share
// one, a failed save gives it back and writes nothing); a re-save rewrites
// rows in place.
#include <gtest/gtest.h>

#include "posting/books_whole.h"

#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/db/db_error.h"
#include "purchase/purchase_saving.h"
#include "schema/schema_upgrade.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_summary.h"
#include "support/test_server.h"

namespace pelm::purchase {
namespace {

Money m(const char* t) { return Money::parse(t).value(); }
constexpr int kSupplier = 150;

class PurchaseSavingTest : public test::DataFileTest {
 protected:
  // Whatever a test saved through the operations leaves the books whole;
  // a test that writes documents' rows by hand says so.
  void TearDown() override {
    if (!books_by_hand_) pelm::test::expect_books_whole(conn());
  }
  bool books_by_hand_ = false;

  const QDate fy_start{2026, 4, 1};
  const QDate fy_end{2027, 3, 31};

  void SetUp() override {
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'PHARMA DIST', 23), (301, 'DISCOUNT RECD', 30), "
                "(302, 'FREIGHT PAID', 29)",
                kSupplier);
  }

  long new_lot(int user = 1, PurchaseKind kind = PurchaseKind::Own) {
    PurchaseLine l;
    l.mcode = 1;
    l.batch = "B1";
    l.expiry = QDate(2028, 1, 1);
    l.qty = 10;
    l.rate = m("10");
    l.s_rate1 = m("12");
    l.mrp = m("15");
    l.mrp_in = m("15");
    return add_purchase_line(conn(), kind, user, {kSupplier, "", QDate(2026, 6, 1), QDate(2026, 6, 2), 0}, l);
  }
  PurchaseBill bill(std::vector<long> lots) {
    PurchaseBill b;
    b.user = 1;
    b.supplier = kSupplier;
    b.bill_no = "INV-7 ";
    b.bill_date = QDate(2026, 6, 1);
    b.ip_date = QDate(2026, 6, 2);
    b.due_date = QDate(2026, 7, 1);
    b.narration = "  ";
    b.lots = std::move(lots);
    return b;
  }
  long count(const char* sql) { return value(sql); }
};

TEST_F(PurchaseSavingTest, EveryHeadPostsItsRowAndTheBillBalances) {
  exec("update sequences set vno = 500");
  PurchaseBill b = bill({new_lot(), new_lot()});
  auto& h = b.heads;
  h[Head::Pur4Old] = m("10.01");
  h[Head::Vat4Old] = m("0.40");
  h[Head::Pur4] = m("1000");
  h[Head::Vat4] = m("50");
  h[Head::Pur12] = m("200");
  h[Head::Vat12] = m("25");
  h[Head::Pur0] = m("30.30");
  h[Head::PurIs] = m("40");
  h[Head::Cst] = m("0.80");
  h[Head::Round] = m("-0.51");
  h[Head::Debit] = m("20");
  h.debit_act = 301;
  h[Head::Credit] = m("5.55");
  h.credit_act = 302;
  h.mrp_tot_4 = m("1500");
  h.mrp_tot_12 = m("300");
  b.lr_no = " LR9 ";
  b.lr_date = QDate(2026, 6, 3);
  b.no_accounts = true;
  const SavedPurchase saved = save_purchase(conn(), b, fy_start, fy_end);
  EXPECT_EQ(saved.vno, 500);
  EXPECT_EQ(count("select vno from sequences"), 501);

  // Rows: (recact, payact, amount), in the order posted.
  auto rows = pqxx::work(conn()).exec(
      "select recact, payact, amount::text, pur_act, v_type, vno, unact, lr_no, narration, pur_bill_no, "
      "mrp_tot_4::text, mrp_tot_12::text from daybok order by code");
  const std::vector<std::tuple<int, int, std::string>> expected = {
      {34, kSupplier, "10.01"}, {35, kSupplier, "0.40"}, {16, kSupplier, "1000.00"}, {20, kSupplier, "50.00"},
      {17, kSupplier, "200.00"}, {21, kSupplier, "25.00"}, {18, kSupplier, "30.30"},  {19, kSupplier, "40.00"},
      {22, kSupplier, "0.80"},  {kSupplier, 23, "0.51"},  {kSupplier, 301, "20.00"},  {302, kSupplier, "5.55"}};
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i][0].as<int>(), std::get<0>(expected[i]));
    EXPECT_EQ(rows[i][1].as<int>(), std::get<1>(expected[i]));
    EXPECT_EQ(rows[i][2].as<std::string>(), std::get<2>(expected[i]));
    EXPECT_EQ(rows[i][3].as<int>(), kSupplier);
    EXPECT_EQ(rows[i][4].as<std::string>(), "PR");
    EXPECT_EQ(rows[i][5].as<int>(), 500);
    EXPECT_EQ(rows[i][6].as<int>(), 1);
    EXPECT_EQ(rows[i][7].as<std::string>(), "LR9");
    EXPECT_EQ(rows[i][8].as<std::string>(), "-");
    EXPECT_EQ(rows[i][9].as<std::string>(), "INV-7 ");
  }
  EXPECT_EQ(rows[2][10].as<std::string>(), "1500.00");
  EXPECT_EQ(rows[4][11].as<std::string>(), "300.00");
  EXPECT_EQ(rows[3][10].as<std::string>(), "0.00");

  // TOTAL = 1341.55 = what the supplier is credited net, and the open item.
  EXPECT_EQ(purchase_total(b.heads, PurchaseKind::Own).to_string(2), "1341.55");
  EXPECT_EQ(value<std::string>("select (sum(case when payact = 150 then amount else 0 end) - "
                               "sum(case when recact = 150 then amount else 0 end))::text from daybok"),
            "1341.55");
  EXPECT_EQ(value<std::string>("select ori_cr_amt::text || ' ' || bill_no || '|' || unact || party_act "
                               "from outstandings where vno = 500 and v_type = 'PR' and adj_no = 0"),
            "1341.55 INV-7 |1150");
  // Lots stamped: saved, the bill's number, the bill number trimmed.
  EXPECT_EQ(count("select count(*) from inventory where vno = 500 and unsaved = 0 and modify = 0 and un_act = 1 "
                  "and pur_bill_no = 'INV-7' and supcode = 150 and vdate = date '2026-06-02'"),
            2);
}

// A bill saved with every head at 0 said only "SAVED": the clerk learnt
// from the VAT reports, much later, that nothing had been posted.
TEST_F(PurchaseSavingTest, ABillSavedWithoutAccountsSaysSo) {
  const SavedPurchase bare = save_purchase(conn(), bill({new_lot()}), fy_start, fy_end);
  EXPECT_TRUE(bare.without_accounts());
  EXPECT_EQ(count("select count(*) from daybok"), 0);
  EXPECT_EQ(saved_purchase_text(PurchaseKind::Own, "INV-7 ", bare),
            "PURCHASE BILL INV-7 SAVED WITHOUT ACCOUNTS: SEE PURCHASES TO BE ACCOUNTED.  V. NO " +
                std::to_string(bare.vno));
  EXPECT_EQ(saved_purchase_text(PurchaseKind::Agent, "INV-7", bare),
            "PURCHASE BILL INV-7 SAVED WITHOUT ACCOUNTS.  V. NO " + std::to_string(bare.vno));

  PurchaseBill b = bill({new_lot()});
  b.bill_no = "INV-8";
  b.heads[Head::Pur4] = m("100");
  const SavedPurchase posted = save_purchase(conn(), b, fy_start, fy_end);
  EXPECT_FALSE(posted.without_accounts());
  EXPECT_EQ(saved_purchase_text(PurchaseKind::Own, b.bill_no, posted),
            "PURCHASE BILL INV-8 SAVED.  V. NO " + std::to_string(posted.vno));
}

TEST_F(PurchaseSavingTest, ResaveRewritesRowsInPlace) {
  PurchaseBill b = bill({new_lot()});
  b.heads[Head::Pur4] = m("100");
  b.heads[Head::Pur12] = m("50");
  b.heads[Head::Round] = m("0.30");
  const SavedPurchase first = save_purchase(conn(), b, fy_start, fy_end);
  const long vno_after = count("select vno from sequences");
  // Reopened: same number, rows known by their codes.
  b.vno = first.vno;
  b.head_codes = first.head_codes;
  b.heads[Head::Pur12] = Money();
  b.heads[Head::Round] = m("-0.20");
  b.heads[Head::Credit] = m("7");
  b.heads.credit_act = 302;
  const SavedPurchase second = save_purchase(conn(), b, fy_start, fy_end);
  EXPECT_EQ(second.vno, first.vno);
  EXPECT_EQ(count("select vno from sequences"), vno_after);
  const int pur4 = static_cast<int>(Head::Pur4), round = static_cast<int>(Head::Round);
  EXPECT_EQ(second.head_codes[pur4], first.head_codes[pur4]);
  EXPECT_EQ(second.head_codes[round], first.head_codes[round]);
  EXPECT_EQ(second.head_codes[static_cast<int>(Head::Pur12)], 0);
  EXPECT_EQ(value_of<std::string>("select recact || '/' || payact || '/' || amount from daybok where code = $1",
                                  second.head_codes[round]),
            "150/23/0.20");
  EXPECT_EQ(count("select count(*) from daybok"), 3);
  EXPECT_EQ(count("select count(*) from outstandings"), 1);
  EXPECT_EQ(value<std::string>("select ori_cr_amt::text from outstandings"), "106.80");
}

TEST_F(PurchaseSavingTest, RefusedOrFailedSaveWritesNothingAndKeepsTheNumber) {
  const long lot = new_lot();
  struct Case {
    const char* what;
    std::function<void(PurchaseBill&)> spoil;
    const char* text;
  };
  const Case cases[] = {
      {"no supplier", [](PurchaseBill& b) { b.supplier = 0; }, "SELECT ACCOUNT."},
      {"blank bill no", [](PurchaseBill& b) { b.bill_no = "  "; }, "INVALID BILL NO."},
      {"I/P date after the year", [this](PurchaseBill& b) { b.ip_date = fy_end.addDays(1); }, "INVALID DATE"},
      {"L.R. number without date", [](PurchaseBill& b) { b.lr_no = "X"; }, "INVALID DATE"},
      {"no lines", [](PurchaseBill& b) { b.lots.clear(); }, "NOTHING TO SAVE."},
      {"negative head", [](PurchaseBill& b) { b.heads[Head::Vat4] = m("-1"); }, "INVALID VALUE"},
      {"addition without account", [](PurchaseBill& b) { b.heads[Head::Credit] = m("5"); },
       "SELECT ACCOUNT FOR ADDITIONS."},
      {"deduction without account", [](PurchaseBill& b) { b.heads[Head::Debit] = m("5"); },
       "SELECT ACCOUNT FOR DEDUCTIONS."},
      {"returns above TOTAL", [](PurchaseBill& b) { b.returns[ReturnHead::Prtn4] = m("100.01"); },
       "CREDIT NOTE WITH HIGHER VALUE THAN PURCHASE AMOUNT WILL NOT BE ACCEPTED."},
      {"MRP lines without MRP total", [](PurchaseBill& b) { b.has_mrp_tax_lines = true; }, "INVALID TOTAL MRP 4%."},
      // A lot deleted meanwhile: the work fails, nothing of it stays.
      {"lot gone", [](PurchaseBill& b) { b.lots.push_back(999); }, "DATA CAN NOT BE UPDATED. TRY AGAIN."},
      // An account of the heads deleted at another workstation after it was
      // picked: the posting is refused naming it, and the books stay whole.
      {"deduction account gone", [](PurchaseBill& b) { b.heads[Head::Debit] = m("5"), b.heads.debit_act = 303; },
       "ACCOUNT CODE 303 DOES NOT EXIST. IT MAY HAVE BEEN DELETED. SELECT THE ACCOUNT AGAIN."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PurchaseBill b = bill({lot});
    b.heads[Head::Pur4] = m("100");
    c.spoil(b);
    try {
      save_purchase(conn(), b, fy_start, fy_end);
      ADD_FAILURE() << "saved";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.user_text(), c.text);
    }
    // VNO comes from a sequence: a save refused at its writes may have used
    // one up, but no lot carries one.
    EXPECT_EQ(count("select count(*) from inventory where vno <> 0"), 0);
    EXPECT_EQ(count("select count(*) from daybok"), 0);
    EXPECT_EQ(count("select count(*) from outstandings"), 0);
    EXPECT_EQ(count("select count(*) from inventory where unsaved = 2"), 1);
  }
  // Returns equal to TOTAL are accepted: an open item of 0.
  PurchaseBill b = bill({lot});
  b.heads[Head::Pur4] = m("100");
  b.returns[ReturnHead::Prtn4] = m("100");
  save_purchase(conn(), b, fy_start, fy_end);
  EXPECT_EQ(value<std::string>("select ori_cr_amt::text from outstandings"), "0.00");
}

TEST_F(PurchaseSavingTest, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
  constexpr int kBills = 12;
  std::vector<std::vector<int>> numbers(2);
  std::vector<std::vector<long>> lots(2);
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kBills; ++i) lots[w].push_back(new_lot(w + 1));
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      auto c = file.connect();
      for (int i = 0; i < kBills; ++i) {
        PurchaseBill b = bill({lots[w][i]});
        b.user = w + 1;
        b.heads[Head::Pur4] = m("10");
        numbers[w].push_back(save_purchase(*c, b, fy_start, fy_end).vno);
      }
    });
  for (auto& t : threads) t.join();
  std::set<int> all(numbers[0].begin(), numbers[0].end());
  all.insert(numbers[1].begin(), numbers[1].end());
  EXPECT_EQ(all.size(), 2u * kBills);
  EXPECT_EQ(count("select count(distinct vno) from outstandings"), 2 * kBills);
}


// An agent purchase of 2000 + VAT 100 (with 300 + 15 returned on it) and an
// own one of 500 + 25: each trade's VAT summary shows its own trade's only,
// also for an agent purchase saved before its postings were marked, once
// the log-on upgrade has marked them; the purchase and purchase-return
// registers list both trades' (2 purchases, 1 return).
TEST_F(PurchaseSavingTest, EachTradesVatSummaryShowsItsOwnPurchasesAndTheRegistersBoth) {
  PurchaseBill agent = bill({new_lot(1, PurchaseKind::Agent)});
  agent.kind = PurchaseKind::Agent;
  agent.heads[Head::Pur4] = m("2000");
  agent.heads[Head::Vat4] = m("100");
  agent.returns[ReturnHead::Prtn4] = m("300");
  agent.returns[ReturnHead::Vrtn4] = m("15");
  agent.returns.note_no = "DN-1";
  const int agent_vno = save_purchase(conn(), agent, fy_start, fy_end).vno;
  PurchaseBill own = bill({new_lot()});
  own.bill_no = "INV-8";
  own.heads[Head::Pur4] = m("500");
  own.heads[Head::Vat4] = m("25");
  save_purchase(conn(), own, fy_start, fy_end);

  auto check = [&] {
    pqxx::work tx(conn());
    const auto own_sum = vat_reports::compute_vat_summary(tx, fy_start, fy_end, false, false);
    const auto agent_sum = vat_reports::compute_vat_summary(tx, fy_start, fy_end, false, true);
    EXPECT_EQ(own_sum.figure("pur_4"), m("500"));
    EXPECT_EQ(own_sum.figure("pur_vat_4"), m("25"));
    EXPECT_EQ(own_sum.figure("pur_r_4"), m("0"));
    EXPECT_EQ(agent_sum.figure("pur_4"), m("2000"));
    EXPECT_EQ(agent_sum.figure("pur_vat_4"), m("100"));
    EXPECT_EQ(agent_sum.figure("pur_r_4"), m("300"));
    EXPECT_EQ(agent_sum.figure("pur_r_4_vat"), m("15"));
    vat_reports::create_register_table(tx);
    EXPECT_EQ(vat_reports::build_register(tx, vat_reports::Register::Purchases, {fy_start, fy_end}), 2);
    EXPECT_EQ(vat_reports::build_register(tx, vat_reports::Register::PurchaseReturns, {fy_start, fy_end}), 1);
    std::string rows;
    for (const auto& r : tx.exec("select main_grp, b_no, sal_4::text, vat_4::text from sal_reg order by main_grp, sl_no"))
      rows += r[0].as<std::string>() + " " + r[1].as<std::string>() + " " + r[2].as<std::string>() + " + " +
              r[3].as<std::string>() + "; ";
    EXPECT_EQ(rows, "1 INV-7  2000.00 + 100.00; 1 INV-8 500.00 + 25.00; 2 DN-1 300.00 + 15.00; ");
    // The agent trade's own registers are its sales.
    EXPECT_THROW(vat_reports::build_register(tx, vat_reports::Register::Purchases,
                                             {fy_start, fy_end, false, vat_reports::VatTrade::Agent}),
                 std::invalid_argument);
    // The agent bill's open item is the agent trade's too.
    EXPECT_EQ(tx.exec_params1("select ca_sale from outstandings where vno = $1 and adj_no = 0", agent_vno)[0].as<int>(),
              1);
  };
  check();

  // Saved before the mark: the upgrade marks it by its lots.
  exec_params("update daybok set ca_sale = 0 where vno = $1", agent_vno);
  exec_params("update outstandings set ca_sale = 0 where vno = $1", agent_vno);
  const auto report = schema::upgrade_schema(system());
  EXPECT_TRUE(report.ok()) << report.failures.front();
  check();
}

}  // namespace
}  // namespace pelm::purchase
