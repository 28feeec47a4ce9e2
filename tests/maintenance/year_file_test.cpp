// Making the next year's data file, on the test server: what is carried
// (stock as opening lots renumbered with their old codes, pending credit
// notes, masters, users who can log on to it), what starts afresh
// (balances, counters), the new year's VAT rules, and what happens on a
// refusal or a failure midway (no database left, an existing one kept).
#include <gtest/gtest.h>

#include <QDate>
#include <random>

#include "maintenance/table_contents.h"
#include "maintenance/year_fixture.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_ops.h"
#include "platform/db/role_password.h"
#include "posting/books_check.h"

namespace pelm::maintenance {
namespace {

class NextYearTest : public ::testing::Test {
 protected:
  // The fixture writes as SYSTEM; the year end runs as the administrator.
  NextYearTest() : conn_(db::open(file.system_target())) {}
  ~NextYearTest() override { conn_.reset(); }

  void exec(const std::string& sql) {
    pqxx::work tx(*conn_);
    tx.exec(sql);
    tx.commit();
  }
  template <typename... Args>
  void exec_params(const std::string& sql, Args&&... args) {
    pqxx::work tx(*conn_);
    tx.exec_params(sql, std::forward<Args>(args)...);
    tx.commit();
  }

  // Lots, lines taking from them, credit notes, masters and a clerk.
  void fill() {
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'CIPLA', 'CIPL'), "
         "(2, 'SUN PHARMA', 'SUN'), (3, 'ALKEM', '-')");
    exec("insert into medicines (mcode, mname, manufacturer) values (7, 'PARACIP', 1), (8, 'CROCIN', 2)");
    exec("insert into ledger_acts (code, name, type, opbal, op_dt) values (101, 'JOSE MEDICALS', 24, 1000, '2026-04-01')");
    // code, product, received sale/free, rate, incl, mrp_in, s_rate1, agent
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, "
         "tax_rate, disc, stk_status, ca_sale) values "
         "(12, 7, 2, 100, 10, 'B12', '2028-01-31', 80, 90, 100, 105, 1, 5, 3, 1, 0), "
         "(57, 7, 2, 5, 3, 'B57', '2028-02-28', 80, 90, 100, 105, 1, 5, 0, 1, 0), "
         "(60, 8, 2, 4, 0, 'B60', '2028-02-28', 80, 90, 100, 105, 1, 5, 0, 1, 0), "
         "(70, 8, 2, 20, 0, 'C70', '2028-03-31', 80, 100, 100, 114, 1, 13.5, 0, 2, 1), "
         "(71, 8, 2, 20, 0, 'C71', '2028-03-31', 40, 45, 50, 56.25, 0, 12.5, 0, 1, 0)");
    exec("insert into bills (code, invt_ref, sqty, fqty, rate) values (1, 12, 90, 8, 95), (2, 57, 5, 0, 95), "
         "(3, 60, 4, 0, 95)");
    // Three pending credit notes (one of the agent trade, one partly used), a
    // used one and a sale bill: only the pending notes go.
    exec("insert into outstandings (vno, bill_no, v_type, party_act, ori_cr_amt, ca_sale) values "
         "(31, '5', 'CN', 101, 100, 0), (35, '6', 'CN', 101, 200, 1), (36, '7', 'CN', 101, 300, 0), "
         "(37, '8', 'CN', 101, 50, 0)");
    exec("insert into outstandings (vno, v_type, party_act, ori_dr_amt, adj_no, adj_code) "
         "select 38, 'RT', 101, 40, 31, code from outstandings where vno = 31");
    exec("insert into outstandings (vno, v_type, party_act, ori_dr_amt, adj_no, adj_code) "
         "select 39, 'RT', 101, 50, 37, code from outstandings where vno = 37");
    exec("insert into outstandings (vno, bill_no, v_type, party_act, ori_dr_amt) values (40, '9', 'SR', 101, 700)");
    exec("update sequences set vno = 500, cash_bill_no = 55, credit_bill_no = 66, inv_no_cash_ca = 9, "
         "cr_note_no_ca = 4, debit_note_no = 7");
    exec("insert into area (code, name) values (5, 'MG ROAD')");
    exec("insert into packing (code, packing, tag) values (3, '10 TAB', 'x')");

    clerk_name = "clerk_" + file.name();
    auto admin = db::open(file.target());
    pqxx::work tx(*admin);
    clerk_id = tx.exec_params1("select pelm_add_user($1, $2)", clerk_name, db::scram_verifier("pw"))[0].as<int>();
    tx.commit();
  }

  // The clerk on `database` (this file unless named): the user of his name
  // there, on his role of that file, with his password.
  db::Target clerk(const std::string& database = {}) const {
    db::Target t = file.target();
    if (!database.empty()) t.database = database;
    t.role = test::TestServer::get().role_of(t.database, clerk_name);
    t.password = "pw";
    return t;
  }

  NextYearRequest request(NewYearTax tax = NewYearTax::FiveFourteen) const {
    return {.user = file.target(),
            .owner = test::TestServer::get().system_target(db::kServerDatabase),
            .data_file = file.name(),
            .fy_start = QDate(2026, 4, 1),
            .fy_end = QDate(2027, 3, 31),
            .tax = tax,
            .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile"};
  }

  static bool exists(const std::string& name) {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    return !tx.exec_params("select 1 from pg_database where datname = $1", name).empty();
  }

  db::Target next_target() const { return test::TestServer::get().system_target(file.next_year()); }
  // The administrator logged on to the new year's file, as the carry buttons run.
  db::Target next_as_admin() const { return test::TestServer::get().admin_target(file.next_year()); }

  test::LetterFile file;
  std::unique_ptr<pqxx::connection> conn_;
  std::string clerk_name;
  int clerk_id = 0;
};

TEST(NextYearName, DigitsGoAndTheNewYearsTwoDigitYearsFollow) {
  struct Case {
    const char* file;
    QDate start, end;
    const char* expected;
  } cases[] = {
      {"abc0910", {2009, 4, 1}, {2010, 3, 31}, "abc1011"},
      {"a1b2", {2009, 4, 1}, {2010, 3, 31}, "ab1011"},
      {"firm_x", {2026, 4, 1}, {2027, 3, 31}, "firm_x2728"},
      {"leap", {2023, 3, 1}, {2024, 2, 29}, "leap2425"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_year_file_name(c.file, c.start, c.end), c.expected) << c.file;
  EXPECT_EQ(one_year_on(QDate(2024, 2, 29)), QDate(2025, 2, 28));
  EXPECT_EQ(one_year_on(QDate(2010, 3, 31)), QDate(2011, 3, 31));
}

TEST_F(NextYearTest, CarriesStockNotesMastersAndUsersAndLeavesTheClosingFileAsItWas) {
  fill();
  const auto before = test::table_contents(*conn_);
  std::vector<int> columns;
  const auto out = make_next_year_file(request(), [&](int c, const QString&) {
    if (c >= 0) columns.push_back(c);
  });
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(out.new_file.toStdString(), file.next_year());
  EXPECT_EQ(out.lots, 4);
  EXPECT_EQ(out.credit_notes, 3);
  EXPECT_EQ(columns.back(), 40);
  EXPECT_EQ(test::table_contents(*conn_), before);  // the closing year's file is not touched

  auto next = db::open(next_target());
  pqxx::work tx(*next);
  auto head = tx.exec1("select dt1::text, dt2::text, package1 from super");
  EXPECT_EQ(head[0].as<std::string>(), "2027-04-01");
  EXPECT_EQ(head[1].as<std::string>(), "2028-03-31");
  EXPECT_EQ(head[2].as<int>(), 1111);

  // Lots with stock left, renumbered in code order, as opening lots of what
  // was left; the exhausted lot stays behind; the agent flag is kept.
  const auto lots = tx.exec("select code, old_vno, op, p_sqty, p_fqty, t_sqty, t_fqty, a_sqty, a_fqty, batch, "
                            "ca_sale, stk_status, tax_rate::text, mrp::text, s_rate1::text, l_cost_no_tax::text "
                            "from inventory order by code");
  ASSERT_EQ(lots.size(), 4u);
  struct Lot {
    int code, old, s, f;
    const char* batch;
    int agent, status;
    const char *tax, *mrp, *rate;
  } expected[] = {{1, 12, 10, 2, "B12", 0, 1, "5.000", "100.00", "90.00"},
                  {2, 57, 0, 3, "B57", 0, 1, "5.000", "100.00", "90.00"},
                  {3, 70, 20, 0, "C70", 1, 2, "14.000", "100.00", "99.56"},
                  {4, 71, 20, 0, "C71", 0, 1, "14.000", "50.00", "44.80"}};
  for (size_t i = 0; i < lots.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& r = lots[i];
    const auto& e = expected[i];
    EXPECT_EQ(r["code"].as<int>(), e.code);
    EXPECT_EQ(r["old_vno"].as<int>(), e.old);
    EXPECT_EQ(r["op"].as<int>(), 1);
    for (const char* c : {"p_sqty", "t_sqty", "a_sqty"}) EXPECT_EQ(r[c].as<int>(), e.s) << c;
    for (const char* c : {"p_fqty", "t_fqty", "a_fqty"}) EXPECT_EQ(r[c].as<int>(), e.f) << c;
    EXPECT_EQ(r["batch"].as<std::string>(), e.batch);
    EXPECT_EQ(r["ca_sale"].as<int>(), e.agent);
    EXPECT_EQ(r["stk_status"].as<int>(), e.status);
    EXPECT_EQ(r["tax_rate"].as<std::string>(), e.tax);
    EXPECT_EQ(r["mrp"].as<std::string>(), e.mrp);
    EXPECT_EQ(r["s_rate1"].as<std::string>(), e.rate);
  }
  // The landing cost is carried as it was (80 less 3 % for lot 12).
  EXPECT_EQ(lots[0]["l_cost_no_tax"].as<std::string>(), "77.6000");

  // The pending notes numbered 1 to 3 with their old numbers, what is left
  // of each, the agent flag kept; the used note and the bill stay behind.
  const auto notes = tx.exec("select vno, old_vno, cr_amt::text, ori_cr_amt::text, ca_sale from outstandings "
                             "order by vno");
  ASSERT_EQ(notes.size(), 3u);
  const int olds[] = {31, 35, 36};
  const char* left[] = {"60.00", "200.00", "300.00"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(notes[i][0].as<int>(), i + 1);
    EXPECT_EQ(notes[i][1].as<int>(), olds[i]);
    EXPECT_EQ(notes[i][2].as<std::string>(), left[i]);
    EXPECT_EQ(notes[i][4].as<int>(), i == 1 ? 1 : 0);
  }
  // A note used in the new year goes down from what was left of it.
  tx.exec("insert into outstandings (vno, v_type, party_act, ori_dr_amt, adj_no, adj_code) "
          "select 4, 'RT', 101, 10, 1, code from outstandings where vno = 1");
  EXPECT_EQ(tx.exec1("select cr_amt::text from outstandings where vno = 1")[0].as<std::string>(), "50.00");

  // Counters afresh, the agent ones too; the next voucher follows the notes.
  auto seq = tx.exec1("select vno, cash_bill_no, credit_bill_no, debit_note_no, inv_no_cash_ca, cr_note_no_ca, "
                      "bills_code, inv_code from sequences");
  EXPECT_EQ(seq[0].as<int>(), 4);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(seq[i].as<int>(), 1) << i;
  EXPECT_EQ(seq[6].as<int>(), 0);
  EXPECT_EQ(seq[7].as<int>(), 4);
  EXPECT_EQ(tx.exec1("select nextval('inv_code_seq')")[0].as<int>(), 5);

  // Balances start at 0; masters carried.
  EXPECT_EQ(tx.exec1("select opbal::text || ' ' || clos_bal::text from ledger_acts where code = 101")[0].as<std::string>(),
            "0.00 0.00");
  EXPECT_EQ(tx.exec1("select string_agg(shortname, ',' order by man_code) from manufactures")[0].as<std::string>(),
            "CIPL,SUN,-");
  EXPECT_EQ(tx.exec1("select name from area where code = 5")[0].as<std::string>(), "MG ROAD");
  EXPECT_EQ(tx.exec1("select tag from packing where code = 3")[0].as<std::string>(), "-");
  EXPECT_EQ(tx.exec1("select count(*) from bills")[0].as<int>(), 0);
  EXPECT_EQ(tx.exec1("select name from ledger_acts where code = 3")[0].as<std::string>(), "VAT SALES 14 %");
  tx.commit();

  // The clerk logs on to the new file with last year's password, as its
  // user there: a role of the new file, not last year's.
  db::Target as_clerk = clerk(file.next_year());
  EXPECT_NE(as_clerk.role, clerk().role);
  db::Target old_role_there = clerk();
  old_role_there.database = file.next_year();
  EXPECT_THROW(db::open(old_role_there), std::exception);
  auto clerk_conn = db::open(as_clerk);
  pqxx::work ctx(*clerk_conn);
  EXPECT_EQ(ctx.exec1("select public.pelm_caller_id()")[0].as<int>(), clerk_id);
  EXPECT_EQ(ctx.exec1("select count(*) from inventory")[0].as<int>(), 4);
  EXPECT_THROW(ctx.exec("select password from users"), pqxx::sql_error);
  ctx.abort();

  // Inside the new file the pending bill follows the carried notes' numbers.
  auto again = db::open(next_as_admin());
  const auto bills = fetch_pending_bills(*again, file.target());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.items, 1);
  pqxx::work check(*again);
  EXPECT_EQ(check.exec1("select vno from outstandings where old_vno = 40 and v_type = 'SR'")[0].as<int>(), 4);
  EXPECT_EQ(check.exec1("select vno from sequences")[0].as<int>(), 5);
}

TEST_F(NextYearTest, TheOtherRuleSetsRenameFiveAccountsOrNothing) {
  fill();
  struct Case {
    NewYearTax tax;
    int package1;
    const char *sales_low, *sales_high, *lot_rate;
  } cases[] = {{NewYearTax::FiveTwelveHalf, 111, "VAT SALES 5 %", nullptr, "13.500"},
               {NewYearTax::Keep, 1111, nullptr, nullptr, "13.500"}};
  pqxx::work read(*conn_);
  const auto low = read.exec1("select name from ledger_acts where code = 2")[0].as<std::string>();
  const auto high = read.exec1("select name from ledger_acts where code = 3")[0].as<std::string>();
  read.commit();
  for (const auto& c : cases) {
    const auto out = make_next_year_file(request(c.tax));
    ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
    {
      auto next = db::open(next_target());
      pqxx::work tx(*next);
      EXPECT_EQ(tx.exec1("select package1 from super")[0].as<int>(), c.package1);
      EXPECT_EQ(tx.exec1("select name from ledger_acts where code = 2")[0].as<std::string>(),
                c.sales_low ? c.sales_low : low);
      EXPECT_EQ(tx.exec1("select name from ledger_acts where code = 3")[0].as<std::string>(), high);
      EXPECT_EQ(tx.exec1("select tax_rate::text from inventory where old_vno = 70")[0].as<std::string>(), c.lot_rate);
    }
    test::drop_database(file.next_year());
  }
}

TEST_F(NextYearTest, AnExistingFileOfTheNameIsRefusedAndKept) {
  {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    tx.exec0("create database " + tx.quote_name(file.next_year()));
  }
  {
    auto c = db::open(next_target());
    pqxx::work tx(*c);
    tx.exec("create table kept (x integer)");
    tx.commit();
  }
  const auto out = make_next_year_file(request());
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.exists);
  EXPECT_TRUE(out.message.contains("ALREADY EXISTS")) << out.message.toStdString();
  auto c = db::open(next_target());
  pqxx::work tx(*c);
  EXPECT_EQ(tx.exec1("select count(*) from pg_tables where tablename = 'kept'")[0].as<int>(), 1);
}

TEST_F(NextYearTest, AFileOfTheNameIsReplacedOnlyWhenNobodyWorksInIt) {
  // The fault: a file of the new name could only be refused; now the user
  // may have it dropped and made again, but never while someone is in it.
  fill();
  {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    tx.exec0("create database " + tx.quote_name(file.next_year()));
  }
  auto kept_tables = [&] {
    auto c = db::open(next_target());
    pqxx::work tx(*c);
    return tx.exec1("select count(*) from pg_tables where tablename = 'kept'")[0].as<int>();
  };
  auto someone = db::open(next_target());
  {
    pqxx::work tx(*someone);
    tx.exec("create table kept (x integer)");
    tx.commit();
  }
  auto replace = request();
  replace.replace_existing = true;
  auto out = make_next_year_file(replace);
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(out.exists);
  EXPECT_TRUE(out.message.contains("IS IN USE")) << out.message.toStdString();
  EXPECT_FALSE(out.message.contains("REMOVED"));
  EXPECT_EQ(kept_tables(), 1);

  someone.reset();
  out = make_next_year_file(replace);
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(kept_tables(), 0);
  EXPECT_EQ(out.lots, 4);
}

TEST_F(NextYearTest, TheOpenFileIsNeverOfferedForReplacing) {
  // A file already named by the next year's digits would name itself again.
  {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    tx.exec0("create database " + tx.quote_name(file.next_year()));
  }
  auto self = request();
  self.data_file = file.next_year();
  self.replace_existing = true;
  const auto out = make_next_year_file(self);
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(out.exists);
  EXPECT_TRUE(out.message.contains("AS THE OPEN DATA FILE IS")) << out.message.toStdString();
  EXPECT_TRUE(exists(file.next_year()));
}

TEST_F(NextYearTest, AFailureMidwayLeavesNoDatabase) {
  fill();
  const auto out = make_next_year_file(request(), [](int column, const QString&) {
    if (column == 16) throw std::runtime_error("the lights went out");
  });
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.message.contains("REMOVED")) << out.message.toStdString();
  EXPECT_EQ(out.details.toStdString(), "the lights went out");
  EXPECT_FALSE(exists(file.next_year()));
}

TEST_F(NextYearTest, OnlyAHolderOfTheRightMakesTheFile) {
  fill();
  auto as_clerk = request();
  as_clerk.user = clerk();
  auto out = make_next_year_file(as_clerk);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "YOU ARE NOT AUTHORISED TO MAKE THE FILE OF THE NEXT YEAR.");
  EXPECT_FALSE(exists(file.next_year()));

  {
    pqxx::work tx(*conn_);
    tx.exec_params0("insert into protect (mnu_name, user_id, permit) values ($1, $2, -1)", "mmyrend", clerk_id);
    tx.commit();
  }
  {
    // His next log-on takes the right.
    auto system = db::open(test::TestServer::get().system_target(file.name()));
    pqxx::work tx(*system);
    tx.exec_params("select pelm_take_rights($1)", clerk_id);
    tx.commit();
  }
  out = make_next_year_file(as_clerk);
  EXPECT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  // His rights come along.
  auto next = db::open(next_target());
  pqxx::work tx(*next);
  EXPECT_EQ(tx.exec_params1("select permit from protect where user_id = $1 and mnu_name = 'mmyrend'", clerk_id)[0]
                .as<int>(),
            -1);
}


TEST_F(NextYearTest, TheTaxChangeLeavesEveryLotAtTheCostItWasBoughtAt) {
  // Two purchases at 13.5 % (rate 100, discount 10 %, scheme 5 %, 100 + 20
  // received, 50 + 0 left): tax type 1 with excise 2, and tax type 2.
  exec("insert into medicines (mcode, mname) values (7, 'PARACIP')");
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, "
       "tax_rate, p_tax, tax_type, disc, schm_disc, p_excise, stk_status) values "
       "(1, 7, 2, 100, 20, 'T1', '2028-01-31', 100, 120, 150, 170.25, 1, 13.5, 13.5, 1, 10, 5, 2, 1), "
       "(2, 7, 2, 100, 20, 'T2', '2028-01-31', 100, 120, 150, 170.25, 1, 13.5, 13.5, 2, 10, 5, 0, 1)");
  exec("insert into bills (code, invt_ref, sqty, fqty, rate) values (1, 1, 50, 20, 130), (2, 2, 50, 20, 130)");
  pqxx::work read(*conn_);
  const auto before = read.exec("select code, l_cost_no_tax::text, l_cost_tax::text from inventory order by code");
  read.commit();
  ASSERT_EQ(before[0][1].as<std::string>() + " / " + before[0][2].as<std::string>(), "87.5000 / 99.3125");
  ASSERT_EQ(before[1][1].as<std::string>() + " / " + before[1][2].as<std::string>(), "85.5000 / 99.3510");

  const auto out = make_next_year_file(request());
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  auto next = db::open(next_target());
  pqxx::work tx(*next);
  const auto after = tx.exec("select old_vno, l_cost_no_tax::text, l_cost_tax::text, tax_rate::text, mrp::text, "
                             "s_rate1::text, p_sqty, p_fqty from inventory order by code");
  ASSERT_EQ(after.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i][0].as<int>(), before[i][0].as<int>());
    EXPECT_EQ(after[i][1].as<std::string>(), before[i][1].as<std::string>());
    EXPECT_EQ(after[i][2].as<std::string>(), before[i][2].as<std::string>());
    // What the change names does change.
    EXPECT_EQ(after[i][3].as<std::string>(), "14.000");
    EXPECT_EQ(after[i][4].as<std::string>(), "149.34");
    EXPECT_EQ(after[i][5].as<std::string>(), "119.47");
    EXPECT_EQ(after[i][6].as<int>(), 50);
    EXPECT_EQ(after[i][7].as<int>(), 0);
  }
}

// A year of documents chosen at random (a fixed seed, so a failure comes
// back): sale bills, purchases, receipts and payments settling them (now
// and then for more than is left), advances, credit notes, in both books
// and both trades, between ten parties, and lots at every tax type. Then the next year's file and both
// carries, one of the parties renamed in the new file before them.
TEST_F(NextYearTest, AfterTheCarryEveryPartyOpensAtHisClosingBalanceWithHisOpenItemsAndEveryLotAtItsCost) {
  fill();
  std::mt19937 random(20260401);
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  exec("insert into ledger_acts (code, name, type, op_dt, opbal) select 200 + g, 'PARTY ' || g, "
       "case when g % 3 = 0 then 23 else 24 end, '2026-04-01', 0 from generate_series(0, 9) g");
  struct Item {
    int vno, party, book, agent;
    bool payable;
  };
  std::vector<Item> items;
  int vno = 1000;
  for (int n = 0; n < 120; ++n) {
    const int party = 200 + pick(0, 9), book = pick(0, 3) == 0 ? 1 : 0, agent = pick(0, 4) == 0 ? 1 : 0;
    const std::string amount = std::to_string(pick(1, 5000)) + "." + std::to_string(pick(10, 99));
    ++vno;
    const int month = pick(4, 12);
    const int day_of_month = pick(1, 28);
    const std::string day = QDate(2026, month, day_of_month).toString(Qt::ISODate).toStdString();
    auto post = [&](const char* type, int recact, int payact, const std::string& amt, int bk) {
      exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount, unact, ca_sale) "
                  "values ($1, $2, $3::date, $4, $5, $6::numeric, $7, $8)",
                  vno, type, day, recact, payact, amt, bk, agent);
    };
    // An open item billed as a debit (a receivable) or a credit (a payable),
    // or, with `adj_vno`, a row settling that document's item.
    auto item = [&](const char* type, bool debit, const std::string& amt, int adj_vno, int bk) {
      exec_params("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, ori_cr_amt, "
                  "unact, ca_sale, adj_no, adj_code) select $1::int, $1::int::text, $2::date, $3, $4, "
                  "case when $5::boolean then $6::numeric else 0 end, case when $5::boolean then 0 else $6::numeric end, "
                  "$7, $8, $9::int, coalesce((select code from outstandings where vno = $9::int and adj_no = 0 and "
                  "$9::int <> 0), 0)",
                  vno, day, type, party, debit, amt, bk, agent, adj_vno);
    };
    switch (pick(0, 5)) {
      case 0:
      case 1:  // a sale bill
        post("SR", party, agent ? 28 : 2, amount, book);
        item("SR", true, amount, 0, book);
        items.push_back({vno, party, book, agent, false});
        break;
      case 2:  // a purchase
        post("PR", 16, party, amount, book);
        item("PR", false, amount, 0, book);
        items.push_back({vno, party, book, agent, true});
        break;
      case 3: {  // a receipt or payment against one of the party's open items, or an advance
        const Item* against = nullptr;
        for (const auto& i : items)
          if (i.party == party) against = &i;
        if (!against) {
          post("RV", 1, party, amount, book);
          item("RV", false, amount, 0, book);
          break;
        }
        const int bk = against->book;
        if (against->payable) {
          post("PV", party, 1, amount, bk);
          item("PV", true, amount, against->vno, bk);
        } else {
          post("RV", 1, party, amount, bk);
          item("RV", false, amount, against->vno, bk);
        }
        break;
      }
      case 4:  // a credit note
        post("CN", agent ? 28 : 2, party, amount, book);
        item("CN", false, amount, 0, book);
        break;
      default:  // a credit note of the other book
        post("CN", agent ? 28 : 2, party, amount, 1 - book);
        item("CN", false, amount, 0, 1 - book);
        break;
    }
  }
  // Some lots bought in the year, at every tax type and at the rates the
  // new year changes.
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, "
       "tax_rate, p_tax, tax_type, disc, schm_disc, p_excise, stk_status, ca_sale) "
       "select 100 + g, 7, 2, 100, 20, 'R' || g, '2028-01-31', 50 + g, 70, 90, 100, g % 2, "
       "(array[5, 12.5, 13.5, 0])[1 + g % 4], (array[5, 12.5, 13.5, 0])[1 + g % 4], 1 + g % 4, g % 7, g % 3, "
       "g % 2, 1, g % 5 / 4 from generate_series(0, 11) g");

  pqxx::work read(*conn_);
  const auto closing = read.exec("select code, clos_bal::text, un_clos_bal::text from ledger_acts "
                                 "where code between 200 and 209 order by code");
  const auto costs = read.exec("select code, l_cost_no_tax::text, l_cost_tax::text from inventory "
                               "where a_sqty + a_fqty > 0 order by code");
  read.commit();
  ASSERT_EQ(closing.size(), 10u);

  const auto out = make_next_year_file(request());
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  auto next = db::open(next_target());
  {
    // A party renamed in the new year is another party: nothing carries onto it.
    pqxx::work tx(*next);
    tx.exec("update ledger_acts set name = 'PARTY NINE RENAMED' where code = 209");
    tx.commit();
  }
  auto admin = db::open(next_as_admin());
  const auto bills = fetch_pending_bills(*admin, file.target());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  const auto balances = fetch_closing_balances(*admin, file.target(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();

  pqxx::work tx(*next);
  for (const auto& old : closing) {
    const int code = old[0].as<int>();
    SCOPED_TRACE(code);
    for (int book = 0; book < 2; ++book) {
      const std::string prefix = book ? "un_" : "";
      const auto now = tx.exec_params1("select a." + prefix + "opbal::text, a." + prefix + "clos_bal::text, "
                                       "(select coalesce(sum(dr_amt - cr_amt), 0) from outstandings o where "
                                       "o.adj_no = 0 and o.party_act = a.code and o.unact = $2)::numeric(15,2)::text "
                                       "from ledger_acts a where a.code = $1",
                                       code, book);
      if (code == 209) {
        // Renamed after the file was made: only the credit notes the making
        // carried are his, none of the bills and no balance.
        EXPECT_EQ(now[0].as<std::string>(), "0.00") << book;
        EXPECT_EQ(tx.exec_params1("select count(*) from outstandings where party_act = $1 and v_type <> 'CN'", code)[0]
                      .as<int>(),
                  0);
        continue;
      }
      EXPECT_EQ(now[0].as<std::string>(), old[1 + book].as<std::string>()) << "opening, book " << book;
      EXPECT_EQ(now[1].as<std::string>(), old[1 + book].as<std::string>()) << "closing, book " << book;
      EXPECT_EQ(now[2].as<std::string>(), old[1 + book].as<std::string>()) << "open items, book " << book;
    }
  }
  if (closing[closing.size() - 1][1].as<std::string>() != "0.00" ||
      closing[closing.size() - 1][2].as<std::string>() != "0.00")
    EXPECT_TRUE(balances.missing.contains("PARTY 9"));
  // The check of the books finds the new file whole: each opening holds the
  // items carried into it; the renamed party's credit notes are none of his.
  EXPECT_EQ(posting::books_report(posting::check_books(*admin)), "");
  // Every carried lot at the cost it had.
  const auto carried = tx.exec("select old_vno, l_cost_no_tax::text, l_cost_tax::text from inventory order by old_vno");
  ASSERT_EQ(carried.size(), costs.size());
  for (std::size_t i = 0; i < costs.size(); ++i) {
    const int n = static_cast<int>(i);
    EXPECT_EQ(carried[n][0].as<int>(), costs[n][0].as<int>());
    EXPECT_EQ(carried[n][1].as<std::string>(), costs[n][1].as<std::string>()) << costs[n][0].as<int>();
    EXPECT_EQ(carried[n][2].as<std::string>(), costs[n][2].as<std::string>()) << costs[n][0].as<int>();
  }
}

// A year whose books agree, made into the next year's file and carried by
// both buttons as the administrator: the check of the books finds nothing
// there (a party's on-account receipt is part of his opening; the credit
// note the making carried onto a party renamed before the carry is none of
// his), nothing after a receipt of the new year settles a carried bill, and
// names the opening the administrator types over.
TEST_F(NextYearTest, TheCheckOfTheBooksFindsTheCarriedFileWholeAndAnOpeningTypedOver) {
  exec("insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01'), "
       "(346, 'RAVI STORES', 24, '2026-04-01'), (347, 'LAL STORES', 24, '2026-04-01')");
  exec("update sequences set vno = 100");
  // vno, kind, party, amount, book, the item it settles (0: on account; -1: opens its own)
  struct Doc {
    int vno;
    const char* kind;
    int party;
    const char* amount;
    int book, settles;
  } docs[] = {{10, "SR", 345, "553.43", 0, -1}, {11, "SR", 345, "26.00", 0, -1}, {12, "RV", 345, "100.00", 0, 0},
              {13, "RV", 345, "50.00", 0, 10},  {14, "CN", 346, "40.00", 0, -1}, {15, "SR", 346, "200.00", 0, -1},
              {16, "SR", 346, "70.00", 1, -1},  {17, "CN", 347, "30.00", 0, -1}, {18, "CN", 345, "12.00", 0, -1}};
  for (const auto& d : docs) {
    const std::string kind = d.kind;
    const int debit = kind == "SR" ? d.party : kind == "RV" ? 1 : 2;
    const int credit = kind == "SR" ? 2 : d.party;
    exec_params("insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount, unact, sl_no) "
                "values ($1::int, $2::text, $1::int::text, '2027-02-01', $3, $4, $5::numeric, $6, $7)",
                d.vno, kind, debit, credit, std::string(d.amount), d.book, kind == "RV" ? 1 : 0);
    if (d.settles < 0)
      exec_params("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, ori_cr_amt, unact) "
                  "values ($1::int, $1::int::text, '2027-02-01', $2::text, $3, case when $2::text = 'SR' then "
                  "$4::numeric else 0 end, case when $2::text = 'SR' then 0 else $4::numeric end, $5)",
                  d.vno, kind, d.party, std::string(d.amount), d.book);
    else if (d.settles > 0)
      exec_params("insert into outstandings (vno, v_type, bill_dt, party_act, ori_cr_amt, adj_no, adj_code, sl_no) "
                  "select $1, $2, '2027-02-01', $3, $4::numeric, vno, code, 1 from outstandings "
                  "where vno = $5 and adj_no = 0",
                  d.vno, kind, d.party, std::string(d.amount), d.settles);
  }
  ASSERT_EQ(posting::books_report(posting::check_books(*conn_)), "");

  const auto out = make_next_year_file(request());
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(out.credit_notes, 3);
  auto next = db::open(next_target());
  auto run = [&](const std::string& sql) {
    pqxx::work tx(*next);
    tx.exec(sql);
    tx.commit();
  };
  run("update ledger_acts set name = 'LAL & SONS' where code = 347");
  auto admin = db::open(next_as_admin());
  const auto bills = fetch_pending_bills(*admin, file.target());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  const auto balances = fetch_closing_balances(*admin, file.target(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.missing, (QStringList{"LAL STORES", "LAL & SONS"}));
  EXPECT_EQ(posting::books_report(posting::check_books(*admin)), "");

  // A receipt of the new year takes 20.00 of bill 11.
  run("insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount, sl_no) "
      "values (nextval('vno_seq'), 'RV', '1', '2027-04-10', 1, 345, 20, 1)");
  run("insert into outstandings (vno, v_type, bill_dt, party_act, ori_cr_amt, adj_no, adj_code, sl_no) "
      "select currval('vno_seq'), 'RV', '2027-04-10', 345, 20, vno, code, 1 from outstandings where old_vno = 11");
  EXPECT_EQ(posting::books_report(posting::check_books(*admin)), "");

  {
    pqxx::work tx(*admin);
    tx.exec("update ledger_acts set opbal = opbal + 1 where code = 345");
    tx.commit();
  }
  EXPECT_EQ(posting::books_report(posting::check_books(*admin)),
            "OpeningOffItems: CITY MEDICALS (345): his opening in the accounts is 418.43 (debit positive), where the "
            "items carried into it hold 517.43 and its part on account -100.00.\n");
}

}  // namespace
}  // namespace pelm::maintenance
